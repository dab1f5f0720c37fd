#include "scan/ScanController.h"

#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "devices/MacLibrary.h"
#include "hostlist/HostList.h"
#include "hostlist/HostListDiff.h"
#include "hostlist/ScanOps.h"
#include "mac/MacController.h"
#include "ports/PortScanController.h"
#include "settings/Options.h"

#include "FakeLan.h"
#include "FakePorts.h"
#include "QtPrinters.h"
#include "QtTestApp.h"
#include "TestText.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace common;
using namespace hostlist;
using namespace mac;
using namespace net;
using namespace ports;
using namespace scan;
using namespace settings;

namespace {

// A network without packets: which addresses answer, per sweep, and a record of every probe.
struct FakeNetwork
{
    std::mutex mutex;
    QHash<QString, int> calls;             // address -> probes so far
    QList<QSet<QString>> aliveBySweep{{}}; // the last entry holds for later sweeps
    QSet<QString> held;                    // these wait until released
    QHash<QString, int> timeOf;            // round trip to report, default 1
    std::atomic<int> probes{0};

    EchoResult probe(const QString &address)
    {
        int call;
        bool alive;
        int time;
        {
            const std::lock_guard lock(mutex);
            call = ++calls[address];
            const QSet<QString> &alives = aliveBySweep[std::min<qsizetype>(call, aliveBySweep.size()) - 1];
            alive = alives.contains(address);
            time = timeOf.value(address, 1);
        }
        ++probes;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (isHeld(address) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return FakeEchoAnswer(alive, time);
    }

    bool isHeld(const QString &address)
    {
        const std::lock_guard lock(mutex);
        return held.contains(address);
    }

    void release(const QString &address)
    {
        const std::lock_guard lock(mutex);
        held.remove(address);
    }
};

const IcmpPermission Allowed = {true, IcmpSocketKind::Datagram, {}};

ScanProbe FakeProbe(const std::shared_ptr<FakeNetwork> &net, const IcmpPermission &permission = Allowed)
{
    return ScanProbe{[permission] { return permission; }, SweepOf([net] {
                         return EchoProbe([net](const QString &address) { return net->probe(address); });
                     })};
}

void FillList(HostListModel &list, const QStringList &addresses)
{
    list.clear();
    const int g = list.addGroup(QStringLiteral("Device IP"));
    for (const QString &address : addresses) {
        const int i = list.appendRow(g);
        list.appendCells(g, i, QStringList(kHostRowCells, QString()));
        list.setCell(g, i, QStringLiteral("Device IP"), address);
    }
}

QStringList Column(const HostListModel &list, const QString &caption)
{
    QStringList values;
    if (list.groupCount() > 0) {
        for (int i = 0; i < list.groupRowCount(0); ++i)
            values.append(list.cell(0, i, caption));
    }
    return values;
}

// The window around a scan: records what the scan shows and says.
struct FakeWindow : StatusSink, ScanView
{
    QString box;
    QStringList history;
    QStringList statuses;
    QList<int> progress;
    int maximum = 0;
    QString changeIndicator;
    int indicatorSets = 0;
    QStringList notices;
    QStringList errors;
    QString gatewayHint;
    bool waitingForUser = false;

    void setStatusText(const QString &t) override { statuses.append(t); }
    void setProgressMaximum(int m) override { maximum = m; }
    void setProgressPosition(int p) override { progress.append(p); }
    void setTaskbarProgress(int, int) override {}
    QString networkText() const override { return box; }
    void setNetworkText(const QString &t) override { box = t; }
    QStringList historyEntries() const override { return history; }
    void addHistoryEntry(const QString &c) override { history.append(c); }
    void setChangeIndicator(const QString &t) override
    {
        changeIndicator = t;
        ++indicatorSets;
    }
    void setGatewayHint(const QString &a, const QString &m) override { gatewayHint = a + u' ' + m; }
    void notify(const QString &title, const QString &text) override { notices.append(title + u'|' + text); }
    void showError(const QString &m) override { errors.append(m); }
    bool isWaitingForUser() const override { return waitingForUser; }
};

// A scan controller over a fake network, with everything it works on.
struct Rig
{
    explicit Rig(const std::shared_ptr<FakeNetwork> &net, const IcmpPermission &permission = Allowed,
                 int checkLimitMs = 1000)
    {
        window.box = QStringLiteral("192.0.2.77");
        session.setStartupNetwork(QStringLiteral("192.0.2.0"));
        ScanEngines engines;
        engines.localAddress = [this] { return localAddress; };
        engines.probe = FakeProbe(net, permission);
        engines.neighbours = [this] {
            ++tableReads;
            return laterTables.isEmpty() ? NeighbourDump{neighbours, {}} : laterTables.takeFirst();
        };
        engines.neighbourCheckLimitMs = checkLimitMs;
        controller = std::make_unique<ScanController>(
            engines, ControllerContext{list, gate, window, options, session, library, {}}, window);
        QObject::connect(controller.get(), &ScanController::scanFinished, controller.get(),
                         [this](const SweepResult &last) {
                             ++finishedCount;
                             lastResult = last;
                         });
    }
    bool waitFinished(int count = 1, int ms = 10000)
    {
        return QTest::qWaitFor([&] { return finishedCount >= count || !window.errors.isEmpty(); }, ms);
    }

    HostListModel list;
    LongOperationGate gate;
    OptionsStore options;
    Session session;
    MacLibrary library;
    FakeWindow window;
    QString localAddress;
    // The neighbour table: each read takes the next of laterTables, then `neighbours` for good.
    QList<NeighbourEntry> neighbours;
    QList<NeighbourDump> laterTables;
    int tableReads = 0;
    std::unique_ptr<ScanController> controller;
    int finishedCount = 0;
    SweepResult lastResult;
};

// The window around a scan and the steps that follow it. It can take the list's "Device IP"
// column away as a chosen sweep's result arrives, so that result cannot be applied.
struct ChainWindow : FakeWindow, MacView, PortScanView
{
    HostListModel *list = nullptr;
    int breakAtSweep = 0; // 0: never
    int sweepResults = 0;
    QStringList shown; // the columns the MAC and port steps showed as they started

    void setStatusText(const QString &t) override
    {
        FakeWindow::setStatusText(t);
        // Each sweep's result is announced just before it is applied.
        if (t.startsWith(QStringLiteral("Scan Finished - ")) && ++sweepResults == breakAtSweep)
            list->setColumns({{QStringLiteral("Default")}, {QStringLiteral("Status")}});
    }
    void showColumn(const QString &caption) override { shown.append(caption); }
    void showPortsColumn() override { shown.append(QStringLiteral("Ports")); }
    void notify(const QString &title, const QString &text) override { FakeWindow::notify(title, text); }
    void showError(const QString &m) override { FakeWindow::showError(m); }
};

// A scan, its MAC step and its port step over one gate, connected as the front ends connect
// them: the MAC step inside scanFinished, the port step queued behind it.
struct ChainRig
{
    explicit ChainRig(const std::shared_ptr<FakeNetwork> &net)
    {
        window.list = &list;
        window.box = QStringLiteral("192.0.2.77");
        session.setStartupNetwork(QStringLiteral("192.0.2.0"));
        options.update([](QrvnOptions &o) {
            o.resolveMacAddresses = true;
            o.portScan = true;
        });
        ScanEngines scanEngines;
        scanEngines.probe = FakeProbe(net);
        scan = std::make_unique<ScanController>(scanEngines, context(), window);
        MacEngines macEngines;
        macEngines.resolve = [this](const QStringList &addresses) {
            ++macLookups;
            for (int i = 0; i < 2000 && macHeld; ++i)
                QThread::msleep(5);
            QHash<QString, QString> macs;
            for (const QString &a : addresses)
                macs.insert(a, QStringLiteral("00-00-5E-00-53-01"));
            return macs;
        };
        mac = std::make_unique<MacController>(macEngines, context(), window);
        ports = std::make_unique<PortScanController>(PortScanEngines{lan.runner()}, context(), window);
        QObject::connect(scan.get(), &ScanController::scanFinished, mac.get(), &MacController::scanFinished);
        QObject::connect(scan.get(), &ScanController::scanFinished, ports.get(),
                         &PortScanController::networkScanFinished);
        QObject::connect(scan.get(), &ScanController::scanFinished, scan.get(), [this] { ++scansFinished; });
        QObject::connect(ports.get(), &PortScanController::finished, ports.get(), [this] { ++portScansFinished; });
    }

    ControllerContext context() { return ControllerContext{list, gate, window, options, session, library, {}}; }

    // Every row keeps its host but loses the cells after "Device IP".
    void shortenRows()
    {
        const QStringList addresses = Column(list, QStringLiteral("Device IP"));
        list.clear();
        const int g = list.addGroup(QStringLiteral("Device IP"));
        for (const QString &address : addresses)
            list.appendCells(g, list.appendRow(g), {QString(), address});
    }

    HostListModel list;
    LongOperationGate gate;
    OptionsStore options;
    Session session;
    MacLibrary library;
    ChainWindow window;
    FakePorts lan;
    std::atomic<bool> macHeld{false};
    std::atomic<int> macLookups{0};
    std::unique_ptr<ScanController> scan;
    std::unique_ptr<MacController> mac;
    std::unique_ptr<PortScanController> ports;
    int scansFinished = 0;
    int portScansFinished = 0;
};

class NetworkScanTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureQtApp(); }
    std::shared_ptr<FakeNetwork> net = std::make_shared<FakeNetwork>();
};

TEST_F(NetworkScanTest, FreshScanListsAnswersInAddressOrderAndMarksThisPcAndGateway)
{
    net->aliveBySweep = {{Ip(200), Ip(10), Ip(2), Ip(1), Ip(5)}};
    net->timeOf.insert(Ip(10), 12);
    Rig rig(net);
    rig.session.setGateway(Ip(1), QStringLiteral("00-11-22-33-44-55"));
    rig.localAddress = Ip(5);
    rig.window.history = {QStringLiteral("10.0.0.0")};

    rig.controller->scanNetwork();
    EXPECT_EQ(rig.window.box, QStringLiteral("192.0.2.0"));
    EXPECT_EQ(rig.window.history, (QStringList{QStringLiteral("10.0.0.0"), QStringLiteral("192.0.2.0")}));
    EXPECT_TRUE(rig.gate.isBusy());
    ASSERT_TRUE(rig.waitFinished());
    EXPECT_FALSE(rig.gate.isBusy());

    const HostListModel &list = rig.list;
    ASSERT_EQ(list.groupCount(), 1);
    EXPECT_EQ(list.group(0).caption, QStringLiteral("Device IP"));
    EXPECT_EQ(Column(list, QStringLiteral("Device IP")), Ips({1, 2, 5, 10, 200}));
    EXPECT_EQ(Column(list, QStringLiteral("Status")),
              (QStringList{QStringLiteral("Gateway"), {}, QStringLiteral("This PC"), {}, {}}));
    EXPECT_EQ(Column(list, QStringLiteral("TTL")), QStringList(5, QStringLiteral("128")));
    EXPECT_EQ(Column(list, QStringLiteral("Time")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("12"),
                           QStringLiteral("1")}));
    for (const HostRow &row : list.group(0).rows)
        EXPECT_EQ(row.size(), kHostRowCells);
    EXPECT_EQ(rig.lastResult.addresses(), Ips({1, 2, 5, 10, 200}));
    EXPECT_EQ(rig.window.changeIndicator, QStringLiteral("5"));
    EXPECT_EQ(rig.window.maximum, NetworkScan::HostCount);
    EXPECT_EQ(rig.window.progress.last(), NetworkScan::HostCount);
    EXPECT_EQ(rig.window.statuses.first(), QStringLiteral("Scanning..."));
    EXPECT_EQ(rig.window.statuses.last(), QStringLiteral("Scan Finished - 5 Devices Found"));

    // A network already in the History menu is not added again.
    rig.controller->scanNetwork();
    ASSERT_TRUE(rig.waitFinished(2));
    EXPECT_EQ(rig.window.history.size(), 2);
}

// Discovery usually finishes while the first scan after start-up runs: the mark must follow the
// gateway as it is when each sweep is applied, in both sweeps of a thorough scan.
TEST_F(NetworkScanTest, GatewayFoundDuringTheSweepIsMarked)
{
    for (const bool thorough : {false, true}) {
        SCOPED_TRACE(thorough ? "thorough" : "one sweep");
        net = std::make_shared<FakeNetwork>();
        net->aliveBySweep = {{Ip(1), Ip(9)}};
        net->held = {Ip(9)};
        Rig rig(net);
        rig.options.update([&](QrvnOptions &o) { o.thorough = thorough; });
        rig.controller->scanNetwork();
        ASSERT_TRUE(QTest::qWaitFor([&] { return net->probes == 254; }, 10000));
        rig.session.setGateway(Ip(1), QStringLiteral("00-11-22-33-44-55"));
        net->release(Ip(9));
        ASSERT_TRUE(rig.waitFinished());
        EXPECT_EQ(Column(rig.list, QStringLiteral("Status")), (QStringList{QStringLiteral("Gateway"), {}}));
    }
}

// .1 to .254 once per sweep, never .0 or .255, whatever the number of sweeps.
TEST_F(NetworkScanTest, EveryHostAddressProbedOncePerSweep)
{
    for (const int sweeps : {1, 2}) {
        net->calls.clear();
        NetworkScan scan(FakeProbe(net));
        QList<int> seenSweeps;
        QObject::connect(&scan, &NetworkScan::sweepFinished, &scan,
                         [&](const SweepResult &r) { seenSweeps.append(r.sweep); });
        ASSERT_TRUE(scan.start(CheckScanText(QStringLiteral("192.0.2.0")), sweeps));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !scan.isRunning(); }, 10000));
        QSet<QString> expected;
        for (int h = 1; h <= 254; ++h)
            expected.insert(Ip(h));
        EXPECT_EQ(QSet<QString>(net->calls.keyBegin(), net->calls.keyEnd()), expected);
        for (auto it = net->calls.cbegin(); it != net->calls.cend(); ++it)
            EXPECT_EQ(it.value(), sweeps) << it.key().toStdString();
        EXPECT_EQ(seenSweeps.size(), sweeps);
    }
}

TEST_F(NetworkScanTest, ThoroughScanShowsTheSecondSweep)
{
    net->aliveBySweep = {{Ip(1), Ip(2)}, {Ip(3)}};
    Rig rig(net);
    rig.options.update([](QrvnOptions &o) { o.thorough = true; });
    rig.controller->scanNetwork();
    ASSERT_TRUE(rig.waitFinished());
    EXPECT_EQ(Column(rig.list, QStringLiteral("Device IP")), Ips({3}));
    EXPECT_EQ(rig.window.statuses.filter(QStringLiteral("Scan Finished")),
              (QStringList{QStringLiteral("Scan Finished - 2 Devices Found"),
                           QStringLiteral("Scan Finished - 1 Devices Found")}));
    EXPECT_EQ(rig.lastResult.addresses(), Ips({3}));
    EXPECT_EQ(rig.finishedCount, 1);
    // The second sweep does not start the bar from nothing: positions only move on.
    EXPECT_EQ(rig.window.progress.last(), NetworkScan::HostCount);
    EXPECT_FALSE(rig.window.progress.contains(0));
}

// Rebuild when "Always Refresh List" is on, or no report was loaded, or "Do not remove results
// of a previous scan" is on and the box names another network than the start-up one;
// otherwise merge new hosts in at the top, in reverse address order, with only "Device IP".
TEST_F(NetworkScanTest, RebuildOrMerge)
{
    struct Case
    {
        bool alwaysRefresh, reportLoaded, keepPrevious, otherNetwork, rebuild;
    };
    const Case cases[] = {
        {true, true, false, false, true},  {false, false, false, false, true}, {false, true, true, true, true},
        {false, true, false, true, false}, {false, true, true, false, false},  {false, true, false, false, false},
        {true, false, true, true, true},
    };
    for (const Case &c : cases) {
        const QString where = QStringLiteral("always=%1 loaded=%2 keep=%3 other=%4")
                                  .arg(c.alwaysRefresh)
                                  .arg(c.reportLoaded)
                                  .arg(c.keepPrevious)
                                  .arg(c.otherNetwork);
        SCOPED_TRACE(where.toStdString());
        net = std::make_shared<FakeNetwork>();
        net->aliveBySweep = {{Ip(3), Ip(5), Ip(20)}};
        Rig rig(net);
        HostListModel &list = rig.list;
        FillList(list, Ips({5, 9}));
        list.setCell(0, 0, QStringLiteral("Time"), QStringLiteral("7"));
        list.setCell(0, 0, QStringLiteral("Status"), QStringLiteral("Gateway"));
        rig.options.update([&](QrvnOptions &o) {
            o.alwaysRefresh = c.alwaysRefresh;
            o.keepPrevious = c.keepPrevious;
        });
        rig.session.setReportLoaded(c.reportLoaded);
        const QString startup = c.otherNetwork ? QStringLiteral("198.51.100.0") : QStringLiteral("192.0.2.0");
        rig.session.setStartupNetwork(startup);
        EXPECT_EQ(ShouldRebuild(c.alwaysRefresh, c.reportLoaded, c.keepPrevious, startup, QStringLiteral("192.0.2.0")),
                  c.rebuild);
        rig.controller->scanNetwork();
        ASSERT_TRUE(rig.waitFinished());

        ASSERT_EQ(list.groupCount(), 1);
        if (c.rebuild) {
            EXPECT_EQ(Column(list, QStringLiteral("Device IP")), Ips({3, 5, 20}));
            EXPECT_EQ(Column(list, QStringLiteral("Time")), QStringList(3, QStringLiteral("1")));
            EXPECT_EQ(Column(list, QStringLiteral("Status")), QStringList(3, QString()));
        } else {
            EXPECT_EQ(Column(list, QStringLiteral("Device IP")), Ips({20, 3, 5, 9}));
            for (int i : {0, 1}) {
                HostRow expected(kHostRowCells, QString());
                expected[list.ColumnIndex(QStringLiteral("Device IP")) - 1] = list.group(0).rows[i].value(1);
                EXPECT_EQ(list.group(0).rows[i], expected);
            }
            EXPECT_EQ(list.cell(0, 2, QStringLiteral("Time")), QStringLiteral("7"));
            EXPECT_EQ(list.cell(0, 2, QStringLiteral("Status")), QStringLiteral("Gateway"));
            EXPECT_EQ(list.cell(0, 2, QStringLiteral("TTL")), QString());
        }
        for (const HostRow &row : list.group(0).rows)
            EXPECT_EQ(row.size(), kHostRowCells);
    }
}

TEST_F(NetworkScanTest, ChangeIndicator)
{
    struct Case
    {
        QStringList before;
        QStringList alive;
        QString indicator;
    };
    const Case cases[] = {
        {Ips({1, 2}), Ips({1, 2, 3, 4}), QStringLiteral("2")},
        {Ips({1, 2, 3, 4}), Ips({1}), QStringLiteral("-3")},
        {Ips({1, 2}), Ips({1, 3}), QStringLiteral("Change")},
        {Ips({2, 1}), Ips({1, 2}), QStringLiteral("Change")}, // same hosts, another order
        {Ips({1, 2}), Ips({1, 2}), QString()},                // unchanged: the indicator keeps its text
        {Ips({1, 2}), {}, QStringLiteral("-2")},
        {{}, {}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString(c.before.join(u' ') + QStringLiteral(" -> ") + c.alive.join(u' ')).toStdString());
        net = std::make_shared<FakeNetwork>();
        net->aliveBySweep = {QSet<QString>(c.alive.begin(), c.alive.end())};
        Rig rig(net);
        FillList(rig.list, c.before);
        rig.controller->scanNetwork();
        ASSERT_TRUE(rig.waitFinished());
        EXPECT_EQ(rig.window.indicatorSets, c.indicator.isEmpty() ? 0 : 1);
        EXPECT_EQ(rig.window.changeIndicator, c.indicator);
        EXPECT_EQ(rig.window.statuses.last(), ScanFinishedText(int(c.alive.size())));
    }
}

// The progress is the number of workers done without a gap from .1: a slow .1 holds it at 0
// however many others are done.
TEST_F(NetworkScanTest, ProgressCountsContiguousFinishedWorkers)
{
    net->held = {Ip(1), Ip(100)};
    NetworkScan scan(FakeProbe(net));
    QList<int> progress;
    bool finished = false;
    QObject::connect(&scan, &NetworkScan::progress, &scan, [&](int p) { progress.append(p); });
    QObject::connect(&scan, &NetworkScan::finished, &scan, [&] { finished = true; });
    ASSERT_TRUE(scan.start(CheckScanText(QStringLiteral("192.0.2.0"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return net->probes == 254; }, 10000));
    QTest::qWait(200);
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(scan.isRunning());

    net->release(Ip(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !progress.isEmpty() && progress.last() == 99; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(progress.last(), 99);
    EXPECT_FALSE(finished);

    net->release(Ip(100));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
    EXPECT_EQ(progress.last(), 254);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

// One long operation at a time: a second scan, or a scan while another operation holds the
// gate, is refused with a status text and changes nothing.
TEST_F(NetworkScanTest, ScanIsRefusedWhileALongOperationRuns)
{
    net->held = {Ip(1)};
    net->aliveBySweep = {{Ip(1)}};
    Rig rig(net);
    rig.controller->scanNetwork();
    EXPECT_TRUE(rig.controller->isRunning());

    rig.window.box = QStringLiteral("198.51.100.1");
    rig.controller->scanNetwork();
    EXPECT_EQ(rig.window.statuses.last(), QStringLiteral("A scan is running: wait until it has finished"));
    EXPECT_EQ(rig.window.box, QStringLiteral("198.51.100.1"));
    EXPECT_EQ(rig.window.history, QStringList{QStringLiteral("192.0.2.0")});

    net->release(Ip(1));
    ASSERT_TRUE(rig.waitFinished());
    EXPECT_EQ(net->probes, 254);
    EXPECT_EQ(Column(rig.list, QStringLiteral("Device IP")), Ips({1}));

    ASSERT_TRUE(rig.gate.tryBegin(QStringLiteral("The port scan")));
    rig.controller->scanNetwork();
    EXPECT_EQ(rig.window.statuses.last(), QStringLiteral("The port scan is running: wait until it has finished"));
    EXPECT_FALSE(rig.controller->isRunning());
    EXPECT_EQ(net->probes, 254);
}

// Input that names no network, and a user without ICMP rights, change nothing at all.
TEST_F(NetworkScanTest, RefusedStartChangesNothing)
{
    struct Case
    {
        QString box;
        QString notice; // "title|text" through Notify; else the error
        QString error;
        IcmpPermission permission = {true, IcmpSocketKind::Datagram, {}};
    };
    const QString invalid = QStringLiteral("Invalid User Input|");
    const QString emptyPart = QStringLiteral("'' is not a valid integer value");
    const QString example = QStringLiteral("Enter a network such as 192.168.1.0");
    const Case cases[] = {
        // A text without "." shows every form a scan takes.
        {QString(), invalid + ScanTextExamples(), {}},
        {QStringLiteral("192168"), invalid + QStringLiteral("'192168' is not a network. ") + ScanTextExamples(), {}},
        {QStringLiteral("192.168"), {}, emptyPart},
        {QStringLiteral("a.b.c.d"), {}, QStringLiteral("'a' is not a valid integer value")},
        {QStringLiteral("192..1.7"), {}, emptyPart},
        // The error quotes what was typed.
        {QStringLiteral("1.2.3.4.5"), {}, QStringLiteral("'1.2.3.4.5' is not a valid IPv4 address")},
        {QStringLiteral("192.168.300.1"),
         invalid + QStringLiteral("'300' is not a number from 0 to 255. ") + example,
         {}},
        {QStringLiteral("192.0.2.1"),
         {},
         QStringLiteral("ICMP is not permitted: fix it"),
         {false, IcmpSocketKind::Auto, QStringLiteral("ICMP is not permitted: fix it")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        net = std::make_shared<FakeNetwork>();
        net->aliveBySweep = {{Ip(1)}};
        Rig rig(net, c.permission);
        FillList(rig.list, Ips({7, 8}));
        const auto before = rig.list.group(0).rows;
        rig.window.box = c.box;
        QString thrown;
        try {
            rig.controller->scanNetwork();
        } catch (const QrvnError &e) {
            thrown = e.message();
        }
        EXPECT_EQ(thrown, c.error);
        EXPECT_EQ(rig.window.notices, c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        EXPECT_EQ(rig.window.box, c.box);
        EXPECT_TRUE(rig.window.history.isEmpty());
        EXPECT_FALSE(rig.controller->isRunning());
        EXPECT_FALSE(rig.gate.isBusy());
        QTest::qWait(100);
        EXPECT_EQ(net->probes, 0);
        EXPECT_TRUE(rig.window.statuses.isEmpty());
        ASSERT_EQ(rig.list.groupCount(), 1);
        EXPECT_EQ(rig.list.group(0).rows, before);
    }
}

TEST(NetworkScanText, NormalisesToTheNetwork)
{
    const QPair<const char *, const char *> cases[] = {
        {"192.168.1.77", "192.168.1.0"}, {"192.168.1.0", "192.168.1.0"}, {"192.168.1.x", "192.168.1.0"},
        {" 10.1.2.3 ", "10.1.2.0"},      {"10.01.2.3", "10.1.2.0"},      {"192.168.1.", "192.168.1.0"},
    };
    for (const auto &[text, network] : cases) {
        const NetworkCheck r = CheckNetworkText(QString::fromLatin1(text));
        EXPECT_TRUE(r.ok) << text << ": " << r.message.toStdString();
        EXPECT_EQ(r.network, QString::fromLatin1(network)) << text;
    }
    EXPECT_EQ(CheckNetworkText(QStringLiteral("198.51.100.7")).base, 0xC6336400u);
}

// Timer1 follows "Scan Every 1 Minute"; a tick is skipped while a long operation runs or a
// dialog waits for the user, and a failing tick shows its error instead of throwing.
TEST_F(NetworkScanTest, TimerTicks)
{
    net->aliveBySweep = {{Ip(1)}};
    Rig rig(net);
    QTimer *timer = rig.controller->timer();
    EXPECT_EQ(timer->objectName(), QStringLiteral("Timer1"));
    EXPECT_EQ(timer->interval(), 60000);
    EXPECT_FALSE(timer->isActive());
    rig.options.update([](QrvnOptions &o) { o.scanEveryMinute = true; });
    EXPECT_TRUE(timer->isActive());

    rig.window.waitingForUser = true;
    rig.controller->timerTick();
    EXPECT_FALSE(rig.controller->isRunning());
    rig.window.waitingForUser = false;
    ASSERT_TRUE(rig.gate.tryBegin(QStringLiteral("The port scan")));
    rig.controller->timerTick();
    EXPECT_FALSE(rig.controller->isRunning());
    EXPECT_TRUE(rig.window.statuses.isEmpty());
    rig.gate.end(QStringLiteral("The port scan"));

    rig.controller->timerTick();
    EXPECT_TRUE(rig.controller->isRunning());
    ASSERT_TRUE(rig.waitFinished());

    rig.window.box = QStringLiteral("1.2.3.4.5");
    rig.controller->timerTick();
    EXPECT_EQ(rig.window.errors, QStringList{QStringLiteral("'1.2.3.4.5' is not a valid IPv4 address")});

    rig.options.update([](QrvnOptions &o) { o.scanEveryMinute = false; });
    EXPECT_FALSE(timer->isActive());
}

// A merge into a list that has lost its group makes one instead of failing.
TEST_F(NetworkScanTest, MergeIntoEmptiedListAddsTheGroup)
{
    net->aliveBySweep = {{Ip(4)}};
    Rig rig(net);
    rig.session.setReportLoaded(true);
    rig.controller->scanNetwork();
    ASSERT_TRUE(rig.waitFinished());
    EXPECT_TRUE(rig.window.errors.isEmpty());
    ASSERT_EQ(rig.list.groupCount(), 1);
    EXPECT_EQ(Column(rig.list, QStringLiteral("Device IP")), Ips({4}));
}

// "List hosts that ignore ping" adds the neighbours that answered ARP but not the echo, after
// the last sweep; off, the list and the status text are exactly the sweep's.
TEST_F(NetworkScanTest, HostsThatIgnorePingAreListedOnlyWhenAsked)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "on" : "off");
        net = std::make_shared<FakeNetwork>();
        net->aliveBySweep = {{Ip(1), Ip(20)}};
        Rig rig(net);
        rig.neighbours = {{Ip(9), QStringLiteral("00-11-22-33-44-09"), 1, 0x02}};
        rig.options.update([&](QrvnOptions &o) { o.listArpOnlyHosts = on; });
        rig.controller->scanNetwork();
        ASSERT_TRUE(rig.waitFinished());
        if (on) {
            EXPECT_EQ(Column(rig.list, QStringLiteral("Device IP")), Ips({1, 9, 20}));
            EXPECT_EQ(Column(rig.list, QStringLiteral("Time"))[1], QStringLiteral("ARP only"));
            EXPECT_EQ(rig.window.statuses.last(),
                      QStringLiteral("Scan Finished - 2 Devices Found, 1 more by ARP only"));
            EXPECT_EQ(rig.lastResult.arpOnly, Ips({9}));
        } else {
            EXPECT_EQ(Column(rig.list, QStringLiteral("Device IP")), Ips({1, 20}));
            EXPECT_EQ(rig.window.statuses.last(), QStringLiteral("Scan Finished - 2 Devices Found"));
            EXPECT_TRUE(rig.lastResult.arpOnly.isEmpty());
        }
    }
}

// A neighbour entry the kernel only remembers (STALE) or is checking again (DELAY, PROBE) is no
// evidence that the host is there: the step after the sweep waits for the kernel's own verdict,
// and the scan hands over its result, with the change indicator, only when that has come.
TEST_F(NetworkScanTest, HostsThatIgnorePingAreDecidedByTheKernelsReprobe)
{
    constexpr quint16 Reachable = 0x02, Stale = 0x04, Delay = 0x08, Probe = 0x10;
    const QString mac = QStringLiteral("00-11-22-33-44-09");
    const QString newMac = QStringLiteral("00-11-22-33-44-99");
    auto table = [&](std::optional<quint16> state, const QString &m = QString(), const QString &error = QString()) {
        NeighbourDump d;
        // The kernel's answer to its own probe is confirmed a moment ago; the rest long before.
        if (state)
            d.entries = {{Ip(9), m.isEmpty() ? mac : m, 1, *state, *state == Reachable ? 0 : 8000}};
        d.error = error;
        return d;
    };
    NeighbourDump reachableBefore;
    reachableBefore.entries.append(NeighbourEntry{Ip(9), mac, 1, Reachable, 8000});
    const struct
    {
        const char *name;
        QList<NeighbourDump> reads; // after the sweep, one a poll; the last one stays
        bool listed;
        QString listedMac;
    } cases[] = {
        // The host whose link went down: confirmed 5 s ago, then the kernel's probes fail.
        {"stale, then failed", {table(Stale), table(Delay), table(Probe), table(std::nullopt)}, false, {}},
        {"delay, then reachable", {table(Delay), table(Probe), table(Reachable)}, true, mac},
        {"another card answered the probe", {table(Delay), table(Reachable, newMac)}, true, newMac},
        // A table that could not be read whole says nothing of a missing entry.
        {"unreadable table, then reachable",
         {table(Delay), table(std::nullopt, {}, QStringLiteral("lost")), table(Reachable)},
         true,
         mac},
        {"never decided by the limit", {table(Delay)}, false, {}},
        // Still REACHABLE from before the scan: the kernel probes it only later.
        {"reachable from before, then failed", {reachableBefore, table(Delay), table(std::nullopt)}, false, {}},
        {"reachable from before, undecided", {reachableBefore}, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        net = std::make_shared<FakeNetwork>();
        net->aliveBySweep = {{Ip(1), Ip(20)}};
        Rig rig(net);
        rig.options.update([](QrvnOptions &o) { o.listArpOnlyHosts = true; });
        // The first scan finds host 9 by ARP while it is there.
        rig.neighbours = {{Ip(9), mac, 1, Reachable, 0}};
        rig.controller->scanNetwork();
        ASSERT_TRUE(rig.waitFinished(1));
        ASSERT_EQ(Column(rig.list, QStringLiteral("Device IP")), Ips({1, 9, 20}));

        rig.laterTables = c.reads;
        rig.neighbours = c.reads.last().entries;
        QStringList listAtHandOver;
        QString indicatorAtHandOver;
        QObject::connect(rig.controller.get(), &ScanController::scanFinished, rig.controller.get(), [&] {
            listAtHandOver = Column(rig.list, QStringLiteral("Device IP"));
            indicatorAtHandOver = rig.window.changeIndicator;
        });
        const int readsBefore = rig.tableReads;
        QElapsedTimer took;
        took.start();
        rig.controller->scanNetwork();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.tableReads > readsBefore; }, 10000));
        // The sweep's answers are listed and the sweep is over; the step holds the scan open.
        EXPECT_TRUE(rig.controller->isRunning());
        EXPECT_TRUE(rig.gate.isBusy());
        EXPECT_EQ(rig.finishedCount, 1);
        EXPECT_EQ(rig.window.statuses.last(),
                  QStringLiteral("Scan Finished - 2 Devices Found, checking 1 more by ARP..."));
        ASSERT_TRUE(rig.waitFinished(2));
        EXPECT_FALSE(rig.controller->isRunning());
        EXPECT_FALSE(rig.gate.isBusy());
        EXPECT_TRUE(rig.window.errors.isEmpty());

        const QStringList expected = c.listed ? Ips({1, 9, 20}) : Ips({1, 20});
        EXPECT_EQ(Column(rig.list, QStringLiteral("Device IP")), expected);
        EXPECT_EQ(listAtHandOver, expected);
        EXPECT_EQ(rig.lastResult.arpOnly, c.listed ? Ips({9}) : QStringList());
        EXPECT_EQ(rig.window.statuses.last(),
                  QStringLiteral("Scan Finished - 2 Devices Found, %1 more by ARP only").arg(c.listed ? 1 : 0));
        const QList<HostChange> changes = CompareHosts(rig.controller->hostsBeforeLastScan(), SnapshotOf(rig.list));
        if (c.listed) {
            EXPECT_EQ(Column(rig.list, QStringLiteral("MAC"))[1], c.listedMac);
            EXPECT_EQ(Column(rig.list, QStringLiteral("Time"))[1], QStringLiteral("ARP only"));
        } else {
            // "What changed" names the host as gone, and the indicator counts it.
            ASSERT_EQ(changes.size(), 1);
            EXPECT_EQ(changes[0].kind, HostChange::Gone);
            EXPECT_EQ(changes[0].before.address, Ip(9));
            EXPECT_EQ(indicatorAtHandOver, QStringLiteral("-1"));
        }
        // Bounded: the kernel's verdict is awaited for at most the limit (1 s here).
        EXPECT_LT(took.elapsed(), 5000);
    }
}

// Hosts the table confirms at once need no wait: the scan hands over as soon as the sweep ends.
TEST_F(NetworkScanTest, ConfirmedNeighboursAreListedWithoutWaiting)
{
    net->aliveBySweep = {{Ip(1)}};
    Rig rig(net, Allowed, 60000);
    rig.options.update([](QrvnOptions &o) { o.listArpOnlyHosts = true; });
    rig.neighbours = {{Ip(9), QStringLiteral("00-11-22-33-44-09"), 1, 0x02, 0},
                      {Ip(30), QStringLiteral("00-11-22-33-44-1E"), 1, 0x80, 600000}};
    rig.controller->scanNetwork();
    ASSERT_TRUE(rig.waitFinished(1, 5000));
    EXPECT_EQ(rig.tableReads, 1);
    EXPECT_EQ(Column(rig.list, QStringLiteral("Device IP")), Ips({1, 9, 30}));
    EXPECT_EQ(rig.window.statuses.last(), QStringLiteral("Scan Finished - 1 Devices Found, 2 more by ARP only"));
}

// A step whose result cannot be written into the list ends the work there: its error shows
// once, the gate is free, and no step after it starts (not on the hosts of an earlier scan).
TEST_F(NetworkScanTest, AFailingStepEndsTheWorkAfterIt)
{
    enum class Breaks { Sweep, MacResult, PortResult };
    const QString noDeviceIp = QStringLiteral("The host list has no \"Device IP\" column");
    struct Case
    {
        const char *name;
        bool thorough;
        Breaks breaks;
        int breakAtSweep;
        int sweepsProbed;
        QString error;
        QStringList stepsStarted; // the columns the MAC and port steps show as they start
    };
    const QString mac = QStringLiteral("MAC");
    const QString ports = QStringLiteral("Ports");
    const Case cases[] = {
        {"the sweep of a one-sweep scan", false, Breaks::Sweep, 1, 1, noDeviceIp, {}},
        {"the first sweep of a thorough scan", true, Breaks::Sweep, 1, 1, noDeviceIp, {}},
        {"the second sweep of a thorough scan", true, Breaks::Sweep, 2, 2, noDeviceIp, {}},
        {"the MAC result", false, Breaks::MacResult, 0, 1, QStringLiteral("List index out of bounds (8)"), {mac}},
        {"the port result",
         false,
         Breaks::PortResult,
         0,
         1,
         QStringLiteral("List index out of bounds (7)"),
         {mac, ports}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto lan = std::make_shared<FakeNetwork>();
        lan->aliveBySweep = {{Ip(1), Ip(2)}};
        ChainRig rig(lan);
        // A loaded report of this network: each sweep merges into it.
        FillList(rig.list, Ips({1, 2}));
        rig.session.setReportLoaded(true);
        rig.options.update([&](QrvnOptions &o) { o.thorough = c.thorough; });
        rig.window.breakAtSweep = c.breakAtSweep;
        rig.macHeld = c.breaks == Breaks::MacResult;
        rig.lan.held = c.breaks == Breaks::PortResult;

        rig.scan->scanNetwork();
        if (c.breaks == Breaks::MacResult) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return rig.macLookups == 1; }, 10000));
            rig.shortenRows();
            rig.macHeld = false;
        } else if (c.breaks == Breaks::PortResult) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return rig.ports->isRunning(); }, 10000));
            rig.shortenRows();
            rig.lan.held = false;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.window.errors.isEmpty(); }, 10000));
        // Whatever would wrongly follow is queued or starts at once: give it the time to show.
        QTest::qWait(200);

        EXPECT_EQ(rig.window.errors, QStringList{c.error});
        EXPECT_FALSE(rig.gate.isBusy());
        EXPECT_EQ(rig.window.shown, c.stepsStarted);
        EXPECT_EQ(rig.scansFinished, c.breaks == Breaks::Sweep ? 0 : 1);
        EXPECT_EQ(rig.macLookups, c.breaks == Breaks::Sweep ? 0 : 1);
        EXPECT_FALSE(rig.ports->isStepPending());
        EXPECT_FALSE(rig.ports->isRunning());
        EXPECT_EQ(rig.portScansFinished, 0);
        EXPECT_EQ(lan->probes, c.sweepsProbed * NetworkScan::HostCount);
    }
}

// A range beyond one /24 is swept whole as typed; its rows are listed while it still runs, and the
// sweep's end leaves them as a /24's end would.
TEST_F(NetworkScanTest, ARangeIsSweptWholeAndItsRowsArriveWhileItRuns)
{
    const QString far = QStringLiteral("192.0.3.9");
    net->aliveBySweep = {{Ip(1), far}};
    net->held = {far};
    Rig rig(net);
    rig.session.setGateway(Ip(1), QStringLiteral("00-11-22-33-44-55"));
    rig.window.box = QStringLiteral("192.0.3.77/23");
    rig.controller->scanNetwork();
    EXPECT_EQ(rig.window.box, QStringLiteral("192.0.2.0/23"));
    EXPECT_EQ(rig.window.history, QStringList{QStringLiteral("192.0.2.0/23")});
    EXPECT_EQ(rig.window.maximum, 510);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Column(rig.list, QStringLiteral("Device IP")) == Ips({1}); }, 10000));
    EXPECT_TRUE(rig.controller->isRunning());
    EXPECT_EQ(Column(rig.list, QStringLiteral("Time")), QStringList{QStringLiteral("1")});
    net->release(far);
    ASSERT_TRUE(rig.waitFinished());

    EXPECT_EQ(Column(rig.list, QStringLiteral("Device IP")), (QStringList{Ip(1), far}));
    EXPECT_EQ(Column(rig.list, QStringLiteral("Status")), (QStringList{QStringLiteral("Gateway"), {}}));
    EXPECT_EQ(rig.window.progress.last(), 510);
    EXPECT_EQ(rig.window.statuses.last(), QStringLiteral("Scan Finished - 2 Devices Found"));
    EXPECT_EQ(rig.lastResult.network, QStringLiteral("192.0.2.0/23"));
    EXPECT_FALSE(rig.lastResult.singleNetwork);
    EXPECT_EQ(net->calls.size(), 510);
    EXPECT_FALSE(net->calls.contains(QStringLiteral("192.0.2.0")));
    EXPECT_FALSE(net->calls.contains(QStringLiteral("192.0.3.255")));
}

// Stop ends the scan at once: the hosts found so far stay listed, the gate is free, a thorough
// scan has no second sweep, and the step after the sweep does not run.
TEST_F(NetworkScanTest, StopKeepsTheHostsFoundAndFreesTheGate)
{
    for (const bool thorough : {false, true}) {
        SCOPED_TRACE(thorough ? "thorough" : "one sweep");
        net = std::make_shared<FakeNetwork>();
        net->aliveBySweep = {{Ip(1), Ip(9)}};
        net->held = {Ip(50)}; // the sweep cannot end by itself
        Rig rig(net);
        rig.options.update([&](QrvnOptions &o) {
            o.thorough = thorough;
            o.listArpOnlyHosts = true;
        });
        rig.neighbours = {{Ip(30), QStringLiteral("00-11-22-33-44-1E"), 1, 0x02, 0}};
        QList<bool> running;
        QObject::connect(rig.controller.get(), &ScanController::runningChanged, rig.controller.get(),
                         [&](bool r) { running.append(r); });
        EXPECT_FALSE(rig.controller->stop());
        rig.controller->scanNetwork();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Column(rig.list, QStringLiteral("Device IP")).size() == 2; }, 10000));

        EXPECT_TRUE(rig.controller->stop());
        EXPECT_FALSE(rig.controller->isRunning());
        EXPECT_FALSE(rig.gate.isBusy());
        EXPECT_EQ(rig.finishedCount, 1);
        EXPECT_TRUE(rig.lastResult.stopped);
        EXPECT_EQ(rig.lastResult.addresses(), Ips({1, 9}));
        EXPECT_EQ(Column(rig.list, QStringLiteral("Device IP")), Ips({1, 9}));
        EXPECT_EQ(rig.window.statuses.last(), QStringLiteral("Scan Stopped - 2 Devices Found"));
        EXPECT_EQ(running, (QList<bool>{true, false}));
        net->release(Ip(50));
        QTest::qWait(100);
        EXPECT_EQ(rig.tableReads, 0);
        EXPECT_EQ(rig.finishedCount, 1);
        EXPECT_EQ(net->calls.value(Ip(1)), 1);
        EXPECT_TRUE(rig.window.errors.isEmpty());
    }
}

// The sweep's options come from the settings file, which may be edited by hand: each is kept to
// what the options window allows; the time-out and the first burst stay a /24's.
TEST(SweepOptionsOf, KeepsEachValueToWhatTheWindowAllows)
{
    const struct
    {
        int rate, floorMs, factor;
        int wantRate, wantFloorMs, wantFactor;
    } cases[] = {
        {10000, 500, 4, 10000, 500, 4},             // the defaults
        {0, -5, 0, 10, 0, 1},                       // below every minimum
        {1000000000, 99999, 500, 100000, 2000, 20}, // above every maximum; the floor stops at the time-out
        {2500, 800, 6, 2500, 800, 6},
    };
    for (const auto &c : cases) {
        QrvnOptions o;
        o.sweepRate = c.rate;
        o.adaptiveWait = true;
        o.adaptiveWaitFloorMs = c.floorMs;
        o.adaptiveWaitFactor = c.factor;
        const SweepOptions sweep = SweepOptionsOf(o);
        EXPECT_EQ(sweep.rate, c.wantRate) << c.rate;
        EXPECT_EQ(sweep.adaptiveFloorMs, c.wantFloorMs) << c.floorMs;
        EXPECT_EQ(sweep.adaptiveFactor, c.wantFactor) << c.factor;
        EXPECT_TRUE(sweep.adaptiveWait);
        EXPECT_EQ(sweep.timeoutMs, 2000);
        EXPECT_EQ(sweep.burst, 256);
    }
    EXPECT_FALSE(SweepOptionsOf(QrvnOptions{}).adaptiveWait);
}

// The gateway mark wins over "This PC" when both name one row.
TEST(ScanOps, GatewayMarkIsWrittenLast)
{
    HostListModel list;
    RebuildFromSweep(list, {{Ip(1), QStringLiteral("1"), QStringLiteral("128")}}, HostMarks{Ip(1), Ip(1)});
    EXPECT_EQ(Column(list, QStringLiteral("Status")), QStringList{QStringLiteral("Gateway")});
}

// A list without a "Device IP" column cannot take a merge: the error leaves it as it was.
TEST(ScanOps, MergeWithoutAddressColumnChangesNothing)
{
    HostListModel list;
    list.setColumns({{QStringLiteral("Default")}, {QStringLiteral("Status")}});
    list.addGroup(QStringLiteral("Device IP"));
    list.appendCells(0, list.appendRow(0), {QStringLiteral("x")});
    EXPECT_THROW(MergeFromSweep(list, {{Ip(1), {}, {}}}), QrvnError);
    EXPECT_EQ(list.groupRowCount(0), 1);
    EXPECT_EQ(list.row(0, 0), QStringList{QStringLiteral("x")});
}

} // namespace
