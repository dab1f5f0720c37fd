// MAC retrieval and the vendor list download as the windows run them, over fake engines: no
// packet is sent.
#include "app/ui/QRVNUnit.h"
#include "common/HttpClient.h"
#include "common/LongOperation.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "hostlist/ui/HostListView.h"
#include "mac/MacController.h"
#include "mac/OuiDownload.h"
#include "net/HardwareAddress.h"
#include "scan/NetworkScan.h"
#include "settings/Options.h"
#include "settings/ui/QRVNSettingsUnit.h"

#include "Controls.h"
#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace app;
using namespace common;
using namespace hostlist;
using namespace net;
using namespace scan;

namespace {

// Neighbours known to the fake resolver; a held resolver waits until released (bounded).
struct FakeNeighbours
{
    // Known neighbours by address. Any other address answers NoMacText, and for such an address
    // the first test expects the cell to read 00-00-00-00-00-00.
    QHash<QString, QString> macs{{s("192.0.2.1"), s("C8-0E-14-4C-A1-01")}, {s("192.0.2.7"), s("DC-A6-32-00-00-07")}};
    // Atomic because the resolver's wait loop reads it while the test sets it.
    std::atomic<bool> held{false};
    // Counts resolver calls, so a refused or empty-list retrieval can be shown never to reach the
    // resolver.
    std::atomic<int> calls{0};
};

// The vendor list's server: a held answer waits until released (bounded).
struct FakeUpdateServer
{
    std::atomic<bool> held{false};
    // Status, reason and body are read when the answer is made, so a test may change them between
    // downloads; the body uses bare LF line ends.
    int status = 200;
    QString reason = s("OK");
    QByteArray body = "Vendors\n00-1A-2B Acme\n";
};

Engines fakeEngines(const std::shared_ptr<FakeNeighbours> &lan, const std::shared_ptr<FakeUpdateServer> &server)
{
    // Each lambda holds its own copy of the shared pointer. The fakes therefore stay alive as long
    // as any copy of the engines does, and a test's changes to lan or server reach every copy.
    Engines e;
    e.scan.localAddress = [] { return s("192.0.2.100"); };
    // The MAC engine shares the scan's local-address lambda.
    e.mac.localAddress = e.scan.localAddress;
    e.mac.resolve = [lan](const QStringList &addresses) {
        ++lan->calls;
        // A held resolver sleeps in 5 ms steps for at most 1000 steps, about 5 seconds, and then
        // answers anyway.
        for (int i = 0; i < 1000 && lan->held; ++i)
            QThread::msleep(5);
        QHash<QString, QString> out;
        for (const QString &a : addresses)
            out.insert(a, lan->macs.value(a, QString::fromLatin1(NoMacText)));
        return out;
    };
    e.mac.download = [server](const HttpRequest &, const HttpEvents &events, HttpCancel &cancel) {
        // A held download also stops waiting as soon as it is cancelled.
        for (int i = 0; i < 1000 && server->held && !cancel.isCancelled(); ++i)
            QThread::msleep(5);
        HttpResult r;
        r.status = server->status;
        r.reason = server->reason;
        r.contentLength = server->body.size();
        // The head, with the body size as content length, is reported before the data, as in a
        // real transfer.
        events.onHead(r.status, r.reason, r.contentLength);
        events.onData(server->body.size());
        r.body = server->body;
        return r;
    };
    return e;
}

// Routes error boxes into messages for the catcher's lifetime, and the destructor resets the
// presenter; each test that needs one declares it in its own scope.
struct ErrorBoxCatcher
{
    ErrorBoxCatcher()
    {
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { messages.append(message); });
    }
    ~ErrorBoxCatcher() { SetErrorBoxPresenter(nullptr); }
    QStringList messages;
};

class MacWindow : public ::testing::Test
{
protected:
    // The form is built over the fakes but is never shown in this fixture.
    void SetUp() override { w = std::make_unique<TNetworkScannerForm>(fakeEngines(lan, server)); }

    void setRows(const QStringList &addresses)
    {
        HostListModel &list = w->hostList();
        // Clearing first and adding one group makes group 0 the only group, which macColumn reads;
        // the MAC cells start empty.
        list.clear();
        list.addGroup(s("Device IP"));
        for (const QString &a : addresses) {
            const int i = list.appendRow(0);
            list.appendCells(0, i, HostRow(kHostRowCells));
            list.setCell(0, i, s("Device IP"), a);
        }
    }

    QStringList macColumn() const
    {
        QStringList out;
        for (int i = 0; i < w->hostList().groupRowCount(0); ++i)
            out.append(w->hostList().cell(0, i, s("MAC")));
        return out;
    }

    std::shared_ptr<FakeNeighbours> lan = std::make_shared<FakeNeighbours>();
    std::shared_ptr<FakeUpdateServer> server = std::make_shared<FakeUpdateServer>();
    std::unique_ptr<TNetworkScannerForm> w;
};

TEST_F(MacWindow, DiscoverMenuAndApplicationMenuRetrieveMacsAndShowTheColumn)
{
    auto *view = Ctl<HostListView>(*w, "IPList");
    const int macColumnPosition = w->hostList().ColumnIndex(s("MAC"));
    // Both commands run the same scenario from the same starting rows.
    for (const char *command : {"RetrieveMACAddresses", "Scan_MAC"}) {
        SCOPED_TRACE(command);
        setRows({s("192.0.2.7"), s("192.0.2.9"), s("192.0.2.1")});
        // The MAC column is hidden first so that the check after trigger, made before the
        // retrieval finishes, shows the command reveals it at once.
        view->setColumnHidden(macColumnPosition, true);
        auto *action = Ctl<QAction>(*w, command);
        ASSERT_TRUE(action->isEnabled());
        // The spy is created before the trigger so that a quick finish is not missed.
        QSignalSpy done(&w->macController(), &MacController::retrievalFinished);
        action->trigger();
        EXPECT_FALSE(view->isColumnHidden(macColumnPosition));
        ASSERT_TRUE(done.wait(5000));
        // Results land on their own rows in row order: .7 and .1 get their known MACs, and .9 gets
        // none.
        EXPECT_EQ(macColumn(), (QStringList{s("DC-A6-32-00-00-07"), s("00-00-00-00-00-00"), s("C8-0E-14-4C-A1-01")}));
        // The long-operation gate is free again once the retrieval has finished.
        EXPECT_FALSE(w->longOperations().isBusy());
    }
    // The menu entries read as their captions.
    EXPECT_EQ(Ctl<QAction>(*w, "RetrieveMACAddresses")->text(), s("Retrieve MAC Addresses"));
    EXPECT_TRUE(Ctl<QMenu>(*w, "DiscoverPopupMenu")->actions().contains(Ctl<QAction>(*w, "RetrieveMACAddresses")));
}

TEST_F(MacWindow, EndOfAScanRunsTheRetrievalFirstWhenSwitchedOn)
{
    setRows({s("192.0.2.1")});
    QString holder;
    // Whoever follows the scan after the MAC step finds the gate taken already.
    QObject::connect(&w->scanController(), &ScanController::scanFinished, w.get(),
                     [&] { holder = w->longOperations().current(); });
    QSignalSpy done(&w->macController(), &MacController::retrievalFinished);
    ASSERT_TRUE(Ctl<RibbonSwitch>(*w, "MACSlider")->isChecked());
    // The end of the scan is emitted by hand with an empty result; no sweep runs.
    Q_EMIT w->scanController().scanFinished(SweepResult());
    EXPECT_EQ(holder, s("The MAC retrieval"));
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(macColumn(), QStringList{s("C8-0E-14-4C-A1-01")});

    // Switched off: the scan ends without it.
    Ctl<RibbonSwitch>(*w, "MACSlider")->click();
    setRows({s("192.0.2.7")});
    Q_EMIT w->scanController().scanFinished(SweepResult());
    EXPECT_FALSE(w->longOperations().isBusy());
    // Nothing was started, so no wait is needed and the MAC cell keeps its empty value.
    EXPECT_EQ(macColumn(), QStringList{QString()});
}

TEST_F(MacWindow, EmptyListGetsAClearMessage)
{
    // SetUp adds no rows, so the list is empty for this command.
    ErrorBoxCatcher errors;
    Ctl<QAction>(*w, "RetrieveMACAddresses")->trigger();
    EXPECT_EQ(errors.messages,
              QStringList{s("The host list is empty: scan a network first, then retrieve the MAC addresses.")});
    EXPECT_EQ(lan->calls, 0);
    EXPECT_FALSE(w->longOperations().isBusy());
}

TEST_F(MacWindow, WindowAnswersWhileNeighboursAreAskedAndTheListIsLocked)
{
    setRows({s("192.0.2.7")});
    // Holding the resolver keeps the retrieval running for the rest of the checks, until it is
    // released below.
    lan->held = true;
    QSignalSpy done(&w->macController(), &MacController::retrievalFinished);
    Ctl<QAction>(*w, "Scan_MAC")->trigger();
    ASSERT_TRUE(w->macController().isRunning());
    // Created after the first trigger so that it sees only what the second request produces.
    ErrorBoxCatcher errors;
    // The window keeps handling input; another retrieval asked for meanwhile is refused with a
    // message, and the neighbours are not asked twice.
    QTest::qWait(50);
    Ctl<RibbonSwitch>(*w, "PortSlider")->click();
    // A toggle on the ribbon still changes the options while the retrieval runs.
    EXPECT_TRUE(w->options().options().portScan);
    Ctl<QAction>(*w, "RetrieveMACAddresses")->trigger();
    EXPECT_TRUE(errors.messages.isEmpty());
    EXPECT_EQ(lan->calls, 1);
    // The refusal is reported in the status bar, not in an error box.
    EXPECT_EQ(w->statusText(), s("The MAC retrieval is running: wait until it has finished"));
    lan->held = false;
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(macColumn(), QStringList{s("DC-A6-32-00-00-07")});
}

TEST_F(MacWindow, OptionsWindowDownloadsTheListAndShowsItsPresence)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The trailing slash lets the file name be appended directly, as program + "qrvnoui.txt" does
    // below.
    const QString program = dir.path() + u'/';
    // A download of its own, over the window's engines and into a directory of the test's own.
    HttpClient http(fakeEngines(lan, server).mac.download);
    // Forwards notices to Notify so that error toasts can be counted; columns and error boxes are
    // ignored.
    struct NoView : MacView
    {
        QStringList notices;
        void showColumn(const QString &) override {}
        void notify(const QString &title, const QString &text) override { Notify(title, text); }
        void showError(const QString &) override {}
    } view;
    // A copy of the workbench context; setting its programDirectory affects only this controller.
    ControllerContext context = w->workbench().context();
    context.programDirectory = [program] { return program; };
    OuiDownloadController download(http, context, view);
    TQRVNOptionsForm o(w->options(), w->session(), w->macLibrary());
    // The button stays disabled until a download controller is attached.
    EXPECT_FALSE(o.GetUOIListButton->isEnabled());
    o.setOuiDownload(&download);
    EXPECT_TRUE(o.GetUOIListButton->isEnabled());
    EXPECT_EQ(o.OUIPresentLabel->text(), s("OUI List Not Present"));
    // A screen reader reads what the user sees.
    const auto spoken = [](QWidget *widget) {
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
        return a ? a->text(QAccessible::Name) : QString();
    };
    EXPECT_EQ(spoken(o.OUIPresentLabel), s("OUI List Not Present"));
    EXPECT_EQ(spoken(o.GetUOIListButton), s("Get MAC OUI List"));
    EXPECT_NE(o.GetUOIListButton->focusPolicy() & Qt::TabFocus, 0);
    ASSERT_FALSE(w->options().options().resolveManufacturers);

    // The window keeps answering while the list comes.
    server->held = true;
    QSignalSpy done(&download, &OuiDownloadController::downloadFinished);
    o.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
    o.activateWindow();
    o.GetUOIListButton->setFocus();
    EXPECT_TRUE(o.GetUOIListButton->hasFocus());
    // Space on the focused button starts the download, so the download also works by keyboard.
    QTest::keyClick(o.GetUOIListButton, Qt::Key_Space);
    ASSERT_TRUE(download.isDownloading());
    QTest::qWait(50);
    EXPECT_TRUE(download.isDownloading());
    o.ThoroughCheck->setFocus();
    QTest::keyClick(o.ThoroughCheck, Qt::Key_Space);
    EXPECT_TRUE(w->options().options().thorough);
    server->held = false;
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(w->statusText(), s("MAC OUI List Finished"));
    EXPECT_EQ(o.OUIPresentLabel->text(), s("OUI List Present"));
    EXPECT_EQ(spoken(o.OUIPresentLabel), s("OUI List Present"));
    EXPECT_TRUE(o.GetMACManufacturers->isChecked());
    EXPECT_TRUE(w->options().options().vendorListPresent);
    // Any later change of an option shows the same presence: there is one source of it.
    QTest::keyClick(o.ThoroughCheck, Qt::Key_Space);
    ASSERT_FALSE(w->options().options().thorough);
    EXPECT_EQ(o.OUIPresentLabel->text(), s("OUI List Present"));
    QFile list(program + s("qrvnoui.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // The saved list turns each LF line end of the server's body into CRLF.
    EXPECT_EQ(list.readAll(), QByteArray("Vendors\r\n00-1A-2B Acme\r\n"));

    // An error page: the notice, and the list stays.
    server->status = 404;
    server->reason = s("Not Found");
    server->body = "404 Not Found\r\n";
    // The count taken before the click lets the test require exactly one new toast.
    const qint64 shown = NotifyToast::shownCount();
    QTest::mouseClick(o.GetUOIListButton, Qt::LeftButton);
    ASSERT_TRUE(done.wait(5000));
    ASSERT_EQ(NotifyToast::shownCount(), shown + 1);
    EXPECT_EQ(NotifyToast::history().last().title, s("Error in Downloading the list"));
    EXPECT_EQ(NotifyToast::history().last().text, s("Error:404=Not Found"));
    // The same open file is read again from the start; it still holds the first download.
    list.seek(0);
    EXPECT_EQ(list.readAll(), QByteArray("Vendors\r\n00-1A-2B Acme\r\n"));
    EXPECT_EQ(o.OUIPresentLabel->text(), s("OUI List Present"));
}

} // namespace
