// The real main window asks the lab's hosts for their own names after a scan: each host's "DNS"
// cell, its hint and its suggested type against names.tsv, and how long after the sweep the
// names arrive.
#include "LabManifest.h"
#include "LabWindow.h"

#include "app/Workbench.h"
#include "app/ui/QRVNUnit.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "names/NameController.h"
#include "scan/ScanController.h"

#include "../../gui/Controls.h"
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

using namespace app;
using namespace common;

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(NamesWindowLab, TheListShowsEachHostsNamesAndSuggestedTypeSoonAfterTheSweep)
{
    const LabManifest lab = LabManifest::load();
    ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
    const QList<LabNames> deviceNames = LabNames::load();
    ASSERT_FALSE(deviceNames.isEmpty()) << "no names.tsv in the lab's state";

    LabWindow window;
    ASSERT_TRUE(window.show());
    TNetworkScannerForm &w = window.window();
    const QStringList &errors = window.errors;
    ASSERT_TRUE(w.options().options().askDeviceNames); // on by default
    Ctl<RibbonSwitch>(w, "ReverseLookupSlider")->click();

    // From the sweep's end (the scan hands its hosts on) to the last name in the list.
    QElapsedTimer sinceSweep;
    qint64 namesAfterMs = -1;
    QObject::connect(&w.scanController(), &ScanController::scanFinished, &w, [&] { sinceSweep.start(); });
    QObject::connect(&w.workbench().names(), &NameController::namesApplied, &w,
                     [&] { namesAfterMs = sinceSweep.isValid() ? sinceSweep.elapsed() : -1; });
    QTest::mouseClick(Ctl<RibbonButton>(w, "NetworkScannerButton"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return namesAfterMs >= 0; }, 30000)) << qPrintable(errors.join(u'\n'));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !w.workbench().isFollowingScan() && !w.longOperations().isBusy(); }, 60000));
    std::printf("[ names ] the devices' names were in the list %lld ms after the sweep ended (goal: 1500 ms)\n",
                static_cast<long long>(namesAfterMs));
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));

    const HostListModel &list = w.hostList();
    const QModelIndex group = list.index(0, 0);
    const int dnsColumn = list.ColumnIndex(Column::Dns);
    const int typeColumn = list.ColumnIndex(Column::DeviceType);
    int named = 0;
    for (int i = 0; i < list.groupRowCount(0); ++i) {
        const QString address = list.cell(0, i, Column::DeviceIp);
        const QString hint = list.index(i, dnsColumn, group).data(Qt::ToolTipRole).toString();
        const std::string where = QString(address + u' ' + hint).toStdString();
        // The shown name: a PTR name wins over every device's.
        EXPECT_EQ(list.cell(0, i, Column::Dns), ExpectedShownName(lab, deviceNames, address)) << where;
        QString suggestion = s("-");
        for (const LabNames &n : deviceNames) {
            if (n.address != address)
                continue;
            ++named;
            suggestion = n.suggestion;
            // Every name the host announces is in the hint with its source.
            if (n.foundName() != list.cell(0, i, Column::Dns))
                EXPECT_TRUE(hint.contains(QString(s("Also ") + n.source() + s(": ") + n.foundName()))) << where;
            else
                EXPECT_TRUE(hint.contains(QString(s("From ") + n.source()))) << where;
        }
        // Nobody set a type: the suggestion shows as one, and reads as one.
        const QModelIndex type = list.index(i, typeColumn, group);
        EXPECT_EQ(list.cell(0, i, Column::DeviceType), QString()) << where;
        const QString typeName = suggestion.section(u'/', 0, 0);
        EXPECT_EQ(type.data(Qt::DisplayRole).toString(), suggestion == s("-") ? QString() : QString(typeName + u'?'))
            << where;
        EXPECT_EQ(type.data(Qt::AccessibleTextRole).toString(),
                  suggestion == s("-") ? QString() : QString(typeName + s(" (suggested)")))
            << where;
    }
    EXPECT_EQ(named, deviceNames.size()); // every responder's host was listed
}

} // namespace
