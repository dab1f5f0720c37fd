#include "ports/PortScanController.h"

#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "devices/MacLibrary.h"
#include "hostlist/HostList.h"
#include "hostlist/PortOps.h"
#include "settings/Options.h"

#include "FakePorts.h"
#include "QtPrinters.h"
#include "QtTestApp.h"
#include "TestText.h"

#include <QTest>

#include <arpa/inet.h>

#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

using namespace common;
using namespace hostlist;
using namespace ports;
using namespace settings;

namespace {

void FillList(HostListModel &list, const QStringList &addresses)
{
    list.clear();
    const int g = list.addGroup(s("Device IP"));
    for (const QString &address : addresses) {
        const int i = list.appendRow(g);
        list.appendCells(g, i, QStringList(kHostRowCells, QString()));
        list.setCell(g, i, s("Device IP"), address);
    }
}

QStringList Cells(const HostListModel &list, const char *caption)
{
    QStringList values;
    for (int i = 0; list.groupCount() > 0 && i < list.groupRowCount(0); ++i)
        values.append(list.cell(0, i, s(caption)));
    return values;
}

struct FakeWindow : StatusSink, PortScanView
{
    QStringList statuses;
    QList<int> progress;
    int maximum = -1;
    int columnShown = 0;
    QStringList errors;

    void setStatusText(const QString &t) override { statuses.append(t); }
    void setProgressMaximum(int m) override { maximum = m; }
    void setProgressPosition(int p) override { progress.append(p); }
    void setTaskbarProgress(int, int) override {}
    void showPortsColumn() override { ++columnShown; }
    void showError(const QString &m) override { errors.append(m); }
};

struct Rig
{
    explicit Rig(FakePorts *ports)
    {
        PortScanEngines engines;
        if (ports)
            engines.connect = ports->runner();
        controller = std::make_unique<PortScanController>(
            engines, ControllerContext{list, gate, window, options, session, library, {}}, window);
        QObject::connect(controller.get(), &PortScanController::finished, controller.get(),
                         [this](const PortScanResult &r) {
                             ++finishedCount;
                             last = r;
                         });
    }
    bool waitFinished(int count = 1)
    {
        return QTest::qWaitFor([&] { return finishedCount >= count || !window.errors.isEmpty(); }, 10000);
    }
    QString clickError()
    {
        try {
            controller->ManagementPortScannerClick();
        } catch (const QrvnError &e) {
            return e.message();
        }
        return {};
    }

    HostListModel list;
    LongOperationGate gate;
    OptionsStore options;
    Session session;
    MacLibrary library;
    FakeWindow window;
    std::unique_ptr<PortScanController> controller;
    int finishedCount = 0;
    PortScanResult last;
};

class PortScanControllerTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureQtApp(); }
    FakePorts ports;
};

// Ports in list order; a host that accepts nothing ends with an empty cell whatever an earlier
// scan or a report put there; a second scan gives the same cells.
TEST_F(PortScanControllerTest, CellsListOpenPortsInListOrder)
{
    ports.setOpen(Ip(7), {22, 80});
    ports.setOpen(Ip(10), {21, 22, 80, 443, 8080});
    Rig rig(&ports);
    FillList(rig.list, Ips({7, 20, 10}));
    rig.list.setCell(0, 1, s("Ports"), s("21,23")); // from a report

    for (int scan = 1; scan <= 2; ++scan) {
        ASSERT_EQ(rig.clickError(), QString());
        EXPECT_TRUE(rig.gate.isBusy());
        ASSERT_TRUE(rig.waitFinished(scan));
        EXPECT_EQ(Cells(rig.list, "Ports"), (QStringList{s("80,22"), QString(), s("443,80,22,21")})) << scan;
        EXPECT_FALSE(rig.gate.isBusy());
    }
    EXPECT_EQ(ports.connects, 2 * 3 * 6);
    EXPECT_EQ(rig.window.columnShown, 2);
    EXPECT_TRUE(rig.window.errors.isEmpty());
}

TEST_F(PortScanControllerTest, ProgressAndStatusFollowEveryProbe)
{
    ports.setOpen(Ip(1), {80});
    Rig rig(&ports);
    FillList(rig.list, Ips({1, 2}));
    ASSERT_EQ(rig.clickError(), QString());
    ASSERT_TRUE(rig.waitFinished());

    EXPECT_EQ(rig.window.maximum, 12);
    ASSERT_EQ(rig.window.progress.size(), 13);
    EXPECT_EQ(rig.window.progress.first(), 0);
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(rig.window.progress.at(i), i);
    // One "Scanning IP" text per probe, naming each address and port once, then the end.
    ASSERT_EQ(rig.window.statuses.size(), 13);
    QSet<QString> named(rig.window.statuses.begin(), rig.window.statuses.end() - 1);
    QSet<QString> expected;
    for (int host : {1, 2})
        for (const char *port : {"443", "80", "69", "23", "22", "21"})
            expected.insert(s("Scanning IP: ") + Ip(host) + s(" Port: ") + s(port));
    EXPECT_EQ(named, expected);
    EXPECT_EQ(rig.window.statuses.last(), s("Port Scanning Finished"));
    EXPECT_EQ(rig.last.addresses, Ips({1, 2}));
    EXPECT_EQ(rig.last.portsCell(0), s("80"));
}

// Each row's cell is written as soon as its own probes are done, before the scan ends.
TEST_F(PortScanControllerTest, RowsAreEmptiedThenFilledAsTheyFinish)
{
    ports.setOpen(Ip(3), {23});
    ports.held = true;
    Rig rig(&ports);
    FillList(rig.list, Ips({3}));
    rig.list.setCell(0, 0, s("Ports"), s("80,443"));
    ASSERT_EQ(rig.clickError(), QString());
    EXPECT_EQ(Cells(rig.list, "Ports"), QStringList{QString()});
    QTest::qWait(50);
    EXPECT_EQ(Cells(rig.list, "Ports"), QStringList{QString()});
    ports.held = false;
    ASSERT_TRUE(rig.waitFinished());
    EXPECT_EQ(Cells(rig.list, "Ports"), QStringList{s("23")});
}

TEST_F(PortScanControllerTest, RefusedStartsChangeNothing)
{
    const struct
    {
        const char *what;
        QStringList rows;
        QList<PortEntry> ports;
        const char *error;
        bool columnShown;
    } cases[] = {
        {"empty host list", {}, DefaultManagementPorts(), "Index out of bounds", true},
        {"port that is no number",
         Ips({1, 2}),
         {{s("80"), s("HTTP")}, {s("http"), s("Web")}, {s("22"), s("SSH")}},
         "'http' is not a valid integer value",
         true},
        {"empty port field", Ips({1}), {{s("80")}, {QString(), s("none")}}, "'' is not a valid integer value", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(&ports);
        FillList(rig.list, c.rows);
        if (!c.rows.isEmpty())
            rig.list.setCell(0, 0, s("Ports"), s("21"));
        const auto before = rig.list.group(0).rows;
        rig.options.update([&](QrvnOptions &o) { o.managementPorts = c.ports; });
        EXPECT_EQ(rig.clickError(), s(c.error));
        EXPECT_EQ(rig.window.columnShown, c.columnShown ? 1 : 0);
        EXPECT_FALSE(rig.gate.isBusy());
        EXPECT_FALSE(rig.controller->isRunning());
        EXPECT_EQ(rig.list.group(0).rows, before);
        EXPECT_TRUE(rig.window.statuses.isEmpty());
        EXPECT_EQ(rig.window.maximum, -1);
    }
    // A list without any group fails the same way.
    Rig rig(&ports);
    EXPECT_EQ(rig.clickError(), s("Index out of bounds"));
    EXPECT_EQ(ports.connects, 0);
}

TEST_F(PortScanControllerTest, EmptyPortListEmptiesEveryCell)
{
    Rig rig(&ports);
    FillList(rig.list, Ips({1, 2}));
    rig.list.setCell(0, 0, s("Ports"), s("80"));
    rig.list.setCell(0, 1, s("Ports"), s("22,23"));
    rig.options.update([](QrvnOptions &o) { o.managementPorts.clear(); });
    ASSERT_EQ(rig.clickError(), QString());
    ASSERT_TRUE(rig.waitFinished());
    EXPECT_EQ(Cells(rig.list, "Ports"), (QStringList{QString(), QString()}));
    EXPECT_EQ(rig.window.maximum, 0);
    EXPECT_EQ(rig.window.statuses, QStringList{s("Port Scanning Finished")});
    EXPECT_EQ(ports.connects, 0);
}

// One long operation at a time: the port scan is refused while another runs, and refuses
// others while it runs.
TEST_F(PortScanControllerTest, TheGateRefusesWithAStatusText)
{
    Rig rig(&ports);
    FillList(rig.list, Ips({1}));
    ASSERT_TRUE(rig.gate.tryBegin(s("A scan")));
    EXPECT_EQ(rig.clickError(), QString());
    EXPECT_EQ(rig.window.statuses, QStringList{s("A scan is running: wait until it has finished")});
    EXPECT_EQ(rig.window.columnShown, 0);
    rig.gate.end(s("A scan"));

    ports.held = true;
    ASSERT_EQ(rig.clickError(), QString());
    EXPECT_TRUE(rig.controller->isRunning());
    EXPECT_EQ(rig.gate.current(), s("The port scan"));
    EXPECT_FALSE(rig.gate.tryBegin(s("A scan")));
    EXPECT_EQ(rig.clickError(), QString());
    EXPECT_EQ(rig.window.statuses.last(), s("The port scan is running: wait until it has finished"));
    ports.held = false;
    ASSERT_TRUE(rig.waitFinished());
    EXPECT_EQ(rig.finishedCount, 1);
    EXPECT_EQ(ports.connects, 6);
}

// The alternate method keeps an open connection while neither host nor port changes: the same
// host in two rows costs one connect.
TEST_F(PortScanControllerTest, AlternateMethodFromTheOptions)
{
    ports.setOpen(Ip(1), {80});
    Rig rig(&ports);
    FillList(rig.list, Ips({1, 1}));
    rig.options.update([](QrvnOptions &o) {
        o.managementPorts = {{s("80"), s("a")}};
        o.alternatePortScan = true;
    });
    ASSERT_EQ(rig.clickError(), QString());
    ASSERT_TRUE(rig.waitFinished());
    EXPECT_EQ(Cells(rig.list, "Ports"), (QStringList{s("80"), s("80")}));
    EXPECT_EQ(ports.connects, 1);
}

// A list that names a port twice (a hand-edited settings file) probes it once, with either
// method: no cell reads "80,80".
TEST_F(PortScanControllerTest, APortListedTwiceIsProbedOnce)
{
    for (const bool alternate : {false, true}) {
        SCOPED_TRACE(alternate ? "alternate" : "main");
        FakePorts lan;
        lan.setOpen(Ip(1), {80, 22});
        Rig rig(&lan);
        FillList(rig.list, Ips({1}));
        rig.options.update([alternate](QrvnOptions &o) {
            o.managementPorts = {{s("80"), s("a")}, {s("22"), s("b")}, {s("80"), s("c")}, {s("080"), s("d")}};
            o.alternatePortScan = alternate;
        });
        ASSERT_EQ(rig.clickError(), QString());
        ASSERT_TRUE(rig.waitFinished());
        EXPECT_EQ(Cells(rig.list, "Ports"), QStringList{s("80,22")});
        EXPECT_EQ(rig.window.maximum, 2);
        EXPECT_EQ(lan.connects, 2);
    }
}

// The scan's port step runs when "Port Scan" is on, once the gate is free: whatever took the
// gate after the network scan (the MAC retrieval) finishes first.
TEST_F(PortScanControllerTest, PortStepWaitsForTheGate)
{
    ports.setOpen(Ip(1), {22});
    Rig rig(&ports);
    FillList(rig.list, Ips({1}));

    rig.controller->networkScanFinished();
    QTest::qWait(50);
    EXPECT_FALSE(rig.controller->isStepPending());
    EXPECT_EQ(ports.connects, 0);

    rig.options.update([](QrvnOptions &o) { o.portScan = true; });
    rig.controller->networkScanFinished();
    ASSERT_TRUE(rig.gate.tryBegin(s("The MAC retrieval")));
    QTest::qWait(50);
    EXPECT_TRUE(rig.controller->isStepPending());
    EXPECT_FALSE(rig.controller->isRunning());
    EXPECT_EQ(rig.gate.current(), s("The MAC retrieval"));
    rig.gate.end(s("The MAC retrieval"));
    ASSERT_TRUE(rig.waitFinished());
    EXPECT_FALSE(rig.controller->isStepPending());
    EXPECT_EQ(Cells(rig.list, "Ports"), QStringList{s("22")});

    // A failing step shows its error instead of throwing.
    rig.options.update([](QrvnOptions &o) { o.managementPorts.append({s("http"), s("Web")}); });
    rig.controller->networkScanFinished();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.window.errors.isEmpty(); }, 5000));
    EXPECT_EQ(rig.window.errors, QStringList{s("'http' is not a valid integer value")});
    EXPECT_FALSE(rig.gate.isBusy());
}

// A scan that found nothing has nothing to probe: its step ends quietly, leaving the scan's
// status text, where it used to raise "Index out of bounds" (once a minute with the timer).
TEST_F(PortScanControllerTest, PortStepAfterAScanThatFoundNothingEndsQuietly)
{
    Rig rig(&ports);
    rig.options.update([](QrvnOptions &o) { o.portScan = true; });
    for (const bool withGroup : {false, true}) {
        rig.list.clear();
        if (withGroup)
            rig.list.addGroup(s("Device IP"));
        rig.window.statuses.clear();
        rig.window.setStatusText(s("Scan Finished - 0 Devices Found"));
        rig.controller->networkScanFinished();
        QTest::qWait(50);
        EXPECT_TRUE(rig.window.errors.isEmpty()) << withGroup;
        EXPECT_FALSE(rig.controller->isStepPending());
        EXPECT_FALSE(rig.controller->isRunning());
        EXPECT_FALSE(rig.gate.isBusy());
        EXPECT_EQ(rig.window.statuses, QStringList{s("Scan Finished - 0 Devices Found")});
    }
    EXPECT_EQ(ports.connects, 0);
    // The command itself still says why it cannot run.
    EXPECT_EQ(rig.clickError(), s("Index out of bounds"));
}

TEST_F(PortScanControllerTest, WithoutARunnerTheCommandIsRefused)
{
    Rig rig(nullptr);
    FillList(rig.list, Ips({1}));
    EXPECT_EQ(rig.clickError(), s("This window was built without a port scanner."));
    EXPECT_FALSE(rig.gate.isBusy());
}

// The host-list operations by themselves: a short row stops the scan before any cell changes,
// and a row that moved meanwhile is not written.
TEST(PortOps, ShortRowsAndMovedRows)
{
    HostListModel list;
    FillList(list, Ips({1, 2}));
    list.setCell(0, 0, s("Ports"), s("80"));
    const int shortRow = list.appendRow(0);
    list.appendCells(0, shortRow, {s(""), Ip(3)});
    const auto before = list.group(0).rows;
    QString error;
    try {
        ClearPortCells(list);
    } catch (const QrvnError &e) {
        error = e.message();
    }
    EXPECT_EQ(error, s("List index out of bounds (7)"));
    EXPECT_EQ(list.group(0).rows, before);

    FillList(list, Ips({1, 2}));
    PortScanResult result;
    result.addresses = Ips({2, 1});
    result.openPorts = {{s("22")}, {s("80")}};
    EXPECT_EQ(ApplyPortScan(list, result), 0);
    EXPECT_EQ(Cells(list, "Ports"), (QStringList{QString(), QString()}));
    result.addresses = Ips({1, 2});
    EXPECT_EQ(ApplyPortScan(list, result), 2);
    EXPECT_EQ(Cells(list, "Ports"), (QStringList{s("22"), s("80")}));
}

} // namespace
