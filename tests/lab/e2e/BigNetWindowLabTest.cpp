// The real main window on the lab's routed /16 (lab.sh bignet): typed into the network box, it
// lists exactly the live hosts of bignet.tsv, and Stop keeps what a scan found so far. Runs only
// with the large ranges up (the test lab_bignet_window brings them up and down).
#include "LabManifest.h"
#include "LabWindow.h"

#include "app/Workbench.h"
#include "app/ui/QRVNUnit.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "scan/ScanController.h"

#include "../../gui/Controls.h"
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;
using namespace common;

namespace {

const QString BigNetwork = QStringLiteral("198.18.0.0/16");

// The live addresses of one network of bignet.tsv (address, network, role).
QSet<QString> BigNetLive(const QString &network)
{
    QSet<QString> live;
    for (const QStringList &f : LabManifest::table(QStringLiteral("bignet.tsv"))) {
        if (f.size() == 3 && f[1] == network && f[2] == QLatin1String("live"))
            live.insert(f[0]);
    }
    return live;
}

bool InAddressOrder(const QStringList &addresses)
{
    return std::is_sorted(addresses.begin(), addresses.end(), [](const QString &a, const QString &b) {
        return QHostAddress(a).toIPv4Address() < QHostAddress(b).toIPv4Address();
    });
}

QString Missing(const QSet<QString> &want, const QSet<QString> &have)
{
    QStringList out = (want - have).values();
    out.sort();
    return out.mid(0, 10).join(QLatin1Char(' '));
}

TEST(BigNetWindowLab, TheSlashSixteenListsExactlyItsLiveHostsAndStopKeepsWhatWasFound)
{
    const QSet<QString> live = BigNetLive(BigNetwork);
    ASSERT_EQ(live.size(), 300) << "the large ranges are not up (tests/lab/lab.sh bignet)";

    LabWindow window;
    ASSERT_TRUE(window.show());
    TNetworkScannerForm &w = window.window();
    const QStringList &errors = window.errors;

    auto *edit = Ctl<QLineEdit>(w, "IPEdit");
    auto *scanButton = Ctl<RibbonButton>(w, "NetworkScannerButton");
    auto *stop = Ctl<QPushButton>(w, "StopButton");
    ScanController &scan = w.scanController();
    QSignalSpy finished(&scan, &ScanController::scanFinished);
    const auto rows = [&] { return columnOf(w.hostList(), QStringLiteral("Device IP")); };

    // First a scan stopped once its rows have started to come in: an empty list shows them arrive.
    edit->setText(BigNetwork);
    QTest::mouseClick(scanButton, Qt::LeftButton);
    ASSERT_TRUE(scan.isRunning()) << qPrintable(errors.join(u'\n'));
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_EQ(w.progressMaximum(), 65534); // without the network and broadcast addresses
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows().size() >= 20; }, 20000)) << rows().size();
    QTest::mouseClick(stop, Qt::LeftButton);
    EXPECT_FALSE(scan.isRunning());
    EXPECT_FALSE(w.longOperations().isBusy());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(scanButton->isEnabled());
    ASSERT_EQ(finished.size(), 1);
    const QStringList kept = rows();
    const QSet<QString> keptSet(kept.begin(), kept.end());
    EXPECT_GE(kept.size(), 20);
    EXPECT_LT(kept.size(), live.size()); // stopped well before the sweep's end
    EXPECT_EQ(keptSet.size(), kept.size());
    EXPECT_EQ(Missing(keptSet, live), QString()); // each kept row is a live host
    EXPECT_TRUE(InAddressOrder(kept));
    EXPECT_EQ(w.statusText(), QStringLiteral("Scan Stopped - %1 Devices Found").arg(kept.size()));
    // Nothing arrives after the stop, and no step follows it.
    QTest::qWait(300);
    EXPECT_EQ(rows(), kept);
    EXPECT_EQ(finished.size(), 1);

    // Then the whole /16: exactly the live hosts, neither the blackholed nor the "unreachable"
    // half adds one.
    QTest::mouseClick(scanButton, Qt::LeftButton);
    ASSERT_TRUE(scan.isRunning()) << qPrintable(errors.join(u'\n'));
    ASSERT_TRUE(finished.wait(60000));
    const QStringList all = rows();
    const QSet<QString> allSet(all.begin(), all.end());
    EXPECT_EQ(all.size(), live.size());
    EXPECT_EQ(allSet, live) << "missing " << qPrintable(Missing(live, allSet)) << "; extra "
                            << qPrintable(Missing(allSet, live));
    EXPECT_TRUE(InAddressOrder(all));
    EXPECT_EQ(w.statusText(), QStringLiteral("Scan Finished - %1 Devices Found").arg(live.size()));
    EXPECT_EQ(w.historyEntries(), QStringList{BigNetwork});

    // The steps after the scan (MAC addresses, device names) end, and the list keeps its rows.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !w.workbench().isFollowingScan() && !w.longOperations().isBusy(); }, 60000));
    EXPECT_EQ(rows(), all);
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
}

} // namespace
