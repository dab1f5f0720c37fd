/*
 * Tests the email command: eMailDialog is a TaskDialog that asks for a recipient, checks the
 * address and hands a MailRequest to a MailDeliveryEngine. A fake engine records requests and
 * emits results when a test asks. Most tests swap the modal box for a responder that records the
 * shown text, types an answer and returns a button. Others drive the real box from a zero-delay
 * timer that fires once the dialog's own event loop runs. The fixture removes the responder and
 * the error box presenter after each test, so no hook leaks into the next one.
 */
#include "sharing/ui/eMailDialog.h"

#include "common/Version.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "hostlist/HostList.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "QtPrinters.h"
#include "SharingDialogTest.h"
#include "TestText.h"

#include <gtest/gtest.h>

using namespace common;
using namespace sharing;

namespace {

// start only records the request, finish emits a result at the moment a test chooses, and busy
// decides what isBusy reports.
class FakeMailEngine : public MailDeliveryEngine
{
public:
    void start(const MailRequest &request) override { requests << request; }
    bool isBusy() const override { return busy; }
    void finish(const MailResult &result) { Q_EMIT finished(result); }

    QList<MailRequest> requests;
    bool busy = false;
};

// A host list of three rows in its first group and one in a second group.
void fillList(HostListModel &list)
{
    list.addGroup(s("Default"));
    for (const char *ip : {"192.0.2.1", "192.0.2.7", "192.0.2.9"})
        list.appendCells(0, list.appendRow(0), {QString(), s(ip), QString(), s("1")});
    list.addGroup(s("Other"));
    // This second group's row never appears in a sent body, because only the first group is sent.
    list.appendCells(1, list.appendRow(1), {QString(), s("192.0.2.50")});
}

// Answers the address question by typing `text` and pressing the button `answer`.
struct Answer
{
    QString text;
    // An answer with no button given presses OK.
    int answer = TaskDialog::OkResult;
};

class eMailDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Tests install process-wide hooks, so both are cleared even when an assertion ends the
        // test early.
        TaskDialog::setResponder(nullptr);
        SetErrorBoxPresenter(nullptr);
    }

    // Runs the command with the responder answering; returns the texts the box showed with.
    QStringList run(eMailDialog &dialog, const HostListModel &list, const QList<Answer> &answers,
                    const QString &title = {})
    {
        QStringList shownWith;
        qsizetype next = 0;
        // Each showing records the text the box opened with, then types the next answer. Once the
        // answers run out it clears the text and returns Cancel, which ends the re-asking after an
        // invalid address.
        TaskDialog::setResponder([&](TaskDialog &box) {
            shownWith << box.inputText();
            const Answer a = next < answers.size() ? answers.at(next++) : Answer{QString(), TaskDialog::CancelResult};
            box.setInputText(a.text);
            return a.answer;
        });
        // The command runs once per answer, and at least once, so an empty answer list still runs
        // it. Example: three answers give three runs, while one invalid answer gives one run with
        // two showings, the second of them cancelled.
        for (qsizetype i = 0; i < qMax<qsizetype>(1, answers.size()); ++i)
            dialog.Send_eMailExecute(list, title);
        TaskDialog::setResponder(nullptr);
        return shownWith;
    }
};

} // namespace

TEST_F(eMailDialogTest, TextsOfTheAddressQuestion)
{
    FakeMailEngine engine;
    eMailDialog dialog(&engine);
    EXPECT_EQ(dialog.objectName(), s("eMailDialog"));
    EXPECT_EQ(dialog.title(), s("Send this IP List by email"));
    EXPECT_EQ(dialog.content(), s("Type the eMail to send the report"));
    EXPECT_EQ(dialog.icon(), TaskDialog::Question);
    EXPECT_EQ(dialog.footer(), s("The report will appear in the email body"));
    EXPECT_EQ(dialog.footerIcon(), TaskDialog::Information);
    EXPECT_EQ(dialog.commonButtons(), TaskDialog::OkButton | TaskDialog::CancelButton);
    EXPECT_TRUE(dialog.isInputEnabled());
    EXPECT_EQ(dialog.inputText(), s("eMail"));
}

TEST_F(eMailDialogTest, CommandSendsTheFirstGroupToAValidAddress)
{
    FakeMailEngine engine;
    eMailDialog dialog(&engine);
    HostListModel list;
    fillList(list);
    // The title "Office" becomes the body's second line.
    const QStringList shownWith = run(dialog, list, {{s("admin@example.org")}}, s("Office"));
    // The first showing opens with the default text "eMail".
    EXPECT_EQ(shownWith, QStringList({s("eMail")}));
    ASSERT_EQ(engine.requests.size(), 1);
    const MailRequest &r = engine.requests.at(0);
    EXPECT_EQ(r.recipient, s("admin@example.org"));
    EXPECT_EQ(r.subject, s("qRVN v") + GetProgramVersion() + s(" Report"));
    // The body has the program name and version, then the title, then the first group's rows with
    // their cells joined by commas.
    EXPECT_EQ(r.bodyLines, QStringList({s("qRVN,") + GetProgramVersion(), s("Office"), s(",192.0.2.1,,1"),
                                        s(",192.0.2.7,,1"), s(",192.0.2.9,,1")}));
}

TEST_F(eMailDialogTest, CancelInvalidAndEmptyListSendNothing)
{
    FakeMailEngine engine;
    eMailDialog dialog(&engine);
    HostListModel empty;
    // With no rows the command returns before asking, so the responder never runs.
    EXPECT_TRUE(run(dialog, empty, {{s("admin@example.org")}}).isEmpty()); // not even asked

    HostListModel list;
    fillList(list);
    run(dialog, list, {{s("admin@example.org"), TaskDialog::CancelResult}});
    EXPECT_TRUE(engine.requests.isEmpty());

    // An invalid address keeps the box open with the text typed; the user cancels.
    for (const char *bad : {"eMail", "admin@localhost", "a..b@example.org"}) {
        // OK with a bad address shows the box again holding that text, so the second recorded text
        // is the bad one; the exhausted answers then cancel.
        const QStringList shownWith = run(dialog, list, {{s(bad)}});
        EXPECT_EQ(shownWith.value(1), s(bad)) << bad;
    }
    EXPECT_TRUE(engine.requests.isEmpty());
}

TEST_F(eMailDialogTest, AnInvalidAddressKeepsTheBoxOpenSayingWhatIsWrong)
{
    FakeMailEngine engine;
    eMailDialog dialog(&engine);
    HostListModel list;
    fillList(list);
    // Each case pairs the typed text with the message the box shows for it.
    const struct
    {
        const char *typed;
        const char *problem;
    } cases[] = {
        {"", "Please provide a valid eMail: the box is empty."},
        {"eMail", "Please provide a valid eMail: an address has a name, \"@\" and a domain, as in admin@example.org."},
        {"a..b@example.org", "Please provide a valid eMail: the name before \"@\" cannot hold \".\" there."},
        {"ad min@example.org", "Please provide a valid eMail: the name before \"@\" cannot hold \" \" there."},
        {"admin@1example.org",
         "Please provide a valid eMail: each part of the domain after \"@\" begins with a letter, not \"1\"."},
        {"admin@ex\u00e4mple.org", "Please provide a valid eMail: the domain after \"@\" holds only letters, digits, "
                                   "dots and inner hyphens, not \"\u00e4\"."},
        {"admin@example.",
         "Please provide a valid eMail: the domain after \"@\" is missing or ends in \".\" or \"-\"."},
        {"admin@localhost", "Please provide a valid eMail: the domain after \"@\" needs a dot, as in example.org."},
    };
    for (const auto &c : cases) {
        // The user types the address, presses OK, reads the box again, then mends the address.
        QStringList shownWith;
        QStringList problems;
        int round = 0;
        // Both rounds press OK: the first with the bad text and the second with a valid address,
        // so exactly two showings are expected.
        TaskDialog::setResponder([&](TaskDialog &box) {
            shownWith << box.inputText();
            problems << box.inputProblem();
            box.setInputText(round++ == 0 ? s(c.typed) : s("admin@example.org"));
            return int(TaskDialog::OkResult);
        });
        // Cleared per case so the single-request check covers only this case.
        engine.requests.clear();
        dialog.Send_eMailExecute(list, QString());
        TaskDialog::setResponder(nullptr);
        ASSERT_EQ(shownWith.size(), 2) << c.typed;
        EXPECT_EQ(shownWith.at(1), s(c.typed));
        // The first showing carries no problem text; only the showing after a bad OK names the
        // fault.
        EXPECT_EQ(problems.at(0), QString()) << c.typed;
        EXPECT_EQ(problems.at(1), s(c.problem)) << c.typed;
        ASSERT_EQ(engine.requests.size(), 1) << c.typed;
        EXPECT_EQ(engine.requests.at(0).recipient, s("admin@example.org"));
    }
    // No notification: the box itself says it.
    EXPECT_EQ(eMailDialog::addressProblemText(CheckEmailAddress(s("admin@example.org"))), QString());
}

TEST_F(eMailDialogTest, TheBoxOnScreenStaysOpenOnAnInvalidAddress)
{
    FakeMailEngine engine;
    eMailDialog dialog(&engine);
    HostListModel list;
    fillList(list);
    QString problemShown;
    bool stillOpen = false;
    // The timer fires inside Send_eMailExecute's modal loop, so it drives the real line edit and
    // keys.
    QTimer::singleShot(0, &dialog, [&] {
        auto *input = dialog.findChild<QLineEdit *>(s("TaskDialogInput"));
        input->setText(s("admin@localhost"));
        // Return on "admin@localhost" must not close the box; visibility is read right after.
        QTest::keyClick(input, Qt::Key_Return);
        stillOpen = dialog.isVisible();
        problemShown = dialog.inputProblem();
        // Mending the text takes the problem away; OK then sends.
        input->setFocus();
        QTest::keyClicks(input, s(".org"));
        EXPECT_EQ(dialog.inputProblem(), QString());
        QTest::keyClick(input, Qt::Key_Return);
    });
    dialog.Send_eMailExecute(list, QString());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(problemShown.startsWith(s("Please provide a valid eMail: "))) << problemShown.toStdString();
    ASSERT_EQ(engine.requests.size(), 1);
    EXPECT_EQ(engine.requests.at(0).recipient, s("admin@localhost.org"));
}

TEST_F(eMailDialogTest, TheBoxShowsTheTextLastEntered)
{
    FakeMailEngine engine;
    eMailDialog dialog(&engine);
    HostListModel list;
    fillList(list);
    // The second run opens with the address just sent. The third opens with "typo@" even though
    // that run was cancelled, so the last typed text is kept either way.
    const QStringList shownWith = run(
        dialog, list, {{s("first@example.org")}, {s("typo@"), TaskDialog::CancelResult}, {s("second@example.org")}});
    EXPECT_EQ(shownWith, QStringList({s("eMail"), s("first@example.org"), s("typo@")}));
    ASSERT_EQ(engine.requests.size(), 2);
    EXPECT_EQ(engine.requests.at(1).recipient, s("second@example.org"));
}

TEST_F(eMailDialogTest, DeliveryErrorsGoToTheErrorBoxAndSuccessToTheStatusText)
{
    FakeMailEngine engine;
    QWidget owner;
    eMailDialog dialog(&engine, &owner);
    QStringList status;
    // The sink collects the status texts instead of a status bar.
    dialog.setStatusSink([&](const QString &text) { status << text; });
    QList<QPair<QWidget *, QString>> shown;
    // The presenter stands in for the error box and records its parent and message.
    SetErrorBoxPresenter([&](QWidget *parent, const QString &message) { shown.append({parent, message}); });
    QList<MailResult> reported;
    QObject::connect(&dialog, &eMailDialog::deliveryFinished, &dialog, [&](const MailResult &r) { reported << r; });

    const QString refusal = s("Cannot send the eMail through mx1.example.org: RCPT failed: 550\n"
                              "The mail server said: 550 5.1.1 User unknown");
    // A failure goes only to the error box, with the dialog's owner as parent, and adds no status
    // text.
    engine.finish({false, s("a@example.org"), s("mx1.example.org"), refusal});
    EXPECT_TRUE(status.isEmpty());
    engine.finish({true, s("a@example.org"), s("mx1.example.org"), QString()});
    // The fifth result field set true adds " (encrypted)" to the status text.
    engine.finish({true, s("b@example.org"), s("mx2.example.org"), QString(), true});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).first, &owner);
    EXPECT_EQ(shown.at(0).second, refusal);
    // deliveryFinished is emitted for every result, failed or not.
    EXPECT_EQ(reported.size(), 3);
    EXPECT_EQ(status, QStringList({s("eMail sent to a@example.org through mx1.example.org"),
                                   s("eMail sent to b@example.org through mx2.example.org (encrypted)")}));
}

TEST_F(eMailDialogTest, WhileSendingTheCommandIsRefusedWithAStatusText)
{
    FakeMailEngine engine;
    // A busy engine makes the command refuse before the box is shown.
    engine.busy = true;
    eMailDialog dialog(&engine);
    QStringList status;
    dialog.setStatusSink([&](const QString &text) { status << text; });
    HostListModel list;
    fillList(list);
    EXPECT_TRUE(run(dialog, list, {{s("admin@example.org")}}).isEmpty());
    EXPECT_EQ(status, QStringList({s("The previous eMail is still being sent")}));
    EXPECT_TRUE(engine.requests.isEmpty());
}

TEST_F(eMailDialogTest, KeyboardReachAndAccessibleNames)
{
    FakeMailEngine engine;
    eMailDialog dialog(&engine);
    HostListModel list;
    fillList(list);
    QList<QWidget *> reached;
    QStringList names;
    QTimer::singleShot(0, &dialog, [&] {
        // If the window never appears, done(-1) ends the modal loop so the test cannot hang.
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            dialog.done(-1);
            return;
        }
        // Tab focus moves only inside the active window, which offscreen must be set by hand.
        QApplication::setActiveWindow(&dialog);
        reached = tabCycle(&dialog);
        for (QWidget *w : reached)
            names << accessibleNameOf(w);
        // Type the address into the edit box and confirm with Enter.
        auto *input = dialog.findChild<QLineEdit *>(s("TaskDialogInput"));
        input->setFocus();
        // Selecting first makes the typed address replace the default text.
        input->selectAll();
        QTest::keyClicks(input, s("admin@example.org"));
        QTest::keyClick(input, Qt::Key_Return);
    });
    dialog.Send_eMailExecute(list, QString());
    // Tab reaches the input, named by the question, then OK and Cancel.
    EXPECT_EQ(names, QStringList({s("Type the eMail to send the report"), s("OK"), s("Cancel")}));
    ASSERT_EQ(engine.requests.size(), 1);
    EXPECT_EQ(engine.requests.at(0).recipient, s("admin@example.org"));
}
