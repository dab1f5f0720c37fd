#include "app/ui/QRVNUnit.h"
#include "common/ui/Ribbon.h"

#include "Controls.h"
#include "TestText.h"
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace app;

// The ribbon in the window's design size, at the common desktop font sizes. The ctest entries
// gui_ribbon_scale_* run these tests again at 1.25, 1.5 and 2 times the screen scale.
namespace {

class RibbonFit : public ::testing::Test
{
protected:
    void TearDown() override { QApplication::setFont(m_desktopFont); }

    // A main window in a desktop font of `points`, shown at `width` x 550.
    std::unique_ptr<TNetworkScannerForm> windowIn(qreal points, int width)
    {
        QFont f = m_desktopFont;
        f.setPointSizeF(points);
        QApplication::setFont(f);
        auto w = std::make_unique<TNetworkScannerForm>(Engines{});
        w->resize(width, TNetworkScannerForm::DesignHeight);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        settle();
        const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
        if (!scale.isEmpty()) {
            EXPECT_DOUBLE_EQ(w->devicePixelRatioF(), scale.toDouble());
        }
        return w;
    }

    static void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Every group of every page lies whole inside the page, and nothing in it is squeezed below its
    // smallest size; no scroll bar.
    static void expectPagesWhole(TNetworkScannerForm &w, const std::string &context)
    {
        Ribbon *ribbon = Ctl<Ribbon>(w, "ToolBarPager");
        for (const char *name : {"MainPage", "ViewsPage"}) {
            auto *page = Ctl<QWidget>(w, name);
            ribbon->pager()->setCurrentWidget(page);
            settle();
            auto *scroll = page->findChild<QScrollArea *>();
            ASSERT_TRUE(scroll) << name;
            EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible()) << context << " " << name;
            const QRect view = scroll->viewport()->rect();
            const QList<RibbonGroup *> groups = page->findChildren<RibbonGroup *>();
            ASSERT_FALSE(groups.isEmpty()) << name;
            for (RibbonGroup *group : groups) {
                const std::string where = context + " " + name + " \"" + group->caption().toStdString() + "\"";
                EXPECT_TRUE(view.contains(QRect(group->mapTo(scroll->viewport(), QPoint(0, 0)), group->size())))
                    << where;
                for (QWidget *c : group->findChildren<QWidget *>()) {
                    if (!c->isVisibleTo(group))
                        continue;
                    const QRect shown(c->mapTo(scroll->viewport(), QPoint(0, 0)), c->size());
                    EXPECT_TRUE(view.contains(shown))
                        << where << " " << c->metaObject()->className() << " " << c->objectName().toStdString();
                    const QSize least = c->minimumSizeHint();
                    if (least.isValid()) {
                        EXPECT_GE(c->width(), least.width()) << where << " " << c->objectName().toStdString();
                        EXPECT_GE(c->height(), least.height()) << where << " " << c->objectName().toStdString();
                    }
                }
            }
        }
    }

    const QFont m_desktopFont = QApplication::font();
};

} // namespace

TEST_F(RibbonFit, EveryGroupIsWholeAtTheDesignSizeInCommonFontSizes)
{
    for (qreal points : {8.0, 9.0, 10.0, 11.0, 12.0}) {
        auto w = windowIn(points, TNetworkScannerForm::DesignWidth);
        const std::string context = std::to_string(points) + " pt";
        EXPECT_EQ(w->width(), TNetworkScannerForm::DesignWidth) << context;
        expectPagesWhole(*w, context);
        const QFont used = Ctl<Ribbon>(*w, "ToolBarPager")->contentFont();
        EXPECT_GE(used.pointSizeF(), Ribbon::MinimumPointSize) << context;
        EXPECT_LE(used.pointSizeF(), points) << context;
        // The pages' text is the ribbon's: group captions included.
        for (RibbonGroup *group : Ctl<QWidget>(*w, "MainPage")->findChildren<RibbonGroup *>())
            EXPECT_EQ(group->findChild<QLabel *>(s("RibbonGroupCaption"))->font().pointSizeF(), used.pointSizeF())
                << context;
    }
}

TEST_F(RibbonFit, ShrinksOnlyForWantOfRoom)
{
    // In the design font everything has room: the desktop font and the design's icons.
    {
        auto w = windowIn(Ribbon::DesignPointSize, TNetworkScannerForm::DesignWidth);
        EXPECT_EQ(Ctl<Ribbon>(*w, "ToolBarPager")->contentFont().pointSizeF(), Ribbon::DesignPointSize);
        EXPECT_EQ(Ctl<RibbonButton>(*w, "NetworkScannerButton")->iconSize(),
                  QSize(Ribbon::LargeIconSize, Ribbon::LargeIconSize));
    }
    // A 9 point main page is wider than the design width: it shrinks there, and takes the desktop
    // font again in a wider window, and shrinks again when narrowed.
    auto w = windowIn(9, TNetworkScannerForm::DesignWidth);
    Ribbon *ribbon = Ctl<Ribbon>(*w, "ToolBarPager");
    EXPECT_LT(ribbon->contentFont().pointSizeF(), 9);
    w->resize(1000, TNetworkScannerForm::DesignHeight);
    settle();
    EXPECT_EQ(ribbon->contentFont().pointSizeF(), 9);
    expectPagesWhole(*w, "9 pt, 1000 px");
    w->resize(TNetworkScannerForm::DesignWidth, TNetworkScannerForm::DesignHeight);
    settle();
    EXPECT_LT(ribbon->contentFont().pointSizeF(), 9);
    expectPagesWhole(*w, "9 pt, 700 px again");
}

TEST_F(RibbonFit, NeverBelowTheLegibleMinimum)
{
    // Far too narrow a window: the text stops at the minimum and the page scrolls instead.
    auto w = windowIn(12, 400);
    Ribbon *ribbon = Ctl<Ribbon>(*w, "ToolBarPager");
    EXPECT_EQ(ribbon->contentFont().pointSizeF(), Ribbon::MinimumPointSize);
    // Below the design font size the large icons shrink with the text.
    EXPECT_EQ(Ctl<RibbonButton>(*w, "NetworkScannerButton")->iconSize().width(),
              qRound(Ribbon::LargeIconSize * Ribbon::MinimumPointSize / Ribbon::DesignPointSize));
    auto *scroll = Ctl<QWidget>(*w, "MainPage")->findChild<QScrollArea *>();
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
}
