// The real main window with the real engines on the lab LAN, compared with the lab's manifest.
#include "LabManifest.h"
#include "LabWindow.h"

#include "app/ui/QRVNUnit.h"
#include "common/Session.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "scan/IPUtils.h"
#include "scan/NetworkScan.h"

#include "../../gui/Controls.h"
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using namespace common;
using namespace hostlist;
using namespace scan;

namespace {

TEST(MainWindowLab, ScanFindsTheLanMarksTheGatewayAndNamesTheHosts)
{
    const LabManifest lab = LabManifest::load();
    ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
    const QString workstation = lab.env.value(QStringLiteral("WORKSTATION"));
    const QString router = lab.env.value(QStringLiteral("GATEWAY"));
    const QString routerMac = lab.env.value(QStringLiteral("GATEWAY_MAC"));
    ASSERT_EQ(LocalAddress(), workstation) << "not running inside the lab's workstation namespace";

    // The real engines, with a settings file of this test's own.
    LabWindow window;
    ASSERT_TRUE(window.show());
    TNetworkScannerForm &w = window.window();
    const QStringList &errors = window.errors;
    EXPECT_EQ(Ctl<QLineEdit>(w, "IPEdit")->text(), QStringLiteral("192.0.2.0"));

    // Start-up discovery: the router answers the TTL-1 echo; its MAC comes from the neighbour table.
    const QString hint = QStringLiteral("Gateway IP : ") + router + QStringLiteral("\r\n") +
                         QStringLiteral("Gateway MAC: ") + routerMac;
    ASSERT_TRUE(QTest::qWaitFor([&] { return HintNotes(Ctl<QToolButton>(w, "MainMenuButton")) == hint; }, 15000))
        << qPrintable(HintNotes(Ctl<QToolButton>(w, "MainMenuButton")));
    EXPECT_EQ(w.session().gatewayAddress(), router);
    EXPECT_EQ(w.session().gatewayMac(), routerMac);

    Ctl<RibbonSwitch>(w, "ReverseLookupSlider")->click();
    ASSERT_TRUE(Ctl<RibbonSwitch>(w, "ReverseLookupSlider")->isChecked());

    ScanController *scan = &w.scanController();
    QSignalSpy finished(scan, &ScanController::scanFinished);
    QTest::mouseClick(Ctl<RibbonButton>(w, "NetworkScannerButton"), Qt::LeftButton);
    ASSERT_TRUE(scan->isRunning()) << qPrintable(errors.join(QLatin1Char('\n')));
    EXPECT_EQ(w.historyEntries(), QStringList{QStringLiteral("192.0.2.0")});
    // A second click at once is refused, and no second scan runs.
    QTest::mouseClick(Ctl<RibbonButton>(w, "NetworkScannerButton"), Qt::LeftButton);
    EXPECT_EQ(w.statusText(), QStringLiteral("A scan is running: wait until it has finished"));
    EXPECT_EQ(w.historyEntries().size(), 1);

    ASSERT_TRUE(finished.wait(10000));
    const QStringList expected = lab.echoingAddresses();
    EXPECT_EQ(w.statusText(), QStringLiteral("Scan Finished - %1 Devices Found").arg(expected.size()));
    // "Resolve MAC Addresses" is on: the MAC step follows the sweep at once, its progress over
    // the rows the sweep listed.
    EXPECT_EQ(w.progressMaximum(), expected.size() - 1);
    EXPECT_EQ(Ctl<ChangeIndicator>(w, "StatusIndicator")->text(), QString::number(expected.size()));

    const HostListModel &list = w.hostList();
    const QStringList addresses = columnOf(list, QStringLiteral("Device IP"));
    EXPECT_EQ(addresses, expected);
    const QStringList statuses = columnOf(list, QStringLiteral("Status"));
    const QStringList ttls = columnOf(list, QStringLiteral("TTL"));
    // A PTR name where the lab's DNS has one, else the name the device gives itself.
    const QList<LabNames> deviceNames = LabNames::load();
    QStringList ptrNames;
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        QString want;
        if (addresses[i] == workstation)
            want = QStringLiteral("This PC");
        if (addresses[i] == router)
            want = QStringLiteral("Gateway");
        EXPECT_EQ(statuses[i], want) << qPrintable(addresses[i]);
        EXPECT_EQ(ttls[i], QStringLiteral("128")) << qPrintable(addresses[i]);
        EXPECT_EQ(list.row(0, int(i)).size(), kHostRowCells);
        ptrNames << ExpectedShownName(lab, deviceNames, addresses[i]);
    }
    EXPECT_TRUE(statuses.contains(QStringLiteral("This PC")));
    EXPECT_TRUE(statuses.contains(QStringLiteral("Gateway")));

    // The names follow the sweep as the resolver and the devices answer.
    EXPECT_TRUE(QTest::qWaitFor([&] { return columnOf(list, QStringLiteral("DNS")) == ptrNames; }, 15000));
    EXPECT_EQ(columnOf(list, QStringLiteral("DNS")), ptrNames);

    QTest::qWait(200);
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(scan->isRunning());
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(QLatin1Char('\n')));
}

} // namespace
