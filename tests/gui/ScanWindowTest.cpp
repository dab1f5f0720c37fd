// The scan, gateway discovery and reverse names as the main window runs them, over a fake LAN:
// no packet, no DNS query.
#include "app/ui/QRVNUnit.h"
#include "common/LongOperation.h"
#include "common/ServerNames.h"
#include "common/Session.h"
#include "common/TaskbarProgress.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "scan/AddressRange.h"
#include "settings/Options.h"
#include "settings/ui/QRVNSettingsUnit.h"

#include "Controls.h"
#include "FakeSweep.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

using namespace app;
using namespace common;
using namespace hostlist;
using namespace net;
using namespace scan;
using namespace settings;

namespace {

const QString Local = Ip(100);
const QString Router = Ip(1);
const QString RouterMac = s("C8-0E-14-4C-A1-01");

// The LAN and the resolver the window's engines talk to. Probes answer at once unless held;
// gateway and reverse lookups wait until the test answers them.
struct FakeLan
{
    struct Lookup
    {
        QString name;
        std::function<void(const QString &)> done;
    };

    std::mutex mutex;
    QSet<QString> alive;
    std::atomic<int> probes{0};
    std::atomic<bool> held{false};
    bool permitted = true;

    QList<Lookup> gatewayLookups;
    QString gateway = Router; // read by discovery's worker thread: change through setGateway
    QString gatewayMac = RouterMac;

    QList<Lookup> reverseLookups;
    QHash<QString, QString> ptr;

    void setAlive(const QStringList &addresses)
    {
        const std::lock_guard lock(mutex);
        alive = QSet<QString>(addresses.begin(), addresses.end());
    }

    void setGateway(const QString &address, const QString &mac)
    {
        const std::lock_guard lock(mutex);
        gateway = address;
        gatewayMac = mac;
    }

    EchoResult probe(const QString &address)
    {
        ++probes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (held && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EchoResult r;
        const std::lock_guard lock(mutex);
        r.replied = alive.contains(address);
        r.timeMs = r.replied ? 1 : -1;
        r.error = r.replied ? EchoError::None : EchoError::Timeout;
        return r;
    }

    void answerGatewayLookup()
    {
        ASSERT_FALSE(gatewayLookups.isEmpty());
        gatewayLookups.last().done(s("203.0.113.10"));
    }

    void answerReverseLookups()
    {
        const QList<Lookup> pending = std::exchange(reverseLookups, {});
        for (const Lookup &l : pending)
            l.done(ptr.value(l.name));
    }
};

Engines fakeEngines(const std::shared_ptr<FakeLan> &lan)
{
    Engines e;
    e.scan.localAddress = [] { return Local; };
    e.scan.probe.checkPermission = [lan] {
        IcmpPermission p;
        p.allowed = lan->permitted;
        p.kind = IcmpSocketKind::Datagram;
        p.message = lan->permitted ? QString() : IcmpNotPermittedMessage();
        return p;
    };
    e.scan.probe.makeSweep = SweepOf([lan] { return EchoProbe([lan](const QString &a) { return lan->probe(a); }); });
    e.scan.gatewayOps.lookupHost = [lan](const QString &host, QObject *, std::function<void(const QString &)> done) {
        lan->gatewayLookups.append({host, std::move(done)});
        return int(lan->gatewayLookups.size());
    };
    e.scan.gatewayOps.abortLookup = [](int) {};
    e.scan.gatewayOps.echo = [lan](const QString &) {
        const std::lock_guard lock(lan->mutex);
        EchoResult r;
        r.replied = true;
        r.fromAddress = lan->gateway;
        r.icmpType = 11;
        r.error = EchoError::None;
        return r;
    };
    e.scan.gatewayOps.resolveMac = [lan](const QString &) {
        const std::lock_guard lock(lan->mutex);
        return lan->gatewayMac;
    };
    e.scan.gatewayOps.defaultGateway = [] { return QString(); };
    e.scan.reverseLookup = [lan](const QString &address, QObject *, std::function<void(const QString &)> done) {
        lan->reverseLookups.append({address, std::move(done)});
        return int(lan->reverseLookups.size());
    };
    e.scan.reverseAbort = [](int) {};
    return e;
}

QStringList column(const TNetworkScannerForm &w, const char *caption)
{
    QStringList values;
    const HostListModel &list = w.hostList();
    if (list.groupCount() > 0) {
        for (int i = 0; i < list.groupRowCount(0); ++i)
            values.append(list.cell(0, i, s(caption)));
    }
    return values;
}

// Collects what would go to the error box.
struct ErrorBoxCatcher
{
    ErrorBoxCatcher()
    {
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { messages.append(message); });
    }
    ~ErrorBoxCatcher() { SetErrorBoxPresenter(nullptr); }
    QStringList messages;
};

// Lets held probes go whatever way a test ends, before the window waits for its workers.
struct ReleaseProbes
{
    FakeLan &lan;
    ~ReleaseProbes() { lan.held = false; }
};

class ScanWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lan->setAlive(Ips({200, 10, 2, 1, 100}));
        w = std::make_unique<TNetworkScannerForm>(fakeEngines(lan));
        ASSERT_TRUE(w->scanController().hasGatewayDiscovery());
    }

    bool waitScanEnd(int ms = 10000)
    {
        return QTest::qWaitFor([this] { return !w->scanController().isRunning(); }, ms);
    }

    bool discoverGateway()
    {
        lan->answerGatewayLookup();
        return QTest::qWaitFor([this] { return !w->findChild<GatewayDiscovery *>()->isPending(); }, 5000);
    }

    std::shared_ptr<FakeLan> lan = std::make_shared<FakeLan>();
    ErrorBoxCatcher errors;
    std::unique_ptr<TNetworkScannerForm> w;
    ReleaseProbes release{*lan}; // goes first, before the window waits for its workers
};

TEST_F(ScanWindow, ScanListsTheAnswersAndMarksTheGatewayOnceDiscovered)
{
    // Start-up asked for the probe host and went on without waiting.
    ASSERT_EQ(lan->gatewayLookups.size(), 1);
    EXPECT_EQ(lan->gatewayLookups.first().name, s(ServerNames::ProbeHost));
    EXPECT_TRUE(w->session().gatewayAddress().isEmpty());
    EXPECT_TRUE(w->session().gatewayMac().isEmpty());

    QSignalSpy finished(&w->scanController(), &ScanController::scanFinished);
    Ctl<QLineEdit>(*w, "IPEdit")->setText(s("192.0.2.77"));
    QTest::mouseClick(Ctl<RibbonButton>(*w, "NetworkScannerButton"), Qt::LeftButton);
    EXPECT_EQ(Ctl<QLineEdit>(*w, "IPEdit")->text(), s("192.0.2.0"));
    EXPECT_EQ(w->historyEntries(), QStringList{s("192.0.2.0")});
    ASSERT_TRUE(finished.wait(10000));

    // Before discovery completes no row is the gateway.
    EXPECT_EQ(column(*w, "Device IP"), Ips({1, 2, 10, 100, 200}));
    EXPECT_EQ(column(*w, "Status"), (QStringList{{}, {}, {}, s("This PC"), {}}));
    EXPECT_EQ(column(*w, "TTL"), QStringList(5, s("128")));
    EXPECT_EQ(w->statusText(), s("Scan Finished - 5 Devices Found"));
    EXPECT_EQ(w->progressMaximum(), 254);
    EXPECT_EQ(w->progressPosition(), 254);
    EXPECT_EQ(Ctl<ChangeIndicator>(*w, "StatusIndicator")->text(), s("5"));
    EXPECT_TRUE(Ctl<ChangeIndicator>(*w, "StatusIndicator")->isVisibleTo(w.get()));
    EXPECT_EQ(w->findChild<TaskbarProgress *>()->maximum(), 254);
    EXPECT_EQ(w->findChild<TaskbarProgress *>()->position(), 254);
    // The taskbar button keeps showing where the sweep ended, as the progress panel does.
    EXPECT_TRUE(w->findChild<TaskbarProgress *>()->isVisible());
    EXPECT_EQ(lan->probes, 254);

    ASSERT_TRUE(discoverGateway());
    EXPECT_EQ(w->session().gatewayAddress(), Router);
    EXPECT_EQ(w->session().gatewayMac(), RouterMac);
    EXPECT_EQ(HintTitle(Ctl<QToolButton>(*w, "MainMenuButton")), s("Quorvane"));
    EXPECT_EQ(HintNotes(Ctl<QToolButton>(*w, "MainMenuButton")),
              s("Gateway IP : 192.0.2.1\r\nGateway MAC: C8-0E-14-4C-A1-01"));
    // The hint box shows the two lines as two lines.
    EXPECT_TRUE(Ctl<QToolButton>(*w, "MainMenuButton")
                    ->toolTip()
                    .contains(s("Gateway IP : 192.0.2.1<br/>Gateway MAC: C8-0E-14-4C-A1-01")));

    // The menu action runs the same scan; one more host answers and the gateway is marked.
    lan->setAlive(Ips({200, 10, 2, 1, 100, 50}));
    Ctl<QAction>(*w, "Scan_Network")->trigger();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(column(*w, "Device IP"), Ips({1, 2, 10, 50, 100, 200}));
    EXPECT_EQ(column(*w, "Status"), (QStringList{s("Gateway"), {}, {}, {}, s("This PC"), {}}));
    EXPECT_EQ(Ctl<ChangeIndicator>(*w, "StatusIndicator")->text(), s("1"));
    EXPECT_EQ(w->statusText(), s("Scan Finished - 6 Devices Found"));
    EXPECT_EQ(w->historyEntries(), QStringList{s("192.0.2.0")});
    EXPECT_TRUE(errors.messages.isEmpty());
}

// One scan at a time: a click, the menu action and a timer tick during a sweep start nothing;
// the click and the action say so in the status bar, the tick is skipped silently.
TEST_F(ScanWindow, RequestsDuringAScanAreRefused)
{
    QSignalSpy finished(&w->scanController(), &ScanController::scanFinished);
    lan->held = true;
    Ctl<RibbonButton>(*w, "NetworkScannerButton")->click();
    ASSERT_TRUE(w->scanController().isRunning());
    EXPECT_TRUE(w->findChild<TaskbarProgress *>()->isVisible());
    EXPECT_EQ(w->findChild<TaskbarProgress *>()->maximum(), 254);
    const qint64 notes = NotifyToast::shownCount();

    w->setStatusText(s("before the tick"));
    Ctl<QTimer>(*w, "Timer1")->setInterval(5);
    QSignalSpy ticks(Ctl<QTimer>(*w, "Timer1"), &QTimer::timeout);
    Ctl<QTimer>(*w, "Timer1")->start();
    ASSERT_TRUE(ticks.wait(2000));
    Ctl<QTimer>(*w, "Timer1")->stop();
    EXPECT_EQ(w->statusText(), s("before the tick"));

    const std::function<void()> requests[] = {
        [&] { QTest::mouseClick(Ctl<RibbonButton>(*w, "NetworkScannerButton"), Qt::LeftButton); },
        [&] { Ctl<QAction>(*w, "Scan_Network")->trigger(); },
    };
    for (const auto &request : requests) {
        w->setStatusText(QString());
        request();
        EXPECT_EQ(w->statusText(), s("A scan is running: wait until it has finished"));
        // The refusal stays readable while the sweep waits for its answers.
        QTest::qWait(120);
        EXPECT_EQ(w->statusText(), s("A scan is running: wait until it has finished"));
    }
    EXPECT_EQ(w->historyEntries().size(), 1);
    EXPECT_EQ(NotifyToast::shownCount(), notes);

    lan->held = false;
    ASSERT_TRUE(waitScanEnd());
    QTest::qWait(100);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(lan->probes, 254);
    EXPECT_EQ(w->statusText(), s("Scan Finished - 5 Devices Found"));

    // Nor while a dialog waits for the user (an error box from the last tick, say).
    {
        QDialog box(w.get());
        box.setModal(true);
        box.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &box);
        Ctl<QTimer>(*w, "Timer1")->start();
        ASSERT_TRUE(ticks.wait(2000));
        QTest::qWait(20);
        Ctl<QTimer>(*w, "Timer1")->stop();
        EXPECT_FALSE(w->scanController().isRunning());
        EXPECT_EQ(lan->probes, 254);
    }

    // With no scan running, a tick starts one.
    Ctl<QTimer>(*w, "Timer1")->start();
    ASSERT_TRUE(finished.wait(10000));
    Ctl<QTimer>(*w, "Timer1")->stop();
    ASSERT_TRUE(waitScanEnd());
    EXPECT_GE(finished.size(), 2);
    EXPECT_EQ(lan->probes, 254 * finished.size());
    EXPECT_TRUE(errors.messages.isEmpty());
}

// A refused scan changes nothing: not the box, not History, not the list, and sends no probe.
// Bad input is a notification; what cannot be converted, or ICMP not permitted, the error box.
TEST_F(ScanWindow, RefusedScansChangeNothing)
{
    QSignalSpy finished(&w->scanController(), &ScanController::scanFinished);
    Ctl<RibbonButton>(*w, "NetworkScannerButton")->click();
    ASSERT_TRUE(finished.wait(10000));
    const QList<HostRow> rows = w->hostList().group(0).rows;
    const QStringList history = w->historyEntries();

    enum Kind { Notification, ErrorBox };
    struct Case
    {
        const char *box;
        Kind kind;
        QString message;
        bool permitted = true;
    };
    const QString example = s("Enter a network such as 192.168.1.0");
    const Case cases[] = {
        {"", Notification, ScanTextExamples()},
        {"abc", Notification, s("'abc' is not a network. ") + ScanTextExamples()},
        {"300.1.1.1", Notification, s("'300' is not a number from 0 to 255. ") + example},
        // The forms beyond one network, refused as the command line refuses them.
        {"10.0.0.0/8", Notification, CheckScanText(s("10.0.0.0/8")).message},
        {"192.0.2.50-192.0.2.1", Notification, CheckScanText(s("192.0.2.50-192.0.2.1")).message},
        {"10.0.0", ErrorBox, s("'' is not a valid integer value")}, // too few parts
        {"1.2.3.4.5", ErrorBox, s("'1.2.3.4.5' is not a valid IPv4 address")},
        {"192.0.2.9", ErrorBox, IcmpNotPermittedMessage(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        lan->permitted = c.permitted;
        const int probes = lan->probes;
        const qint64 notes = NotifyToast::shownCount();
        errors.messages.clear();
        w->setStatusText(s("unchanged"));
        Ctl<QLineEdit>(*w, "IPEdit")->setText(s(c.box));
        QTest::mouseClick(Ctl<RibbonButton>(*w, "NetworkScannerButton"), Qt::LeftButton);
        EXPECT_FALSE(w->scanController().isRunning());
        if (c.kind == Notification) {
            ASSERT_EQ(NotifyToast::shownCount(), notes + 1);
            EXPECT_EQ(NotifyToast::history().last().title, s("Invalid User Input"));
            EXPECT_EQ(NotifyToast::history().last().text, c.message);
            EXPECT_TRUE(errors.messages.isEmpty());
        } else {
            EXPECT_EQ(errors.messages, QStringList{c.message});
            EXPECT_EQ(NotifyToast::shownCount(), notes);
        }
        QTest::qWait(60);
        EXPECT_EQ(Ctl<QLineEdit>(*w, "IPEdit")->text(), s(c.box));
        EXPECT_EQ(w->historyEntries(), history);
        EXPECT_EQ(w->hostList().group(0).rows, rows);
        EXPECT_EQ(w->statusText(), s("unchanged"));
        EXPECT_EQ(lan->probes, probes);
    }
    EXPECT_EQ(finished.size(), 1);
}

// The options window's switches reach the scan: "Thorough Scan" sweeps twice; after a report
// load the list is merged unless "Always Refresh List" is on.
TEST_F(ScanWindow, OptionsDecideSweepsAndRebuildOrMerge)
{
    TQRVNOptionsForm options(w->options(), w->session(), w->macLibrary());
    QSignalSpy finished(&w->scanController(), &ScanController::scanFinished);
    struct Case
    {
        bool thorough;
        bool refresh;
        QStringList ips;
        int probes;
    };
    const Case cases[] = {
        {false, false, Ips({3, 1, 2}), 254}, // merged: the new host on top
        {false, true, Ips({1, 3}), 254},
        {true, true, Ips({1, 3}), 508},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.thorough * 2 + c.refresh);
        w->session().setReportLoaded(false);
        options.RefreshCheck->setChecked(false);
        options.ThoroughCheck->setChecked(false);
        lan->setAlive(Ips({1, 2}));
        Ctl<RibbonButton>(*w, "NetworkScannerButton")->click();
        ASSERT_TRUE(finished.wait(10000));

        w->session().setReportLoaded(true);
        options.ThoroughCheck->setChecked(c.thorough);
        options.RefreshCheck->setChecked(c.refresh);
        lan->setAlive(Ips({1, 3}));
        const int before = lan->probes;
        Ctl<RibbonButton>(*w, "NetworkScannerButton")->click();
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_EQ(column(*w, "Device IP"), c.ips);
        EXPECT_EQ(lan->probes - before, c.probes);
    }
}

TEST_F(ScanWindow, DoubleClickOnTheIndicatorRepeatsDiscovery)
{
    ASSERT_TRUE(discoverGateway());
    EXPECT_EQ(w->session().gatewayAddress(), Router);

    // Another router answers the next discovery.
    lan->setGateway(Ip(254), s("00-80-77-11-22-FE"));
    QTest::mouseDClick(Ctl<ChangeIndicator>(*w, "StatusIndicator"), Qt::LeftButton);
    ASSERT_EQ(lan->gatewayLookups.size(), 2);
    EXPECT_EQ(lan->gatewayLookups.last().name, s(ServerNames::ProbeHost));
    EXPECT_TRUE(w->findChild<GatewayDiscovery *>()->isPending());
    EXPECT_EQ(w->session().gatewayAddress(), Router); // kept until the new discovery completes
    ASSERT_TRUE(discoverGateway());
    EXPECT_EQ(w->session().gatewayAddress(), Ip(254));
    EXPECT_EQ(w->session().gatewayMac(), s("00-80-77-11-22-FE"));
    EXPECT_EQ(HintNotes(Ctl<QToolButton>(*w, "MainMenuButton")),
              s("Gateway IP : 192.0.2.254\r\nGateway MAC: 00-80-77-11-22-FE"));
}

// With "Reverse DNS Lookup" on, the names come after the sweep has ended, one "DNS" cell each;
// an address without a name keeps its cell empty. Off, nobody is asked.
TEST_F(ScanWindow, ReverseNamesFillTheDnsColumnWhenSwitchedOn)
{
    lan->ptr = {{Ip(1), s("router.lan.test")}, {Ip(2), s("host2.lan.test")}, {Ip(100), s("workstation.lan.test")}};
    QSignalSpy finished(&w->scanController(), &ScanController::scanFinished);
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        Ctl<RibbonSwitch>(*w, "ReverseLookupSlider")->setChecked(on);
        Ctl<RibbonButton>(*w, "NetworkScannerButton")->click();
        ASSERT_TRUE(finished.wait(10000));
        // The sweep ended before any name came back.
        EXPECT_EQ(column(*w, "DNS"), QStringList(5, QString()));
        if (!on) {
            EXPECT_TRUE(lan->reverseLookups.isEmpty());
            continue;
        }
        QStringList asked;
        for (const FakeLan::Lookup &l : std::as_const(lan->reverseLookups))
            asked.append(l.name);
        EXPECT_EQ(asked, Ips({1, 2, 10, 100, 200}));
        lan->answerReverseLookups();
        EXPECT_EQ(column(*w, "DNS"),
                  (QStringList{s("router.lan.test"), s("host2.lan.test"), {}, s("workstation.lan.test"), {}}));
    }
}

// --- Taskbar progress over a private session bus --------------------------------------------

} // namespace

namespace {

// "What changed" from the change indicator's menu: the list now against the list as the last
// scan found it, by host.
TEST_F(ScanWindow, WhatChangedNamesTheHostsThatCameAndWent)
{
    lan->setAlive(Ips({1, 2, 3}));
    Ctl<RibbonButton>(*w, "NetworkScannerButton")->click();
    ASSERT_TRUE(waitScanEnd());
    lan->setAlive(Ips({1, 3, 4}));
    Ctl<RibbonButton>(*w, "NetworkScannerButton")->click();
    ASSERT_TRUE(waitScanEnd());

    auto *indicator = Ctl<ChangeIndicator>(*w, "StatusIndicator");
    EXPECT_EQ(indicator->contextMenuPolicy(), Qt::ActionsContextMenu);
    Ctl<QAction>(*w, "WhatChangedAction")->trigger();
    auto *list = Ctl<QTreeWidget>(*w, "WhatChangedList");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), s("New"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), Ip(4));
    EXPECT_EQ(list->topLevelItem(1)->text(0), s("Gone"));
    EXPECT_EQ(list->topLevelItem(1)->text(1), Ip(2));
}

// With "List hosts that ignore ping" on, the scan is not over until the kernel has decided the
// neighbours it only remembers: "What changed" waits for that, then names the host that left.
// Stop, or Esc, ends a running scan at once: the hosts found so far stay listed, the gate is free
// and nothing follows. The button is enabled only while a scan runs. Loopback's 127.1.0.0/16
// answers the real sweep engine, address after address, so the sweep takes seconds.
TEST(ScanWindowStop, StopKeepsTheHostsFoundAndFreesTheGate)
{
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Esc" : "Stop");
        ErrorBoxCatcher errors;
        Engines e;
        e.scan.probe = IcmpScanProbe();
        if (!e.scan.probe.checkPermission().allowed)
            GTEST_SKIP() << "no ICMP socket in this namespace";
        TNetworkScannerForm w(e);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        auto *stop = Ctl<QPushButton>(w, "StopButton");
        EXPECT_EQ(stop->text(), s("Stop"));
        EXPECT_EQ(stop->accessibleName(), s("Stop"));
        EXPECT_FALSE(stop->isEnabled());
        QSignalSpy finished(&w.scanController(), &ScanController::scanFinished);

        Ctl<QLineEdit>(w, "IPEdit")->setText(s("127.1.0.0/16"));
        Ctl<RibbonButton>(w, "NetworkScannerButton")->click();
        ASSERT_TRUE(w.scanController().isRunning()) << errors.messages.join(u' ').toStdString();
        EXPECT_TRUE(stop->isEnabled());
        EXPECT_EQ(w.progressMaximum(), 65534);
        // Rows come in while the sweep runs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return column(w, "Device IP").size() >= 500; }, 10000));
        ASSERT_TRUE(w.scanController().isRunning());

        if (byEscape)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            QTest::mouseClick(stop, Qt::LeftButton);
        EXPECT_FALSE(w.scanController().isRunning());
        EXPECT_FALSE(w.longOperations().isBusy());
        EXPECT_FALSE(stop->isEnabled());
        ASSERT_EQ(finished.size(), 1);
        const QStringList rows = column(w, "Device IP");
        EXPECT_GE(rows.size(), 500);
        EXPECT_LT(rows.size(), 65534);
        EXPECT_EQ(rows.first(), s("127.1.0.1"));
        EXPECT_EQ(w.statusText(), s("Scan Stopped - %1 Devices Found").arg(rows.size()));
        QTest::qWait(200);
        EXPECT_EQ(column(w, "Device IP"), rows);
        EXPECT_FALSE(w.longOperations().isBusy());
        EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u' ').toStdString();
    }
}

TEST(ScanWindowArpOnly, WhatChangedWaitsForTheNeighboursToBeDecided)
{
    auto lan = std::make_shared<FakeLan>();
    ErrorBoxCatcher errors;
    ReleaseProbes release{*lan};
    lan->setAlive(Ips({1}));
    constexpr quint16 Reachable = 0x02, Delay = 0x08;
    // Host 9 answers ARP at the first scan; at the second the kernel only remembers it, checks it
    // again and fails (the entry leaves the table).
    auto table = std::make_shared<QList<NeighbourDump>>();
    auto reads = std::make_shared<int>(0);
    Engines e = fakeEngines(lan);
    e.scan.neighbours = [table, reads] {
        ++*reads;
        return table->size() > 1 ? table->takeFirst() : table->value(0);
    };
    e.scan.neighbourCheckLimitMs = 5000;
    TNetworkScannerForm w(e);
    w.options().update([](QrvnOptions &o) { o.listArpOnlyHosts = true; });
    const QString mac = s("00-11-22-33-44-09");
    *table = {NeighbourDump{{NeighbourEntry{Ip(9), mac, 2, Reachable, 0}}, {}}};
    Ctl<RibbonButton>(w, "NetworkScannerButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.scanController().isRunning(); }, 10000));
    ASSERT_EQ(column(w, "Device IP"), Ips({1, 9}));

    NeighbourDump delay;
    delay.entries.append(NeighbourEntry{Ip(9), mac, 2, Delay, 8000});
    *table = {delay, delay, delay, delay, NeighbourDump{}};
    const int before = *reads;
    Ctl<RibbonButton>(w, "NetworkScannerButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *reads > before; }, 10000));
    ASSERT_TRUE(w.scanController().isRunning());
    EXPECT_TRUE(w.statusText().contains(s("checking 1 more by ARP"))) << w.statusText().toStdString();
    Ctl<QAction>(w, "WhatChangedAction")->trigger();
    EXPECT_EQ(w.findChild<QTreeWidget *>(s("WhatChangedList")), nullptr) << "opened before the scan ended";
    EXPECT_EQ(w.statusText(), w.longOperations().busyMessage());

    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.scanController().isRunning(); }, 10000));
    EXPECT_EQ(column(w, "Device IP"), Ips({1}));
    Ctl<QAction>(w, "WhatChangedAction")->trigger();
    auto *list = Ctl<QTreeWidget>(w, "WhatChangedList");
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(list->topLevelItem(0)->text(0), s("Gone"));
    EXPECT_EQ(list->topLevelItem(0)->text(1), Ip(9));
    EXPECT_TRUE(errors.messages.isEmpty());
}

} // namespace
