// The management port scan with real TCP connects against the lab LAN, compared with the lab's
// manifest; and the real main window staying responsive while probes wait for silent addresses.
#include "LabManifest.h"

#include "app/ui/QRVNUnit.h"
#include "common/LongOperation.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "hostlist/ScanOps.h"
#include "ports/ManagementPorts.h"
#include "ports/PortScan.h"
#include "ports/TcpConnect.h"
#include "scan/IPUtils.h"
#include "settings/Options.h"

#include "../../gui/Controls.h"
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace app;
using namespace common;
using namespace hostlist;
using namespace ports;
using namespace scan;

namespace {

// The cell a host should get from the default list: the manifest's ports that the list holds,
// in the list's order.
QString ExpectedCell(const LabHost &host)
{
    const QStringList open = host.ports.split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList cell;
    for (const PortEntry &entry : DefaultManagementPorts()) {
        if (open.contains(entry.value(0)))
            cell.append(entry.value(0));
    }
    return cell.join(QLatin1Char(','));
}

// Dead host addresses of the LAN: nothing behind them answers ARP.
QStringList DeadAddresses(const LabManifest &lab, int count)
{
    QStringList dead;
    for (int n = 254; n >= 1 && dead.size() < count; --n) {
        const QString a = QStringLiteral("192.0.2.%1").arg(n);
        if (std::none_of(lab.hosts.begin(), lab.hosts.end(), [&](const LabHost &h) { return h.address == a; }))
            dead.append(a);
    }
    return dead;
}

class PortScanLab : public ::testing::Test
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

TEST_F(PortScanLab, EveryHostsOpenPortsMatchTheManifest)
{
    PortScanRequest request;
    for (const LabHost &h : lab.hosts)
        request.addresses.append(h.address);
    const QStringList dead = DeadAddresses(lab, 2);
    request.addresses += dead;
    request.ports = ProbePortsOf(DefaultManagementPorts());

    for (const bool alternate : {false, true}) {
        SCOPED_TRACE(alternate ? "alternate method" : "main method");
        request.alternate = alternate;
        PortScan scan(TcpConnectRunner());
        QSignalSpy progress(&scan, &PortScan::probeFinished);
        QSignalSpy finished(&scan, &PortScan::finished);
        ASSERT_TRUE(scan.start(request));
        ASSERT_TRUE(finished.wait(15000));
        EXPECT_EQ(progress.size(), request.probeCount());
        const auto result = finished.at(0).at(0).value<PortScanResult>();
        ASSERT_EQ(result.addresses, request.addresses);
        for (int h = 0; h < int(lab.hosts.size()); ++h)
            EXPECT_EQ(result.portsCell(h), ExpectedCell(lab.hosts.at(h))) << qPrintable(lab.hosts.at(h).address);
        for (int d = 0; d < int(dead.size()); ++d)
            EXPECT_EQ(result.portsCell(int(lab.hosts.size()) + d), QString()) << qPrintable(dead.at(d));
    }
}

// Every probe of a silent address waits for its own time-out, all at once: the address costs
// one time-out, not one per port (the system's own connect time-out is minutes).
TEST_F(PortScanLab, DeadAddressCostsAtMostTheTimeOut)
{
    const QStringList dead = DeadAddresses(lab, 1);
    ASSERT_EQ(dead.size(), 1);
    PortScanRequest request;
    request.addresses = dead;
    request.ports = ProbePortsOf(DefaultManagementPorts());
    PortScan scan(TcpConnectRunner());
    QSignalSpy finished(&scan, &PortScan::finished);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(scan.start(request));
    ASSERT_TRUE(finished.wait(15000));
    const qint64 elapsed = clock.elapsed();
    EXPECT_EQ(finished.at(0).at(0).value<PortScanResult>().portsCell(0), QString());
    EXPECT_LT(elapsed, request.timeoutMs + 1000);
}

TEST_F(PortScanLab, MainWindowScansPortsAndAnswersMeanwhile)
{
    QStringList errors;
    SetErrorBoxPresenter([&](QWidget *, const QString &message) { errors.append(message); });
    struct RestoreErrorBox
    {
        ~RestoreErrorBox() { SetErrorBoxPresenter(nullptr); }
    } restore;

    TNetworkScannerForm w(Engines::real());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    // The scan's port step: "Port Scan" on, then "Scan Network".
    Ctl<RibbonSwitch>(w, "PortSlider")->click();
    QSignalSpy portsDone(&w.portScanController(), &PortScanController::finished);
    Ctl<QLineEdit>(w, "IPEdit")->setText(QStringLiteral("192.0.2.0"));
    QTest::mouseClick(Ctl<RibbonButton>(w, "NetworkScannerButton"), Qt::LeftButton);
    ASSERT_TRUE(portsDone.wait(20000)) << qPrintable(errors.join(QLatin1Char('\n')));
    const QStringList addresses = columnOf(w.hostList(), QStringLiteral("Device IP"));
    EXPECT_EQ(addresses, lab.echoingAddresses());
    const QStringList cells = columnOf(w.hostList(), QStringLiteral("Ports"));
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const auto host = std::find_if(lab.hosts.begin(), lab.hosts.end(),
                                       [&](const LabHost &h) { return h.address == addresses[i]; });
        ASSERT_NE(host, lab.hosts.end());
        EXPECT_EQ(cells[i], ExpectedCell(*host)) << qPrintable(addresses[i]);
    }
    EXPECT_EQ(w.statusText(), QStringLiteral("Port Scanning Finished"));
    const int probes = int(addresses.size() * DefaultManagementPorts().size());
    EXPECT_EQ(w.progressMaximum(), probes);
    EXPECT_EQ(w.progressPosition(), probes);

    // Rows of silent addresses (from a report of another day) keep probes waiting for their
    // time-out; the event loop turns all the while and a click is answered at once. The
    // addresses sit behind the router on the world's link, where nobody holds them: no answer
    // comes before the router's own address resolution gives up, well after the time-out. (The
    // sweep above has just resolved the LAN's dead addresses, so they would fail sooner.)
    const QString world = lab.env.value(QStringLiteral("PROBE_ADDRESS")).section(QLatin1Char('.'), 0, 2);
    ASSERT_FALSE(world.isEmpty());
    const QStringList dead = {world + QStringLiteral(".201"), world + QStringLiteral(".202"),
                              world + QStringLiteral(".203")};
    QList<FoundHost> old;
    for (const QString &a : dead)
        old.append({a, {}, {}});
    MergeFromSweep(w.hostList(), old);
    qint64 longestGap = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, &w, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    QElapsedTimer clock;
    clock.start();
    Ctl<QAction>(w, "Scan_Ports")->trigger();
    ASSERT_TRUE(w.portScanController().isRunning());
    sinceTick.start();
    ticker.start();
    QTest::qWait(300);
    QTest::mouseClick(Ctl<RibbonButton>(w, "NetworkScannerButton"), Qt::LeftButton);
    EXPECT_EQ(w.statusText(), QStringLiteral("The port scan is running: wait until it has finished"));
    EXPECT_TRUE(w.portScanController().isRunning());
    ASSERT_TRUE(portsDone.wait(15000));
    ticker.stop();
    const qint64 elapsed = clock.elapsed();
    // The scan did wait for the silent addresses, and the window never stood still meanwhile.
    EXPECT_GE(elapsed, w.portScanController().timeoutMs() - 100);
    EXPECT_LT(longestGap, 250) << "the event loop stood still for " << longestGap << " ms";
    const QStringList after = columnOf(w.hostList(), QStringLiteral("Ports"));
    for (int i = 0; i < int(dead.size()); ++i)
        EXPECT_EQ(after.at(i), QString()) << qPrintable(dead.at(i)); // merged rows sit on top
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

} // namespace
