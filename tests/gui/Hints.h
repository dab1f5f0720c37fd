#pragma once
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QHelpEvent>
#include <QList>
#include <QToolTip>
#include <QWidget>

// Asks `widget` for its hint at `pos` as the pointer resting there does, and returns the intervals of
// the timers the shown hint runs (its hide time among them); empty when no hint shows.
inline QList<int> hintTimers(QWidget *widget, const QPoint &pos)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel"))
            top->close();
    QHelpEvent help(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QCoreApplication::sendEvent(widget, &help);
    QList<int> intervals;
    if (!QToolTip::isVisible())
        return intervals;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->inherits("QTipLabel") && top->isVisible())
            for (const auto &timer : QAbstractEventDispatcher::instance()->registeredTimers(top))
                intervals.append(timer.interval);
    return intervals;
}
