#pragma once
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

// Keyboard reach and accessible names of a dialog on show: press Tab from the first focus
// until the focus comes round again, and collect each control reached.
inline QList<QWidget *> tabCycle(QWidget *window, int limit = 20)
{
    QList<QWidget *> reached;
    QWidget *first = QApplication::focusWidget();
    if (!first)
        return reached;
    reached << first;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == first || !window->isAncestorOf(now))
            break;
        reached << now;
    }
    return reached;
}

inline QString accessibleNameOf(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}
