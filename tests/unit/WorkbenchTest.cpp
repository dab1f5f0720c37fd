// The workbench over fake engines: what follows a scan, in which order and under which switches,
// and views that come and go. No packet is sent.
#include "app/Workbench.h"

#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/StatusSink.h"
#include "history/HistoryController.h"
#include "history/HistoryDatabase.h"
#include "hostlist/HostList.h"
#include "mac/MacController.h"
#include "names/NameController.h"
#include "ports/PortScanController.h"
#include "scan/NetworkScan.h"
#include "scan/ScanController.h"
#include "settings/Options.h"

#include "FakePorts.h"
#include "QtTestApp.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

using namespace app;
using namespace history;
using namespace hostlist;
using namespace names;
using namespace scan;
using namespace settings;

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

const QString Host = s("192.0.2.1");

// A front end that records what reaches it.
struct FakeFrontEnd : StatusSink, ScanView, MacView, PortScanView, HistoryView
{
    QStringList statuses;
    QStringList columns;
    QStringList errors;
    QStringList historyErrors;
    void setStatusText(const QString &text) override { statuses.append(text); }
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void setTaskbarProgress(int, int) override {}
    QString networkText() const override { return s("192.0.2.0"); }
    void setNetworkText(const QString &) override {}
    QStringList historyEntries() const override { return {}; }
    void addHistoryEntry(const QString &) override {}
    void setChangeIndicator(const QString &) override {}
    void setGatewayHint(const QString &, const QString &) override {}
    void notify(const QString &, const QString &) override {}
    void showError(const QString &message) override { errors.append(message); }
    bool isWaitingForUser() const override { return false; }
    void showColumn(const QString &caption) override { columns.append(caption); }
    void showPortsColumn() override { columns.append(s("Ports")); }
    void showHistoryError(const QString &message) override { historyErrors.append(message); }

    Workbench::Views views() { return Workbench::Views{this, this, this, this, nullptr, {}, this}; }
};

// The engines of one host that has a MAC, port 22 open, a name and a name of its own (a printer's
// mDNS name). The steps are recorded as they start, on the user-interface thread: "names" when
// the first name is asked for, and the long-operation gate's holder each time it is taken. The
// device's answer is held back until `answer` is set.
struct Rig
{
    // `history`: the run keeps a history in the rig's directory.
    explicit Rig(bool history = false)
    {
        EnsureQtApp();
        ports.setOpen(Host, {22});
        Engines engines;
        engines.scan.reverseLookup = [this](const QString &, QObject *context,
                                            const std::function<void(const QString &)> &done) {
            steps.append(s("names"));
            QMetaObject::invokeMethod(
                context, [done] { done(s("host.example")); }, Qt::QueuedConnection);
            return ++lookups;
        };
        engines.scan.reverseAbort = [](int) {};
        engines.mac.resolve = [](const QStringList &addresses) {
            QHash<QString, QString> out;
            for (const QString &a : addresses)
                out.insert(a, s("C8-0E-14-4C-A1-01"));
            return out;
        };
        engines.ports.connect = ports.runner();
        engines.names.query = [this](const NameQueryRequest &request, const std::atomic<bool> &stop) {
            ++asked;
            for (int n = 0; n < 2000 && !answer.load() && !stop.load(); ++n)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            NameQueryResult result;
            for (const QString &address : request.addresses) {
                HostNames host;
                host.address = address;
                host.names = {FoundName{s("printer.local"), NameSource::Mdns}};
                host.services = {s("_ipp._tcp")};
                result.hosts << host;
            }
            return result;
        };
        if (history)
            engines.history.defaultDatabase = databasePath();
        bench = std::make_unique<Workbench>(engines, dir.path() + u'/');
        bench->attach(front.views());
        QObject::connect(&bench->gate(), &LongOperationGate::busyChanged, bench.get(), [this](bool busy) {
            if (busy)
                steps.append(bench->gate().current());
        });
        HostListModel &list = bench->hostList();
        list.setColumns(StandardColumns());
        const int g = list.addGroup(s("Device IP"));
        const int i = list.appendRow(g);
        list.appendCells(g, i, QStringList(kHostRowCells, QString()));
        list.setCell(g, i, s("Device IP"), Host);
    }

    void setSwitches(bool names, bool mac, bool portScan, bool deviceNames = false)
    {
        bench->options().update([&](QrvnOptions &o) {
            o.askDeviceNames = deviceNames;
            o.reverseDns = names;
            o.resolveMacAddresses = mac;
            o.portScan = portScan;
        });
    }

    // The scan's end as ScanController announces it, for a sweep in which `Host` answered.
    void endScan(bool stopped = false)
    {
        SweepResult last;
        last.network = s("192.0.2.0");
        last.stopped = stopped;
        SweepAnswer answer;
        answer.address = 0xC0000201u; // 192.0.2.1
        last.answers.push_back(answer);
        Q_EMIT bench->scan().scanFinished(last);
    }

    bool waitSettled()
    {
        return QTest::qWaitFor([&] { return !bench->isFollowingScan() && !bench->gate().isBusy(); }, 10000);
    }

    QString cell(const char *caption) const { return bench->hostList().cell(0, 0, s(caption)); }
    QString databasePath() const { return dir.path() + s("/QRVNHistory.sqlite"); }

    // The devices the history holds for the rig's network, read on this thread.
    QVector<DeviceSummary> recordedDevices() const
    {
        HistoryDatabase database(ParseDatabaseLocation(databasePath()).location);
        InventoryRequest request;
        request.network = s("192.0.2.0");
        const InventoryResult inventory = database.inventory(request);
        EXPECT_TRUE(inventory.ok) << inventory.error.toStdString();
        return inventory.devices;
    }

    QTemporaryDir dir;
    FakePorts ports;
    FakeFrontEnd front;
    int lookups = 0;
    std::atomic<int> asked{0};
    std::atomic<bool> answer{false};
    QStringList steps;
    std::unique_ptr<Workbench> bench;
};

} // namespace

// After a scan: names are asked for first and come in meanwhile; the MAC step takes the gate at
// once; the port step waits for it, so it runs after the MAC step. Each switch leaves its step out.
// The devices are asked for their names beside all of it: nothing waits for their answers, and
// the scan is still being followed until they are in. A reverse name wins over a device's.
TEST(Workbench, WhatFollowsAScanRunsInOrderAndEachSwitchLeavesItsStepOut)
{
    const QString Names = s("names");
    const QString Mac = QString::fromLatin1(MacController::OperationName);
    const QString Ports = s("The port scan");
    const struct
    {
        const char *what;
        bool names, mac, ports, devices;
        QStringList steps;
    } cases[] = {
        {"all on", true, true, true, true, {Names, Mac, Ports}},
        {"device names off", true, true, true, false, {Names, Mac, Ports}},
        {"names off", false, true, true, true, {Mac, Ports}},
        {"MAC off", true, false, true, true, {Names, Ports}},
        {"ports off", true, true, false, true, {Names, Mac}},
        {"only ports", false, false, true, false, {Ports}},
        {"only device names", false, false, false, true, {}},
        {"all off", false, false, false, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.setSwitches(c.names, c.mac, c.ports, c.devices);
        rig.endScan();
        // The MAC step holds the gate before anything queued can run.
        EXPECT_EQ(rig.bench->gate().isBusy(), c.mac);
        // Everything else ends while the devices' answers are still held back.
        const auto othersDone = [&rig] {
            return !rig.bench->gate().isBusy() && !rig.bench->mac().isRunning() &&
                   !rig.bench->ports().isStepPending() && !rig.bench->ports().isRunning() &&
                   !rig.bench->scan().isResolvingNames();
        };
        ASSERT_TRUE(QTest::qWaitFor(othersDone, 10000));
        // Held-back names keep the scan followed; without them the chain's end (and its record)
        // comes at the next look.
        if (c.devices)
            EXPECT_TRUE(rig.bench->isFollowingScan());
        else
            EXPECT_TRUE(QTest::qWaitFor([&rig] { return !rig.bench->isFollowingScan(); }, 2000));
        EXPECT_EQ(rig.cell("Ports"), c.ports ? s("22") : QString());
        rig.answer = true;
        ASSERT_TRUE(rig.waitSettled());
        EXPECT_EQ(rig.asked.load(), c.devices ? 1 : 0);
        EXPECT_EQ(rig.steps, c.steps);
        EXPECT_EQ(rig.cell("DNS"), c.names ? s("host.example") : c.devices ? s("printer.local") : QString());
        EXPECT_EQ(rig.cell("MAC"), c.mac ? s("C8-0E-14-4C-A1-01") : QString());
        EXPECT_EQ(rig.cell("Ports"), c.ports ? s("22") : QString());
        EXPECT_EQ(rig.bench->hostList().shownSuggestion(0, 0).has_value(), c.devices);
        EXPECT_EQ(rig.cell("Device Type"), QString());
        EXPECT_TRUE(rig.front.errors.isEmpty());
    }
}

// A scan the user stopped keeps its rows and their names, but no step that takes the gate follows.
TEST(Workbench, AStoppedScanHasNoMacOrPortStep)
{
    Rig rig;
    rig.setSwitches(true, true, true);
    rig.endScan(true);
    EXPECT_FALSE(rig.bench->gate().isBusy());
    ASSERT_TRUE(rig.waitSettled());
    QTest::qWait(50);
    EXPECT_EQ(rig.steps, QStringList{s("names")});
    EXPECT_EQ(rig.cell("DNS"), s("host.example"));
    EXPECT_EQ(rig.cell("MAC"), QString());
    EXPECT_EQ(rig.ports.connects.load(), 0);
}

// A scan that left no row has nothing to follow it, whatever the switches say.
TEST(Workbench, AScanThatLeftNoRowHasNoStepsAfterIt)
{
    Rig rig;
    rig.bench->hostList().clear();
    rig.bench->hostList().addGroup(s("Device IP"));
    rig.setSwitches(true, true, true, true);
    Q_EMIT rig.bench->scan().scanFinished(SweepResult());
    ASSERT_TRUE(rig.waitSettled());
    QTest::qWait(50);
    EXPECT_TRUE(rig.steps.isEmpty());
    EXPECT_EQ(rig.asked.load(), 0);
    EXPECT_EQ(rig.ports.connects.load(), 0);
    EXPECT_TRUE(rig.front.errors.isEmpty());
}

// The controllers exist before any view: a command run before the front end attached its views,
// or after it detached them, reaches no view and changes what it would have changed anyway.
TEST(Workbench, ViewsMayComeAndGoAtAnyTime)
{
    Rig rig;
    rig.bench->detach();
    rig.bench->hostList().clear();
    EXPECT_THROW(rig.bench->mac().retrieveMacAddresses(), QrvnError);
    EXPECT_TRUE(rig.front.columns.isEmpty());

    rig.bench->attach(rig.front.views());
    EXPECT_THROW(rig.bench->mac().retrieveMacAddresses(), QrvnError);
    EXPECT_EQ(rig.front.columns, QStringList{s("MAC")});
    EXPECT_THROW(rig.bench->ports().ManagementPortScannerClick(), QrvnError);
    EXPECT_EQ(rig.front.columns, (QStringList{s("MAC"), s("Ports")}));

    // A refused command's status text reaches the view that is attached now, and no other.
    ASSERT_TRUE(rig.bench->gate().tryBegin(s("A test")));
    rig.bench->mac().retrieveMacAddresses();
    EXPECT_EQ(rig.front.statuses, QStringList{LongOperationGate::BusyMessage(s("A test"))});
    FakeFrontEnd other;
    rig.bench->attach(other.views());
    rig.bench->mac().retrieveMacAddresses();
    EXPECT_EQ(rig.front.statuses.size(), 1);
    EXPECT_EQ(other.statuses, QStringList{LongOperationGate::BusyMessage(s("A test"))});
    rig.bench->gate().end(s("A test"));
}

// The history records a scan once the steps after it have written their cells: the name, the MAC
// and the ports are in the record, whichever steps ran; until then the workbench counts as still
// following the scan (the command line waits for it). "Record every scan" off records nothing.
TEST(Workbench, AScanIsRecordedOnceItsStepsHaveWrittenTheirCells)
{
    const struct
    {
        const char *what;
        bool names, mac, ports, record;
    } cases[] = {
        {"all on", true, true, true, true},        {"only names", true, false, false, true},
        {"only ports", false, false, true, true},  {"no step", false, false, false, true},
        {"not recorded", true, true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(true);
        rig.setSwitches(c.names, c.mac, c.ports);
        rig.bench->options().update([&](QrvnOptions &o) { o.recordScans = c.record; });
        rig.endScan();
        EXPECT_TRUE(rig.bench->isFollowingScan());
        ASSERT_TRUE(rig.waitSettled());
        EXPECT_TRUE(rig.front.historyErrors.isEmpty()) << rig.front.historyErrors.join(u'\n').toStdString();
        if (!c.record) {
            EXPECT_FALSE(QFile::exists(rig.databasePath()));
            continue;
        }
        const QVector<DeviceSummary> devices = rig.recordedDevices();
        ASSERT_EQ(devices.size(), 1);
        EXPECT_EQ(devices.first().address, Host);
        EXPECT_EQ(devices.first().name, c.names ? s("host.example") : QString());
        EXPECT_EQ(devices.first().mac, c.mac ? s("C8-0E-14-4C-A1-01") : QString());
        const HistoryDatabase::HistoryOfDevice sightings =
            HistoryDatabase(ParseDatabaseLocation(rig.databasePath()).location).deviceHistory(devices.first().id);
        ASSERT_EQ(sightings.sightings.size(), 1);
        EXPECT_EQ(sightings.sightings.first().host.ports, c.ports ? s("22") : QString());
    }
}

// A run given no history engine (the window tests) keeps no history and says nothing about it.
TEST(Workbench, WithoutAHistoryEngineNothingIsRecorded)
{
    Rig rig;
    rig.setSwitches(false, true, false);
    rig.endScan();
    ASSERT_TRUE(rig.waitSettled());
    EXPECT_FALSE(rig.bench->history().isAvailable());
    EXPECT_FALSE(QFile::exists(rig.databasePath()));
    EXPECT_TRUE(rig.front.historyErrors.isEmpty());
}
