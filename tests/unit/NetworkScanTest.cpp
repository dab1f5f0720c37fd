#include "scan/NetworkScan.h"

#include "hostlist/HostList.h"

#include "QtTestApp.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString Net = QStringLiteral("192.0.2.");

QString Ip(int host)
{
    return Net + QString::number(host);
}

QStringList Ips(std::initializer_list<int> hosts)
{
    QStringList list;
    for (int h : hosts)
        list.append(Ip(h));
    return list;
}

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
        EchoResult r;
        r.replied = alive;
        r.timeMs = alive ? time : -1;
        r.error = alive ? EchoError::None : EchoError::Timeout;
        return r;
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

ScanProbe FakeProbe(const std::shared_ptr<FakeNetwork> &net, IcmpPermission permission = Allowed)
{
    return ScanProbe{[permission] { return permission; },
                     [net] { return EchoProbe([net](const QString &address) { return net->probe(address); }); }};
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

// Records what a scan reports.
struct Observer
{
    explicit Observer(NetworkScan &scan)
    {
        QObject::connect(&scan, &NetworkScan::statusText, &scan, [this](const QString &t) { statuses.append(t); });
        QObject::connect(&scan, &NetworkScan::progressMaximum, &scan, [this](int m) { maximum = m; });
        QObject::connect(&scan, &NetworkScan::progress, &scan, [this](int p) { progress.append(p); });
        QObject::connect(&scan, &NetworkScan::finished, &scan, [this](int found, const QString &indicator) {
            finished = true;
            devicesFound = found;
            changeIndicator = indicator;
        });
        QObject::connect(&scan, &NetworkScan::failed, &scan, [this](const QString &m) { failure = m; });
    }
    bool waitFinished(int ms = 10000) { return QTest::qWaitFor([this] { return finished || !failure.isEmpty(); }, ms); }

    QStringList statuses;
    QList<int> progress;
    int maximum = 0;
    bool finished = false;
    int devicesFound = -1;
    QString changeIndicator;
    QString failure;
};

ScanRequest Request(const QString &box = QStringLiteral("192.0.2.77"))
{
    ScanRequest r;
    r.networkText = box;
    r.startupNetwork = QStringLiteral("192.0.2.0");
    return r;
}

class NetworkScanTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureQtApp(); }
    std::shared_ptr<FakeNetwork> net = std::make_shared<FakeNetwork>();
    HostListModel list;
};

TEST_F(NetworkScanTest, FreshScanListsAnswersInAddressOrderAndMarksThisPcAndGateway)
{
    net->aliveBySweep = {{Ip(200), Ip(10), Ip(2), Ip(1), Ip(5)}};
    net->timeOf.insert(Ip(10), 12);
    NetworkScan scan(&list, FakeProbe(net));
    Observer seen(scan);
    ScanRequest request = Request();
    request.gatewayAddress = Ip(1);
    request.localAddress = Ip(5);
    request.history = {QStringLiteral("10.0.0.0")};

    const ScanStart start = scan.start(request);
    ASSERT_TRUE(start.started) << start.message.toStdString();
    EXPECT_EQ(start.network, QStringLiteral("192.0.2.0"));
    EXPECT_EQ(start.historyEntryToAdd, QStringLiteral("192.0.2.0"));
    ASSERT_TRUE(seen.waitFinished());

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
    EXPECT_EQ(seen.devicesFound, 5);
    EXPECT_EQ(seen.changeIndicator, QStringLiteral("5"));
    EXPECT_EQ(seen.maximum, NetworkScan::HostCount);
    EXPECT_EQ(seen.progress.last(), NetworkScan::HostCount);
    EXPECT_EQ(seen.statuses.first(), QStringLiteral("Scanning..."));
    EXPECT_EQ(seen.statuses.last(), QStringLiteral("Scan Finished - 5 Devices Found"));
    EXPECT_FALSE(scan.isRunning());

    request.history.append(start.network);
    EXPECT_TRUE(scan.start(request).historyEntryToAdd.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scan.isRunning(); }, 10000));
}

// The gateway mark wins over "This PC" when both name the same row.
TEST_F(NetworkScanTest, GatewayMarkIsWrittenLast)
{
    net->aliveBySweep = {{Ip(1)}};
    NetworkScan scan(&list, FakeProbe(net));
    Observer seen(scan);
    ScanRequest request = Request();
    request.gatewayAddress = Ip(1);
    request.localAddress = Ip(1);
    ASSERT_TRUE(scan.start(request).started);
    ASSERT_TRUE(seen.waitFinished());
    EXPECT_EQ(Column(list, QStringLiteral("Status")), QStringList{QStringLiteral("Gateway")});
}

// .1 to .254 once per sweep, never .0 or .255, whatever the number of sweeps.
TEST_F(NetworkScanTest, EveryHostAddressProbedOncePerSweep)
{
    for (const bool thorough : {false, true}) {
        net->calls.clear();
        NetworkScan scan(&list, FakeProbe(net));
        Observer seen(scan);
        ScanRequest request = Request(QStringLiteral("192.0.2.0"));
        request.thorough = thorough;
        ASSERT_TRUE(scan.start(request).started);
        ASSERT_TRUE(seen.waitFinished());
        QSet<QString> expected;
        for (int h = 1; h <= 254; ++h)
            expected.insert(Ip(h));
        EXPECT_EQ(QSet<QString>(net->calls.keyBegin(), net->calls.keyEnd()), expected);
        for (auto it = net->calls.cbegin(); it != net->calls.cend(); ++it)
            EXPECT_EQ(it.value(), thorough ? 2 : 1) << it.key().toStdString();
        EXPECT_FALSE(net->calls.contains(Ip(0)));
        EXPECT_FALSE(net->calls.contains(Ip(255)));
    }
}

TEST_F(NetworkScanTest, ThoroughScanShowsTheSecondSweep)
{
    net->aliveBySweep = {{Ip(1), Ip(2)}, {Ip(3)}};
    NetworkScan scan(&list, FakeProbe(net));
    Observer seen(scan);
    ScanRequest request = Request();
    request.thorough = true;
    ASSERT_TRUE(scan.start(request).started);
    ASSERT_TRUE(seen.waitFinished());
    EXPECT_EQ(Column(list, QStringLiteral("Device IP")), Ips({3}));
    EXPECT_EQ(seen.statuses.filter(QStringLiteral("Scan Finished")),
              (QStringList{QStringLiteral("Scan Finished - 2 Devices Found"),
                           QStringLiteral("Scan Finished - 1 Devices Found")}));
    EXPECT_EQ(seen.devicesFound, 1);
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
        {true, true, false, false, true},   {false, false, false, false, true}, {false, true, true, true, true},
        {false, true, false, true, false},  {false, true, true, false, false},  {false, true, false, false, false},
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
        FillList(list, Ips({5, 9}));
        list.setCell(0, 0, QStringLiteral("Time"), QStringLiteral("7"));
        list.setCell(0, 0, QStringLiteral("Status"), QStringLiteral("Gateway"));
        NetworkScan scan(&list, FakeProbe(net));
        Observer seen(scan);
        ScanRequest request = Request();
        request.alwaysRefresh = c.alwaysRefresh;
        request.reportLoaded = c.reportLoaded;
        request.keepPrevious = c.keepPrevious;
        request.startupNetwork = c.otherNetwork ? QStringLiteral("198.51.100.0") : QStringLiteral("192.0.2.0");
        EXPECT_EQ(ShouldRebuild(request, QStringLiteral("192.0.2.0")), c.rebuild);
        ASSERT_TRUE(scan.start(request).started);
        ASSERT_TRUE(seen.waitFinished());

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
        FillList(list, c.before);
        NetworkScan scan(&list, FakeProbe(net));
        Observer seen(scan);
        ASSERT_TRUE(scan.start(Request()).started);
        ASSERT_TRUE(seen.waitFinished());
        EXPECT_EQ(seen.changeIndicator, c.indicator);
        EXPECT_EQ(seen.statuses.last(), ScanFinishedText(int(c.alive.size())));
    }
}

// The progress is the number of workers done without a gap from .1: a slow .1 holds it at 0
// however many others are done.
TEST_F(NetworkScanTest, ProgressCountsContiguousFinishedWorkers)
{
    net->held = {Ip(1), Ip(100)};
    NetworkScan scan(&list, FakeProbe(net));
    Observer seen(scan);
    ASSERT_TRUE(scan.start(Request()).started);
    ASSERT_TRUE(QTest::qWaitFor([&] { return net->probes == 254; }, 10000));
    QTest::qWait(200);
    for (int p : std::as_const(seen.progress))
        EXPECT_EQ(p, 0);
    EXPECT_TRUE(scan.isRunning());

    net->release(Ip(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.progress.isEmpty() && seen.progress.last() == 99; }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(seen.progress.last(), 99);
    EXPECT_FALSE(seen.finished);

    net->release(Ip(100));
    ASSERT_TRUE(seen.waitFinished());
    EXPECT_EQ(seen.progress.last(), 254);
    EXPECT_TRUE(std::is_sorted(seen.progress.begin(), seen.progress.end()));
}

TEST_F(NetworkScanTest, SecondStartIsRefusedWhileRunning)
{
    net->held = {Ip(1)};
    net->aliveBySweep = {{Ip(1)}};
    NetworkScan scan(&list, FakeProbe(net));
    Observer seen(scan);
    ASSERT_TRUE(scan.start(Request()).started);
    EXPECT_TRUE(scan.isRunning());

    const ScanStart again = scan.start(Request(QStringLiteral("198.51.100.1")));
    EXPECT_FALSE(again.started);
    EXPECT_EQ(again.refusal, ScanRefusal::Busy);
    EXPECT_FALSE(again.message.isEmpty());
    EXPECT_TRUE(again.historyEntryToAdd.isEmpty());

    net->release(Ip(1));
    ASSERT_TRUE(seen.waitFinished());
    EXPECT_EQ(net->probes, 254);
    EXPECT_FALSE(net->calls.contains(QStringLiteral("198.51.100.1")));
    EXPECT_EQ(Column(list, QStringLiteral("Device IP")), Ips({1}));
}

// Input that names no network, and a user without ICMP rights, change nothing at all.
TEST_F(NetworkScanTest, RefusedStartChangesNothing)
{
    struct Case
    {
        QString box;
        ScanRefusal refusal;
        QString title;
        QString message;
        IcmpPermission permission = {true, IcmpSocketKind::Datagram, {}};
    };
    const QString invalid = QStringLiteral("Invalid User Input");
    const QString emptyPart = QStringLiteral("'' is not a valid integer value");
    const QString example = QStringLiteral("Enter a network such as 192.168.1.0");
    const Case cases[] = {
        {QString(), ScanRefusal::InvalidInput, invalid, example},
        {QStringLiteral("192168"), ScanRefusal::InvalidInput, invalid, example},
        {QStringLiteral("192.168"), ScanRefusal::ConversionError, {}, emptyPart},
        {QStringLiteral("a.b.c.d"), ScanRefusal::ConversionError, {},
         QStringLiteral("'a' is not a valid integer value")},
        {QStringLiteral("192..1.7"), ScanRefusal::ConversionError, {}, emptyPart},
        {QStringLiteral("1.2.3.4.5"), ScanRefusal::ConversionError, {},
         QStringLiteral("'1.2.3.4.1' is not a valid IPv4 address")},
        {QStringLiteral("192.168.300.1"), ScanRefusal::InvalidInput, invalid,
         QStringLiteral("'300' is not a number from 0 to 255. ") + example},
        {QStringLiteral("192.0.2.1"), ScanRefusal::NotPermitted, {}, QStringLiteral("ICMP is not permitted: fix it"),
         {false, IcmpSocketKind::Auto, QStringLiteral("ICMP is not permitted: fix it")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box.toStdString());
        net = std::make_shared<FakeNetwork>();
        net->aliveBySweep = {{Ip(1)}};
        FillList(list, Ips({7, 8}));
        const auto before = list.group(0).rows;
        NetworkScan scan(&list, FakeProbe(net, c.permission));
        Observer seen(scan);
        ScanRequest request = Request(c.box);
        const ScanStart start = scan.start(request);
        EXPECT_FALSE(start.started);
        EXPECT_EQ(start.refusal, c.refusal);
        EXPECT_EQ(start.title, c.title);
        EXPECT_EQ(start.message, c.message);
        EXPECT_TRUE(start.network.isEmpty());
        EXPECT_TRUE(start.historyEntryToAdd.isEmpty());
        EXPECT_FALSE(scan.isRunning());
        QTest::qWait(100);
        EXPECT_EQ(net->probes, 0);
        EXPECT_TRUE(seen.statuses.isEmpty());
        ASSERT_EQ(list.groupCount(), 1);
        EXPECT_EQ(list.group(0).rows, before);
    }
}

TEST(NetworkScanText, NormalisesToTheNetwork)
{
    const QPair<const char *, const char *> cases[] = {
        {"192.168.1.77", "192.168.1.0"}, {"192.168.1.0", "192.168.1.0"}, {"192.168.1.x", "192.168.1.0"},
        {" 10.1.2.3 ", "10.1.2.0"},      {"10.01.2.3", "10.1.2.0"},      {"192.168.1.", "192.168.1.0"},
    };
    for (const auto &[text, network] : cases) {
        const ScanStart r = CheckNetworkText(QString::fromLatin1(text));
        EXPECT_TRUE(r.started) << text << ": " << r.message.toStdString();
        EXPECT_EQ(r.network, QString::fromLatin1(network)) << text;
    }
}

// A merge into a list that has lost its group makes one instead of failing.
TEST_F(NetworkScanTest, MergeIntoEmptiedListAddsTheGroup)
{
    net->aliveBySweep = {{Ip(4)}};
    list.clear();
    NetworkScan scan(&list, FakeProbe(net));
    Observer seen(scan);
    ScanRequest request = Request();
    request.reportLoaded = true;
    ASSERT_TRUE(scan.start(request).started);
    ASSERT_TRUE(seen.waitFinished());
    EXPECT_TRUE(seen.failure.isEmpty());
    ASSERT_EQ(list.groupCount(), 1);
    EXPECT_EQ(Column(list, QStringLiteral("Device IP")), Ips({4}));
}

} // namespace
