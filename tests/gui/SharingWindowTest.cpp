// "eMail" and "Check Version" in the main window, with local fakes: no packet leaves.
#include "app/ui/QRVNUnit.h"
#include "common/Version.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/TaskDialog.h"
#include "hostlist/HostList.h"
#include "sharing/ui/SharingController.h"
#include "sharing/ui/VersionDlg.h"
#include "sharing/ui/eMailDialog.h"

#include "Controls.h"
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "QtPrinters.h"
#include "SharingDialogTest.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace app;
using namespace common;
using namespace sharing;

namespace {

class FakeMailEngine : public MailDeliveryEngine
{
public:
    void start(const MailRequest &request) override { requests << request; }
    bool isBusy() const override { return false; }
    void finish(const MailResult &result) { Q_EMIT finished(result); }

    QList<MailRequest> requests;
};

// The version list's transfer: answers with `result`, holding the transfer on its worker thread
// while the gate is closed.
struct FakeUpdateServer
{
    std::mutex mutex;
    std::condition_variable opened;
    bool gateOpen = true;
    QStringList urls;
    HttpResult result;

    HttpTransport transport(const std::shared_ptr<FakeUpdateServer> &self)
    {
        return [self](const HttpRequest &request, const HttpEvents &, HttpCancel &cancel) {
            std::unique_lock lock(self->mutex);
            self->urls << request.url;
            cancel.setWake([self] {
                const std::lock_guard wake(self->mutex);
                self->opened.notify_all();
            });
            self->opened.wait_for(lock, std::chrono::seconds(20),
                                  [&] { return self->gateOpen || cancel.isCancelled(); });
            lock.unlock();
            cancel.clearWake();
            return self->result;
        };
    }
    void setGate(bool open)
    {
        const std::lock_guard lock(mutex);
        gateOpen = open;
        opened.notify_all();
    }
    qsizetype requestCount()
    {
        const std::lock_guard lock(mutex);
        return urls.size();
    }
};

const QString ListUrl = s("http://update.example/UpdateManager/Version/qrvn.rev");

struct SharingFakes
{
    std::shared_ptr<FakeMailEngine *> mail = std::make_shared<FakeMailEngine *>(nullptr);
    std::shared_ptr<FakeUpdateServer> server = std::make_shared<FakeUpdateServer>();

    Engines engines(bool withMail = true, bool withHttp = true)
    {
        Engines e;
        e.scan.localAddress = [] { return s("192.0.2.77"); };
        if (withMail)
            e.sharing.mailDelivery = [slot = mail] {
                auto engine = std::make_unique<FakeMailEngine>();
                *slot = engine.get();
                return std::unique_ptr<MailDeliveryEngine>(std::move(engine));
            };
        if (withHttp) {
            e.sharing.http = server->transport(server);
            e.sharing.versionListUrl = ListUrl;
        }
        return e;
    }
};

void showActive(TNetworkScannerForm &w)
{
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

class SharingWindow : public ::testing::Test
{
protected:
    void TearDown() override
    {
        TaskDialog::setResponder(nullptr);
        SetErrorBoxPresenter(nullptr);
    }
};

} // namespace

TEST_F(SharingWindow, EachCommandIsAvailableWhenItsEngineIsThere)
{
    struct Case
    {
        bool mail, http;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SharingFakes fakes;
        TNetworkScannerForm w(fakes.engines(c.mail, c.http));
        EXPECT_EQ(Ctl<QAction>(w, "Send_eMail")->isEnabled(), c.mail) << c.mail << c.http;
        EXPECT_EQ(Ctl<QAction>(w, "CheckVersion")->isEnabled(), c.http) << c.mail << c.http;
        EXPECT_EQ(w.sharingController().canSendEmail(), c.mail);
        EXPECT_EQ(w.sharingController().canCheckVersion(), c.http);
        // A command without its engine does nothing, whatever calls it.
        TaskDialog::setResponder([](TaskDialog &) -> int {
            ADD_FAILURE() << "a dialog was shown";
            return 2;
        });
        if (!c.mail)
            w.sharingController().Send_eMailExecute();
        if (!c.http)
            w.sharingController().CheckVersionExecute();
        TaskDialog::setResponder(nullptr);
    }
}

TEST_F(SharingWindow, CtrlESendsTheWindowsListThroughTheAddressBox)
{
    SharingFakes fakes;
    TNetworkScannerForm w(fakes.engines());
    w.hostList().addGroup(s("Default"));
    for (const char *ip : {"192.0.2.1", "192.0.2.77"})
        w.hostList().appendCells(0, w.hostList().appendRow(0), {QString(), s(ip), s("host one")});
    showActive(w);

    QWidget *shownOn = nullptr;
    QString shownObject;
    QStringList names;
    QTimer::singleShot(0, &w, [&] {
        auto *box = qobject_cast<TaskDialog *>(QApplication::activeModalWidget());
        if (!box || !QTest::qWaitForWindowExposed(box)) {
            if (box)
                box->done(-1);
            return;
        }
        shownObject = box->objectName();
        shownOn = box->parentWidget();
        QApplication::setActiveWindow(box);
        for (QWidget *c : tabCycle(box))
            names << accessibleNameOf(c);
        auto *input = box->findChild<QLineEdit *>(s("TaskDialogInput"));
        input->setFocus();
        input->selectAll();
        QTest::keyClicks(input, s("admin@example.org"));
        QTest::keyClick(input, Qt::Key_Return);
    });
    QTest::keyClick(&w, Qt::Key_E, Qt::ControlModifier);

    EXPECT_EQ(shownObject, s("eMailDialog"));
    EXPECT_EQ(shownOn, &w);
    EXPECT_EQ(names, QStringList({s("Type the eMail to send the report"), s("OK"), s("Cancel")}));
    FakeMailEngine *engine = *fakes.mail;
    ASSERT_TRUE(engine);
    ASSERT_EQ(engine->requests.size(), 1);
    const MailRequest &r = engine->requests.at(0);
    EXPECT_EQ(r.recipient, s("admin@example.org"));
    EXPECT_EQ(r.subject, s("qRVN v") + GetProgramVersion() + s(" Report"));
    // No report title is kept yet: the title line is empty.
    EXPECT_EQ(r.bodyLines, QStringList({s("qRVN,") + GetProgramVersion(), QString(), s(",192.0.2.1,\"host one\""),
                                        s(",192.0.2.77,\"host one\"")}));

    // A failed delivery reaches the error box over the main window.
    QList<QPair<QWidget *, QString>> errors;
    SetErrorBoxPresenter([&](QWidget *parent, const QString &message) { errors.append({parent, message}); });
    engine->finish({false, r.recipient, s("mx.example.org"), s("RCPT failed: 550 User unknown")});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0).first, &w);
    EXPECT_EQ(errors.at(0).second, s("RCPT failed: 550 User unknown"));
}

TEST_F(SharingWindow, VersionCheckLeavesTheWindowFreeAndRefusesASecondOne)
{
    SharingFakes fakes;
    fakes.server->result.status = 200;
    fakes.server->result.reason = s("OK");
    fakes.server->result.body = "Quorvane\r\n9.9.9.9\r\n";
    fakes.server->setGate(false);
    TNetworkScannerForm w(fakes.engines());
    showActive(w);
    QList<TaskDialog *> boxes;
    QStringList texts;
    TaskDialog::setResponder([&](TaskDialog &box) {
        boxes << &box;
        texts = {box.instruction(), box.content(), box.footer(), box.expandedText().section(s("\r\n"), 0, 0)};
        return TaskDialog::OkResult;
    });
    QSignalSpy finished(&w.sharingController(), &SharingController::versionCheckFinished);

    // The application menu by keyboard: Alt+F, then up past "Exit" to "Check Version".
    QString chosen, chosenName;
    QTimer::singleShot(0, &w, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QTest::keyClick(menu, Qt::Key_Up);
        QTest::keyClick(menu, Qt::Key_Up);
        if (QAction *active = menu->activeAction()) {
            chosen = active->objectName();
            QAccessibleInterface *item = QAccessible::queryAccessibleInterface(menu)->child(
                int(menu->actions().indexOf(active)));
            chosenName = item ? item->text(QAccessible::Name) : QString();
        }
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QTest::keyClick(&w, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(chosen, s("CheckVersion"));
    EXPECT_EQ(chosenName, s("Check Version"));

    // The transfer waits at the server while the window goes on handling events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fakes.server->requestCount() == 1; }, 10000));
    EXPECT_TRUE(w.sharingController().isCheckingVersion());
    Ctl<QAction>(w, "CheckVersion")->trigger();
    EXPECT_EQ(w.statusText(), s("The version check is running: wait until it has finished"));
    EXPECT_EQ(fakes.server->requestCount(), 1);
    EXPECT_TRUE(boxes.isEmpty());

    fakes.server->setGate(true);
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes.at(0)->objectName(), s("VersionDlg"));
    EXPECT_EQ(boxes.at(0)->parentWidget(), &w);
    EXPECT_EQ(texts, QStringList({s("Found: v9.9.9.9"), s("There is a newer version available."),
                                  s("Current Version: ") + GetProgramVersion(), s("SHA1 Signature")}));
    EXPECT_EQ(fakes.server->urls, QStringList{ListUrl});

    // The next check may run; a transfer that fails shows the notice and no dialog.
    fakes.server->result = HttpResult();
    fakes.server->result.error = HttpError::Failed;
    fakes.server->result.errorText = s("Could not resolve host: update.example");
    const qint64 notices = NotifyToast::shownCount();
    Ctl<QAction>(w, "CheckVersion")->trigger();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(boxes.size(), 1);
    ASSERT_EQ(NotifyToast::shownCount(), notices + 1);
    EXPECT_EQ(NotifyToast::history().last().title, s("Error retrieving Version List"));
    EXPECT_EQ(NotifyToast::history().last().text, s("Error:404=Could not resolve host: update.example"));
}
