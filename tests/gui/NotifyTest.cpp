/*
 * Checks Notify's toasts: each call returns at once and shows a rich-text label made of the title,
 * a rule and the text, stacked below earlier toasts and closing by itself after two to four
 * seconds. NotifyToast keeps static state that is shared across tests: its visible toasts, a
 * history bounded by HistoryLimit, and a shown count that keeps growing. Each test therefore first
 * waits until no toast is visible, and it measures counts relative to a value read at its start.
 * Text from callers is escaped in the label but kept raw in the history.
 */
#include "common/ui/Notify.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <functional>

using namespace common;

namespace {

// Polls the condition every 20 ms while processing events, until it holds or the time runs out. It
// returns one last check, so a condition met during the final wait still counts.
bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    return done();
}

void waitForNoToasts()
{
    // 6000 ms is beyond the four-second lifetime, so leftovers from a previous test are gone; the
    // result is not checked.
    waitUntil([] { return NotifyToast::visibleToasts().isEmpty(); }, 6000);
}

} // namespace

TEST(Notify, EachCallShowsOneStackedMessageOfTitleRuleAndText)
{
    waitForNoToasts();
    const qint64 before = NotifyToast::shownCount();
    QElapsedTimer clock;
    clock.start();
    Notify(s("MAC Library"), s("MAC Association finished"));
    Notify(s("Invalid User Input"), s("Please provide a valid eMail"));
    EXPECT_LT(clock.elapsed(), 1000); // never waits for the user

    const QList<NotifyToast *> shown = NotifyToast::visibleToasts();
    ASSERT_EQ(shown.size(), 2);
    // Title and text are joined by a line break, a rule and another break.
    EXPECT_EQ(shown.at(0)->content(), s("MAC Library<br /><hr /><br />MAC Association finished"));
    EXPECT_EQ(shown.at(1)->content(), s("Invalid User Input<br /><hr /><br />Please provide a valid eMail"));
    for (auto *toast : shown) {
        EXPECT_TRUE(toast->isVisible());
        auto *label = toast->findChild<QLabel *>();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), toast->content());
        EXPECT_EQ(label->textFormat(), Qt::RichText);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(toast);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->role(), QAccessible::AlertMessage);
        EXPECT_EQ(iface->text(QAccessible::Name), toast->title());
        EXPECT_EQ(iface->text(QAccessible::Description), toast->text());
    }
    // Stacked: the second sits below the first, both centred on the screen.
    EXPECT_GT(shown.at(1)->geometry().center().y(), shown.at(0)->geometry().center().y());
    // An equal centre x shows the two share a horizontal centre; the y check shows the newer toast
    // sits below.
    EXPECT_EQ(shown.at(0)->geometry().center().x(), shown.at(1)->geometry().center().x());

    ASSERT_EQ(NotifyToast::shownCount(), before + 2);
    const QList<NotifyToast::Entry> &history = NotifyToast::history();
    ASSERT_GE(history.size(), 2);
    EXPECT_EQ(history.at(history.size() - 2).title, s("MAC Library"));
    EXPECT_EQ(history.last().text, s("Please provide a valid eMail"));

    // They close by themselves within 2 to 4 seconds.
    QTest::qWait(1900);
    EXPECT_EQ(NotifyToast::visibleToasts().size(), 2);
    EXPECT_TRUE(waitUntil([] { return NotifyToast::visibleToasts().isEmpty(); }, 4000 - 1900));
    // Closing a toast does not add to the count.
    EXPECT_EQ(NotifyToast::shownCount(), before + 2);
}

TEST(Notify, TextsAreShownLiterally)
{
    waitForNoToasts();
    // A reason phrase from a server or a typed address cannot inject markup.
    Notify(s("Error in Downloading the list"), s("Error:404=<b>Not</b> & Found"));
    ASSERT_EQ(NotifyToast::visibleToasts().size(), 1);
    // Angle brackets and ampersands are escaped in the shown content, while the history keeps the
    // text as given.
    EXPECT_EQ(NotifyToast::visibleToasts().first()->content(),
              s("Error in Downloading the list<br /><hr /><br />Error:404=&lt;b&gt;Not&lt;/b&gt; &amp; Found"));
    EXPECT_EQ(NotifyToast::history().last().text, s("Error:404=<b>Not</b> & Found"));
}

TEST(Notify, HistoryKeepsOnlyTheLatestMessages)
{
    waitForNoToasts();
    const qint64 before = NotifyToast::shownCount();
    // Five more than the limit: messages 0 to limit+4 are sent, so the oldest one kept is number
    // 5, that is, total minus the limit.
    const int total = NotifyToast::HistoryLimit + 5;
    for (int n = 0; n < total; ++n)
        Notify(s("Message"), QString::number(n));

    const QList<NotifyToast::Entry> &history = NotifyToast::history();
    ASSERT_EQ(history.size(), NotifyToast::HistoryLimit);
    EXPECT_EQ(history.first().text, QString::number(total - NotifyToast::HistoryLimit)); // the oldest gone
    EXPECT_EQ(history.last().text, QString::number(total - 1));
    EXPECT_EQ(NotifyToast::shownCount(), before + total); // the count goes on past the bound

    // Closing the toasts here keeps the next test's wait for no toasts short.
    for (NotifyToast *toast : NotifyToast::visibleToasts())
        toast->close();
}
