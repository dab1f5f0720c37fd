// The scan engines against the lab LAN, compared with the lab's manifest.
#include "LabManifest.h"

#include "app/Engines.h"
#include "hostlist/HostList.h"
#include "net/Interfaces.h"
#include "scan/GatewayDiscovery.h"
#include "scan/IPUtils.h"
#include "scan/NetworkScan.h"
#include "scan/PingThread.h"
#include "scan/ReverseLookup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kLan = QStringLiteral("192.0.2.0");

// Sets a sysctl of the workstation namespace for the object's life.
class WorkstationSysctl
{
public:
    WorkstationSysctl(const QString &path, const QByteArray &value) : m_path(path)
    {
        QFile f(m_path);
        if (f.open(QIODevice::ReadOnly))
            m_saved = f.readAll().trimmed();
        ok = write(value);
    }
    ~WorkstationSysctl()
    {
        if (!m_saved.isEmpty())
            write(m_saved);
    }
    bool ok = false;

private:
    bool write(const QByteArray &value) const
    {
        QFile f(m_path);
        return f.open(QIODevice::WriteOnly) && f.write(value + '\n') > 0;
    }
    QString m_path;
    QByteArray m_saved;
};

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
    GatewayDiscovery discovery(Engines::real().gatewayOps);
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
    HostListModel list;
    NetworkScan scan(&list);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QSignalSpy status(&scan, &NetworkScan::statusText);

    ScanRequest request;
    request.networkText = QStringLiteral("192.0.2.77");
    request.localAddress = LocalAddress();
    request.gatewayAddress = lab.env.value(QStringLiteral("GATEWAY"));
    const ScanStart start = scan.start(request);
    ASSERT_TRUE(start.started) << qPrintable(start.message);
    EXPECT_EQ(start.network, kLan);
    ASSERT_TRUE(finished.wait(10000));

    const QStringList expected = lab.echoingAddresses();
    EXPECT_EQ(columnOf(list, QStringLiteral("Device IP")), expected);
    EXPECT_EQ(finished.at(0).at(0).toInt(), expected.size());
    EXPECT_EQ(status.last().at(0).toString(), QStringLiteral("Scan Finished - %1 Devices Found").arg(expected.size()));

    const QStringList addresses = columnOf(list, QStringLiteral("Device IP"));
    const QStringList statuses = columnOf(list, QStringLiteral("Status"));
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        QString want;
        if (addresses[i] == lab.env.value(QStringLiteral("WORKSTATION")))
            want = QStringLiteral("This PC");
        if (addresses[i] == lab.env.value(QStringLiteral("GATEWAY")))
            want = QStringLiteral("Gateway");
        EXPECT_EQ(statuses[i], want) << qPrintable(addresses[i]);
        EXPECT_EQ(list.row(0, int(i)).size(), kHostRowCells);
    }
    for (const QString &ttl : columnOf(list, QStringLiteral("TTL")))
        EXPECT_EQ(ttl, QStringLiteral("128"));
    for (const QString &time : columnOf(list, QStringLiteral("Time")))
        EXPECT_GE(time.toInt(), 0);
    for (const QString &silent : lab.env.value(QStringLiteral("ECHO_SILENT")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_FALSE(addresses.contains(silent)) << "echo-silent host listed: " << qPrintable(silent);
}

// Which ICMP errors are this computer's own is decided from its interface list: with
// net.ipv4.ip_nonlocal_bind=1 any address can be bound, so a filter that tried would take the
// router's answers for its own. The filter must hold both ways: the router's time exceeded
// counts (TTL-1 echo, gateway discovery), and in a thorough scan, whose second sweep meets the
// neighbour entries the first left unresolved, this computer's own "unreachable" about a dead
// host never lists it.
TEST_F(ScanEnginesLab, RouterAnswersCountAndDeadHostsStayOutWithNonlocalBind)
{
    const WorkstationSysctl nonlocalBind(QStringLiteral("/proc/sys/net/ipv4/ip_nonlocal_bind"), "1");
    ASSERT_TRUE(nonlocalBind.ok) << "cannot set net.ipv4.ip_nonlocal_bind in the workstation namespace";
    const QString gateway = lab.env.value(QStringLiteral("GATEWAY"));

    for (const IcmpSocketKind kind : {IcmpSocketKind::Datagram, IcmpSocketKind::Raw}) {
        IcmpEchoClient client(SystemInterfaces());
        client.setSocketKind(kind);
        client.setTtl(1);
        client.setDataSize(56);
        client.setTimeout(4000);
        const EchoResult r = client.ping(lab.env.value(QStringLiteral("PROBE_ADDRESS")));
        EXPECT_TRUE(r.replied) << int(kind) << ": " << qPrintable(r.errorText);
        EXPECT_EQ(r.fromAddress, gateway) << int(kind);
        EXPECT_EQ(r.icmpType, 11) << int(kind);
    }

    GatewayDiscovery discovery(Engines::real().gatewayOps);
    QSignalSpy found(&discovery, &GatewayDiscovery::finished);
    discovery.start();
    ASSERT_TRUE(found.wait(15000));
    EXPECT_EQ(found.at(0).at(0).toString(), gateway);
    EXPECT_EQ(found.at(0).at(2).value<GatewayDiscovery::Source>(), GatewayDiscovery::Source::EchoAnswer);

    // Neighbour resolutions that earlier tests started must be over (they fail after about
    // 3 s), so that the second sweep meets the first sweep's own, as on a quiet network.
    QTest::qWait(3500);
    HostListModel list;
    NetworkScan scan(&list, IcmpScanProbe());
    QSignalSpy finished(&scan, &NetworkScan::finished);
    ScanRequest request;
    request.networkText = kLan;
    request.thorough = true;
    request.localAddress = LocalAddress();
    request.gatewayAddress = gateway;
    const ScanStart start = scan.start(request);
    ASSERT_TRUE(start.started) << qPrintable(start.message);
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(columnOf(list, QStringLiteral("Device IP")), lab.echoingAddresses());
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
    ReverseLookup lookup;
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
