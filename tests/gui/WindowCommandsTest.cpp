// Window commands that act on the window itself.
#include "app/ui/QRVNUnit.h"
#include "common/ui/Ribbon.h"

#include "Controls.h"
#include "TestText.h"
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Presses the left button on the title, drags the mouse by `by` on the screen and lets go.
void dragTitle(RibbonTitleBar *title, const QPoint &by)
{
    const QPoint globalStart = title->mapToGlobal(QPoint(title->width() / 2, title->height() / 2));
    const auto send = [&](QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons) {
        // Where the mouse is over the title depends on where the window is by now.
        QMouseEvent event(type, QPointF(title->mapFromGlobal(global)), QPointF(global), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(title, &event);
    };
    send(QEvent::MouseButtonPress, globalStart, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, globalStart + by * step / 4, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, globalStart + by, Qt::NoButton);
}

} // namespace

// Dragging the ribbon's title moves the window, unless "Lock Position" is down.
TEST(WindowCommands, LockPositionStopsTheTitleFromMovingTheWindow)
{
    Engines engines;
    engines.scan.localAddress = [] { return s("192.0.2.77"); };
    TNetworkScannerForm w(std::move(engines));
    w.move(100, 80);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    RibbonTitleBar *title = Ctl<Ribbon>(w, "ToolBarPager")->titleBar();
    const QPoint start = w.pos();

    dragTitle(title, QPoint(40, 30));
    EXPECT_EQ(w.pos(), start + QPoint(40, 30));

    Ctl<QToolButton>(w, "LockButton")->click();
    ASSERT_TRUE(Ctl<QToolButton>(w, "LockButton")->isChecked());
    const QPoint locked = w.pos();
    dragTitle(title, QPoint(-60, 20));
    EXPECT_EQ(w.pos(), locked);

    Ctl<QToolButton>(w, "LockButton")->click();
    dragTitle(title, QPoint(-60, 20));
    EXPECT_EQ(w.pos(), locked + QPoint(-60, 20));
}
