// The scan engines against the lab LAN, compared with the lab's manifest.
#include "../../unit/Sysctl.h"
#include "LabManifest.h"

#include "app/Engines.h"
#include "hostlist/HostList.h"
#include "net/Interfaces.h"
#include "net/NeighbourTable.h"
#include "net/RoutingTable.h"
#include "scan/ArpOnly.h"
#include "scan/GatewayDiscovery.h"
#include "scan/IPUtils.h"
#include "scan/NetworkScan.h"
#include "scan/PingThread.h"
#include "scan/ReverseLookup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

using namespace app;
using namespace net;
using namespace scan;

namespace {

const QString kLan = QStringLiteral("192.0.2.0");

class ScanEnginesLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lab = LabManifest::load();
        ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
        ASSERT_EQ(LocalAddress(), lab.env.value(QStringLiteral("WORKSTATION")))
            << "not running inside the lab's workstation namespace";
    }
    LabManifest lab;
};

TEST_F(ScanEnginesLab, GatewayDiscoveryFindsTheRouterAndItsMac)
{
    GatewayDiscovery discovery(Engines::real().scan.gatewayOps);
    QSignalSpy done(&discovery, &GatewayDiscovery::finished);
    discovery.start();
    ASSERT_TRUE(done.wait(15000));
    EXPECT_EQ(done.at(0).at(0).toString(), lab.env.value(QStringLiteral("GATEWAY")));
    EXPECT_EQ(done.at(0).at(1).toString(), lab.env.value(QStringLiteral("GATEWAY_MAC")));
    // The router answered the TTL-1 echo itself; the routing table was not needed.
    EXPECT_EQ(done.at(0).at(2).value<GatewayDiscovery::Source>(), GatewayDiscovery::Source::EchoAnswer);
}

TEST_F(ScanEnginesLab, SweepListsExactlyTheEchoingHostsInAddressOrder)
{
    const RangeCheck network = CheckScanText(QStringLiteral("192.0.2.77"));
    ASSERT_TRUE(network.ok) << qPrintable(network.message);
    EXPECT_EQ(network.text, kLan);
    NetworkScan scan(IcmpScanProbe());
    ASSERT_TRUE(scan.checkPermission().allowed) << qPrintable(scan.checkPermission().message);
    QSignalSpy swept(&scan, &NetworkScan::sweepFinished);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    ASSERT_TRUE(scan.start(network));
    ASSERT_TRUE(finished.wait(10000));

    ASSERT_EQ(swept.size(), 1);
    const SweepResult result = swept.at(0).at(0).value<SweepResult>();
    const QStringList expected = lab.echoingAddresses();
    EXPECT_EQ(result.addresses(), expected);
    for (const SweepAnswer &a : result.answers) {
        EXPECT_EQ(a.ttl, 128);
        EXPECT_GE(a.timeMs, 0);
    }
    for (const QString &silent :
         lab.env.value(QStringLiteral("ECHO_SILENT")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_FALSE(result.addresses().contains(silent)) << "echo-silent host listed: " << qPrintable(silent);
}

// Which ICMP errors are this computer's own is decided from its interface list: with
// net.ipv4.ip_nonlocal_bind=1 any address can be bound, so a filter that tried would take the
// router's answers for its own. The filter must hold both ways: the router's time exceeded
// counts (TTL-1 echo, gateway discovery), and in a thorough scan, whose second sweep meets the
// neighbour entries the first left unresolved, this computer's own "unreachable" about a dead
// host never lists it.
TEST_F(ScanEnginesLab, RouterAnswersCountAndDeadHostsStayOutWithNonlocalBind)
{
    const Sysctl nonlocalBind(QStringLiteral("/proc/sys/net/ipv4/ip_nonlocal_bind"), "1");
    ASSERT_TRUE(nonlocalBind.ok) << "cannot set net.ipv4.ip_nonlocal_bind in the workstation namespace";
    const QString gateway = lab.env.value(QStringLiteral("GATEWAY"));

    for (const IcmpSocketKind kind : {IcmpSocketKind::Datagram, IcmpSocketKind::Raw}) {
        IcmpEchoClient client(SystemInterfaces());
        client.setSocketKind(kind);
        client.setAnswers(EchoAnswers::ReplyOrError);
        client.setTtl(1);
        client.setDataSize(56);
        client.setTimeout(4000);
        const EchoResult r = client.ping(lab.env.value(QStringLiteral("PROBE_ADDRESS")));
        EXPECT_TRUE(r.replied) << int(kind) << ": " << qPrintable(r.errorText);
        EXPECT_EQ(r.fromAddress, gateway) << int(kind);
        EXPECT_EQ(r.icmpType, 11) << int(kind);
    }

    GatewayDiscovery discovery(Engines::real().scan.gatewayOps);
    QSignalSpy found(&discovery, &GatewayDiscovery::finished);
    discovery.start();
    ASSERT_TRUE(found.wait(15000));
    EXPECT_EQ(found.at(0).at(0).toString(), gateway);
    EXPECT_EQ(found.at(0).at(2).value<GatewayDiscovery::Source>(), GatewayDiscovery::Source::EchoAnswer);

    // Neighbour resolutions that earlier tests started must be over (they fail after about
    // 3 s), so that the second sweep meets the first sweep's own, as on a quiet network.
    QTest::qWait(3500);
    NetworkScan scan(IcmpScanProbe());
    QSignalSpy swept(&scan, &NetworkScan::sweepFinished);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    ASSERT_TRUE(scan.start(CheckScanText(kLan), 2));
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_EQ(swept.size(), 2);
    for (const QList<QVariant> &args : swept)
        EXPECT_EQ(args.at(0).value<SweepResult>().addresses(), lab.echoingAddresses());
}

TEST_F(ScanEnginesLab, DeadAddressIsReportedJustAfterTheTimeOut)
{
    const QString dead = lab.deadAddress();
    ASSERT_FALSE(dead.isEmpty());
    QElapsedTimer clock;
    clock.start();
    TPingThread worker(TPingResult{dead, false}, IcmpEchoProbe());
    ASSERT_TRUE(worker.wait(5000));
    const qint64 elapsed = clock.elapsed();
    ASSERT_TRUE(worker.isDone());
    EXPECT_FALSE(worker.replied);
    EXPECT_EQ(worker.time, -1);
    EXPECT_GE(elapsed, 2000);
    EXPECT_LT(elapsed, 2400);
}

TEST_F(ScanEnginesLab, ReverseNamesAreThePtrRecords)
{
    QStringList addresses;
    for (const LabHost &h : lab.hosts)
        addresses << h.address;
    ReverseLookup lookup(SystemReverseLookup(), SystemReverseAbort());
    QSignalSpy resolved(&lookup, &ReverseLookup::resolved);
    QSignalSpy finished(&lookup, &ReverseLookup::finished);
    lookup.start(addresses);
    ASSERT_TRUE(finished.wait(15000));
    QHash<QString, QString> names;
    for (const QList<QVariant> &args : resolved)
        names.insert(args.at(0).toString(), args.at(1).toString());
    for (const LabHost &h : lab.hosts)
        EXPECT_EQ(names.value(h.address), h.ptr) << qPrintable(h.address);
}

} // namespace

namespace {

// The sweep's own echo requests make the kernel ask ARP for every address it holds no entry for:
// afterwards the neighbour table names the host that drops echo, with its true MAC, and no dead
// address. An entry an earlier test left behind would only be re-confirmed about 5 s later (the
// kernel's delay before probing), so the silent hosts' entries are cleared first.
TEST_F(ScanEnginesLab, HostThatIgnoresPingIsFoundByArpAlone)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "clearing neighbour entries needs root in the workstation namespace";
    const QStringList silent = lab.env.value(QStringLiteral("ECHO_SILENT")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &address : silent)
        ASSERT_EQ(QProcess::execute(QStringLiteral("ip"),
                                    {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("to"), address}),
                  0);
    NetworkScan scan(IcmpScanProbe());
    QSignalSpy swept(&scan, &NetworkScan::sweepFinished);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(scan.start(CheckScanText(kLan)));
    ASSERT_TRUE(swept.wait(10000));
    const SweepResult result = swept.at(0).at(0).value<SweepResult>();
    const QList<ArpOnlyHost> found =
        ArpOnlyCandidatesOf(result, SystemNeighbourTable()->dump().entries, LocalAddress(), since.elapsed()).confirmed;

    QList<ArpOnlyHost> expected;
    for (const LabHost &h : lab.hosts) {
        if (silent.contains(h.address))
            expected.append({h.address, h.mac});
    }
    ASSERT_FALSE(expected.isEmpty()) << "the lab names no echo-silent host";
    EXPECT_EQ(found, expected);
}

// A host contacted shortly before the scan: its entry has gone STALE, and the sweep's echo turns
// it into DELAY, which the kernel checks again only after the sweep is over. The step after the
// sweep waits for that check, and the host, still there, is found.
TEST_F(ScanEnginesLab, HostWithAStaleEntryIsStillFoundByArpAlone)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "changing neighbour timers needs root in the workstation namespace";
    const QString silent = lab.env.value(QStringLiteral("ECHO_SILENT")).section(QLatin1Char(' '), 0, 0);
    ASSERT_FALSE(silent.isEmpty()) << "the lab names no echo-silent host";
    const auto table = SystemNeighbourTable();
    const auto entryOf = [&](const QString &address) -> std::optional<NeighbourEntry> {
        for (const NeighbourEntry &e : table->dump().entries)
            if (e.address == address)
                return e;
        return std::nullopt;
    };
    constexpr quint16 Stale = 0x04, Delay = 0x08, Probe = 0x10;

    // The LAN's interface carries the default route.
    const std::optional<DefaultRoute> route = SystemRoutingTable()->defaultRoute();
    ASSERT_TRUE(route && !route->interfaceName.isEmpty());
    std::optional<NeighbourEntry> entry;
    {
        // An entry made now goes STALE after 1.5 to 4.5 s instead of 15 to 45 s. It does so only
        // when its last use is older than delay_first_probe_time by then (else it goes DELAY),
        // so that is shortened too while the entry ages; the sweep runs with both restored.
        const QString neigh = QStringLiteral("/proc/sys/net/ipv4/neigh/%1/").arg(route->interfaceName);
        Sysctl quickReachable(neigh + QStringLiteral("base_reachable_time_ms"), "3000");
        Sysctl quickDelay(neigh + QStringLiteral("delay_first_probe_time"), "1");
        ASSERT_TRUE(quickReachable.ok && quickDelay.ok);
        ASSERT_EQ(QProcess::execute(QStringLiteral("ip"),
                                    {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("to"), silent}),
                  0);
        table->solicit(silent); // one datagram: the kernel asks ARP, the host answers
        for (int i = 0; i < 150 && !(entry && entry->state == Stale); ++i) {
            QTest::qWait(100);
            entry = entryOf(silent);
        }
        ASSERT_TRUE(entry && entry->state == Stale) << "state " << (entry ? entry->state : 0);
    }

    NetworkScan scan(IcmpScanProbe());
    QSignalSpy swept(&scan, &NetworkScan::sweepFinished);
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(scan.start(CheckScanText(kLan)));
    ASSERT_TRUE(swept.wait(10000));
    const SweepResult result = swept.at(0).at(0).value<SweepResult>();
    const QList<NeighbourEntry> after = table->dump().entries;

    // The case this test is about: the kernel has not confirmed the host again during the sweep.
    const auto now = std::find_if(after.begin(), after.end(),
                                  [&](const NeighbourEntry &e) { return e.address == silent; });
    ASSERT_NE(now, after.end());
    EXPECT_TRUE(now->state & (Stale | Delay | Probe)) << "state " << now->state;
    QString mac;
    for (const LabHost &h : lab.hosts)
        if (h.address == silent)
            mac = h.mac;
    EXPECT_TRUE(
        ArpOnlyCandidatesOf(result, after, LocalAddress(), since.elapsed()).pending.contains(ArpOnlyHost{silent, mac}));

    ArpOnlyCheck check([table] { return table->dump(); });
    QSignalSpy decided(&check, &ArpOnlyCheck::finished);
    if (check.start(result, LocalAddress(), since.elapsed())) {
        ASSERT_TRUE(decided.wait(ArpOnlyCheck::DefaultLimitMs + 2000));
    }
    EXPECT_TRUE(check.hosts().contains(ArpOnlyHost{silent, mac}))
        << "state " << now->state << ", confirmed " << now->confirmedAgeMs << " ms ago";
}

} // namespace
