// The scan engines against the lab LAN, compared with the lab's manifest.
#include "LabManifest.h"

#include "app/Engines.h"
#include "hostlist/HostList.h"
#include "scan/GatewayDiscovery.h"
#include "scan/IPUtils.h"
#include "scan/NetworkScan.h"
#include "scan/PingThread.h"
#include "scan/ReverseLookup.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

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
    const NetworkCheck network = CheckNetworkText(QStringLiteral("192.0.2.77"));
    ASSERT_TRUE(network.ok) << qPrintable(network.message);
    EXPECT_EQ(network.network, kLan);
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
    for (const QString &silent : lab.env.value(QStringLiteral("ECHO_SILENT")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        EXPECT_FALSE(result.addresses().contains(silent)) << "echo-silent host listed: " << qPrintable(silent);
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
