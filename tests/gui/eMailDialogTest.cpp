#include "sharing/eMailDialog.h"

#include "common/ErrorBox.h"
#include "common/Notify.h"
#include "common/Version.h"
#include "hostlist/HostList.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "QtPrinters.h"
#include "SharingDialogTest.h"

#include <gtest/gtest.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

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
    list.appendCells(1, list.appendRow(1), {QString(), s("192.0.2.50")});
}

// Answers the address question by typing `text` and pressing the button `answer`.
struct Answer
{
    QString text;
    int answer = TaskDialog::OkResult;
};

class eMailDialogTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        TaskDialog::setResponder(nullptr);
        SetErrorBoxPresenter(nullptr);
    }

    // Runs the command with the responder answering; returns the texts the box showed with.
    QStringList run(eMailDialog &dialog, const HostListModel &list, const QList<Answer> &answers, const QString &title = {})
    {
        QStringList shownWith;
        qsizetype next = 0;
        TaskDialog::setResponder([&](TaskDialog &box) {
            shownWith << box.inputText();
            const Answer a = next < answers.size() ? answers.at(next++) : Answer{QString(), TaskDialog::CancelResult};
            box.setInputText(a.text);
            return a.answer;
        });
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
    const QStringList shownWith = run(dialog, list, {{s("admin@example.org")}}, s("Office"));
    EXPECT_EQ(shownWith, QStringList({s("eMail")}));
    ASSERT_EQ(engine.requests.size(), 1);
    const MailRequest &r = engine.requests.at(0);
    EXPECT_EQ(r.recipient, s("admin@example.org"));
    EXPECT_EQ(r.subject, s("qRVN v") + GetProgramVersion() + s(" Report"));
    EXPECT_EQ(r.bodyLines, QStringList({s("qRVN,") + GetProgramVersion(), s("Office"), s(",192.0.2.1,,1"),
                                        s(",192.0.2.7,,1"), s(",192.0.2.9,,1")}));
}

TEST_F(eMailDialogTest, CancelInvalidAndEmptyListSendNothing)
{
    FakeMailEngine engine;
    eMailDialog dialog(&engine);
    HostListModel empty;
    EXPECT_TRUE(run(dialog, empty, {{s("admin@example.org")}}).isEmpty()); // not even asked

    HostListModel list;
    fillList(list);
    run(dialog, list, {{s("admin@example.org"), TaskDialog::CancelResult}});
    EXPECT_TRUE(engine.requests.isEmpty());

    for (const char *bad : {"eMail", "admin@localhost", "a..b@example.org"}) {
        const qsizetype before = NotifyToast::history().size();
        run(dialog, list, {{s(bad)}});
        ASSERT_EQ(NotifyToast::history().size(), before + 1) << bad;
        EXPECT_EQ(NotifyToast::history().last().title, s("Invalid User Input"));
        EXPECT_EQ(NotifyToast::history().last().text, s("Please provide a valid eMail"));
    }
    EXPECT_TRUE(engine.requests.isEmpty());
}

TEST_F(eMailDialogTest, TheBoxShowsTheTextLastEntered)
{
    FakeMailEngine engine;
    eMailDialog dialog(&engine);
    HostListModel list;
    fillList(list);
    const QStringList shownWith =
        run(dialog, list, {{s("first@example.org")}, {s("typo@"), TaskDialog::CancelResult}, {s("second@example.org")}});
    EXPECT_EQ(shownWith, QStringList({s("eMail"), s("first@example.org"), s("typo@")}));
    ASSERT_EQ(engine.requests.size(), 2);
    EXPECT_EQ(engine.requests.at(1).recipient, s("second@example.org"));
}

TEST_F(eMailDialogTest, DeliveryErrorsGoToTheErrorBoxAndSuccessShowsNothing)
{
    FakeMailEngine engine;
    QWidget owner;
    eMailDialog dialog(&engine, &owner);
    QList<QPair<QWidget *, QString>> shown;
    SetErrorBoxPresenter([&](QWidget *parent, const QString &message) { shown.append({parent, message}); });
    QList<MailResult> reported;
    QObject::connect(&dialog, &eMailDialog::deliveryFinished, &dialog, [&](const MailResult &r) { reported << r; });

    const QString refusal = s("Cannot send the eMail through mx1.example.org: RCPT failed: 550\n"
                              "The mail server said: 550 5.1.1 User unknown");
    engine.finish({false, s("a@example.org"), s("mx1.example.org"), refusal});
    engine.finish({true, s("a@example.org"), s("mx1.example.org"), QString()});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.at(0).first, &owner);
    EXPECT_EQ(shown.at(0).second, refusal);
    EXPECT_EQ(reported.size(), 2);
}

TEST_F(eMailDialogTest, WhileSendingTheCommandIsRefusedWithAStatusText)
{
    FakeMailEngine engine;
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
        if (!QTest::qWaitForWindowExposed(&dialog)) {
            dialog.done(-1);
            return;
        }
        QApplication::setActiveWindow(&dialog);
        reached = tabCycle(&dialog);
        for (QWidget *w : reached)
            names << accessibleNameOf(w);
        // Type the address into the edit box and confirm with Enter.
        auto *input = dialog.findChild<QLineEdit *>(s("TaskDialogInput"));
        input->setFocus();
        input->selectAll();
        QTest::keyClicks(input, s("admin@example.org"));
        QTest::keyClick(input, Qt::Key_Return);
    });
    dialog.Send_eMailExecute(list, QString());
    EXPECT_EQ(names, QStringList({s("Type the eMail to send the report"), s("OK"), s("Cancel")}));
    ASSERT_EQ(engine.requests.size(), 1);
    EXPECT_EQ(engine.requests.at(0).recipient, s("admin@example.org"));
}
