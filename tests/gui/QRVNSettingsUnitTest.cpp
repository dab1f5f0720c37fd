/*
 * Checks the options window that is built over a main window's option store, session and MAC
 * library. It covers the caption, starting state and page of each control. It checks that the
 * sweep spin boxes write to the store and read it back, lists the device type vocabulary, and
 * tests two check boxes that reach into the main window: one drives the minute timer, one a host
 * list column. Each test builds a TNetworkScannerForm from engines that only report a local
 * address, then a TQRVNOptionsForm over that window's stores. Tests that act on the main window
 * first hand the options window over with setOptionsWindow.
 */
#include "settings/ui/QRVNSettingsUnit.h"
#include "app/ui/QRVNUnit.h"
#include "common/ui/Ribbon.h"
#include "devices/ui/MACLibraryList.h"
#include "hostlist/ui/HostListView.h"

#include "Controls.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

using namespace app;
using namespace settings;

namespace {

// Only the local address is supplied and every other engine stays default-constructed, so nothing
// in these tests probes the network.
Engines fakeEngines()
{
    Engines engines;
    engines.scan.localAddress = [] { return s("192.0.2.77"); };
    return engines;
}

} // namespace

TEST(QRVNSettingsUnit, ControlsWithCaptionsAndDefaults)
{
    TNetworkScannerForm w(fakeEngines());
    TQRVNOptionsForm o(w.options(), w.session(), w.macLibrary());
    w.setOptionsWindow(&o);
    EXPECT_EQ(o.size(), QSize(500, 360));
    EXPECT_TRUE(o.windowFlags() & Qt::FramelessWindowHint);
    // With WA_QuitOnClose off, closing the options window while it is the last one open does not
    // by itself end the application.
    EXPECT_FALSE(o.testAttribute(Qt::WA_QuitOnClose));

    // Each row names a check box by objectName and gives its caption, its starting state and the
    // title of the QGroupBox that is its direct parent. An empty group means the box has no group
    // box as its direct parent, since the loop turns a missing group box into an empty title.
    struct Check
    {
        const char *name;
        const char *caption;
        bool on;
        const char *group;
    };
    // Only removeoldresults starts checked; every other box starts off.
    const QList<Check> checks = {
        {"RefreshCheck", "Always Refresh List", false, ""},
        {"TimeScanCheck", "Scan Every 1 Minute", false, ""},
        {"ThoroughCheck", "Thorough Scan", false, ""},
        {"AltScanCheck", "Alternate Port Scan Method", false, ""},
        {"AlwaysScanPortsCheck", "Always Scan Ports", false, ""},
        {"ExitButtonCheck", "Exit Button Terminates Application", false, ""},
        {"GetMACManufacturers", "Resolve Manufacturer's", false, "MAC"},
        {"SubTypesCheckBox", "Show Subtypes", false, "Appearance"},
        {"FullShadowCheck", "Full Shadow", false, "Appearance"},
        {"removeoldresults", "Do not remove results of a previous scan", true, "Appearance"},
        {"ShowPortsCheck", "Show Ports", false, "Appearance"},
        {"MACOUIGrouping", "Activate Grouping", false, "MAC OUI Grouping"},
    };
    for (const Check &c : checks) {
        auto *box = o.findChild<QCheckBox *>(s(c.name));
        ASSERT_TRUE(box) << c.name;
        EXPECT_EQ(box->text(), s(c.caption)) << c.name;
        EXPECT_EQ(box->isChecked(), c.on) << c.name;
        EXPECT_TRUE(box->isEnabled()) << c.name;
        // Grouped or not, every box must sit somewhere under the General page.
        EXPECT_TRUE(o.GeneralPage->isAncestorOf(box)) << c.name;
        // Only the direct parent is looked at, so a box nested one widget deeper inside a group
        // box would read as ungrouped.
        auto *group = qobject_cast<QGroupBox *>(box->parentWidget());
        EXPECT_EQ(group ? group->title() : QString(), s(c.group)) << c.name;
    }

    EXPECT_EQ(o.OUIPresentLabel->text(), s("OUI List Not Present"));
    EXPECT_EQ(o.GetUOIListButton->text(), s("Get MAC OUI List"));
    // The two index checks pin entries 7 and 10 to their places, so reordering the theme list
    // fails here as well as changing its length.
    ASSERT_EQ(o.ThemeComboBox->count(), 12);
    EXPECT_EQ(o.ThemeComboBox->currentText(), s("2007 Silver"));
    EXPECT_EQ(o.ThemeComboBox->itemText(7), s("Terminal"));
    EXPECT_EQ(o.ThemeComboBox->itemText(10), s("Windows 7"));
    EXPECT_EQ(o.LanguageComboBox->count(), 1);
    EXPECT_EQ(o.LanguageComboBox->currentIndex(), 0);
    EXPECT_EQ(o.MACOUILevel->minimum(), 0);
    EXPECT_EQ(o.MACOUILevel->maximum(), 10);
    // The level slider runs from 0 to 10 and starts at 3. Setting it to 7 rewrites the label with
    // no event loop turn, so the label must follow the slider synchronously.
    EXPECT_EQ(o.MACOUILevel->value(), 3);
    EXPECT_EQ(o.MACOUILevelLabel->text(), s("Level: 3"));
    o.MACOUILevel->setValue(7);
    EXPECT_EQ(o.MACOUILevelLabel->text(), s("Level: 7"));
    EXPECT_EQ(o.MACOUIGroupingGroup->toolTip(),
              s("The higher the level the most manufacturer names will be grouped. The algorithm used is the "
                "Levenshtein distance."));

    QTabWidget *pager = o.OptionsPager;
    // The Device Types tab at index 1 is listed but disabled, while its tree is already filled at
    // construction, as the check further down shows.
    ASSERT_EQ(pager->count(), 5);
    const QStringList tabs = {s("General"), s("Device Types"), s("Port Scanner"), s("MAC Library"), s("History")};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(pager->tabText(i), tabs.at(i));
    EXPECT_FALSE(pager->isTabEnabled(1));
    // "History": every scan recorded, in the default file, kept forever; no alert.
    EXPECT_EQ(o.RecordScansCheck->text(), s("Record every scan"));
    EXPECT_TRUE(o.RecordScansCheck->isChecked());
    EXPECT_EQ(o.HistoryDatabaseEdit->text(), QString());
    EXPECT_EQ(o.HistoryDatabaseEdit->placeholderText(), s("QRVNHistory.sqlite in the program folder"));
    // The path box starts empty, so only its placeholder shows, and the keep-days box starts at
    // zero.
    EXPECT_EQ(o.KeepDaysSpin->value(), 0);
    EXPECT_EQ(o.NewDevicesAlertCheck->text(), s("Tell me about new devices"));
    EXPECT_FALSE(o.NewDevicesAlertCheck->isChecked());
    EXPECT_EQ(o.NewDevicesMailCheck->text(), s("Send an e-mail about new devices"));
    EXPECT_FALSE(o.NewDevicesMailCheck->isChecked());
    EXPECT_GT(o.DeviceTypesTree->topLevelItemCount(), 0);
    EXPECT_EQ(o.OptionsHeader->title(), s("QRVN Options"));

    EXPECT_EQ(o.PortList->headerItem()->text(0), s("Port"));
    EXPECT_EQ(o.PortList->headerItem()->text(1), s("Description"));
    // The port tree has a single top-level group; the port entries are its children.
    ASSERT_EQ(o.PortList->topLevelItemCount(), 1);
    EXPECT_EQ(o.PortList->topLevelItem(0)->text(0), s("Management Ports"));
    EXPECT_EQ(o.PortEdit->placeholderText(), s("Port Number"));
    EXPECT_EQ(o.DescriptionEdit->placeholderText(), s("Port Description"));
    EXPECT_EQ(o.AddPortButton->text(), s("Add Port"));

    ASSERT_EQ(o.MACLibraryList->columnCount(), 3);
    EXPECT_EQ(o.MACLibraryList->headerItem()->text(0), s("MAC"));
    EXPECT_EQ(o.MACLibraryList->headerItem()->text(1), s("Device Type"));
    EXPECT_EQ(o.MACLibraryList->headerItem()->text(2), s("Sub Type"));
    // Widths are pinned for the first two of the three columns only.
    EXPECT_EQ(o.MACLibraryList->columnWidth(0), 120);
    EXPECT_EQ(o.MACLibraryList->columnWidth(1), 190);
    ASSERT_EQ(o.MACLibraryList->topLevelItemCount(), 1);
    EXPECT_EQ(o.MACLibraryList->topLevelItem(0)->text(0), s("Library"));
    EXPECT_EQ(o.MACLibraryList->Remove->text(), s("Remove"));
}

// The sweep's options: each control edits its option and shows the store's value; the adaptive
// wait's floor and factor are editable only with the adaptive wait on.
TEST(QRVNSettingsUnit, SweepControlsEditTheirOptions)
{
    TNetworkScannerForm w(fakeEngines());
    TQRVNOptionsForm o(w.options(), w.session(), w.macLibrary());
    // Member pointers let one loop cover three int options. shown is the store's starting value,
    // and edited is written through the spin box and must reach the store. Writing shown back
    // through the store must move the box again, so both directions of the binding are checked and
    // each row ends back at its default.
    const struct
    {
        const char *name;
        const char *accessibleName;
        int QrvnOptions::*field;
        int shown, minimum, maximum, edited;
    } spins[] = {
        {"SweepRateSpin", "Echo requests per second", &QrvnOptions::sweepRate, 10000, 10, 100000, 2500},
        {"AdaptiveFloorSpin", "Wait at least (ms)", &QrvnOptions::adaptiveWaitFloorMs, 500, 0, 2000, 800},
        {"AdaptiveFactorSpin", "Times the slowest answer", &QrvnOptions::adaptiveWaitFactor, 4, 1, 20, 6},
    };
    auto *adaptive = o.findChild<QCheckBox *>(s("AdaptiveWaitCheck"));
    ASSERT_TRUE(adaptive);
    // Adaptive wait starts off, which is why only the sweep rate box may be enabled inside the
    // loop.
    EXPECT_FALSE(adaptive->isChecked());
    for (const auto &c : spins) {
        SCOPED_TRACE(c.name);
        auto *spin = o.findChild<QSpinBox *>(s(c.name));
        ASSERT_TRUE(spin);
        EXPECT_EQ(spin->accessibleName(), s(c.accessibleName));
        EXPECT_EQ(spin->value(), c.shown);
        EXPECT_EQ(spin->minimum(), c.minimum);
        EXPECT_EQ(spin->maximum(), c.maximum);
        // The label's mnemonic reaches the box.
        bool labelled = false;
        // Any label whose buddy is this box counts; neither the label's text nor its position is
        // checked.
        for (const QLabel *label : o.findChildren<QLabel *>())
            labelled = labelled || label->buddy() == spin;
        EXPECT_TRUE(labelled);
        // Comparing member pointers singles out the sweep rate row: the floor and factor boxes
        // must be disabled while adaptive wait is off.
        EXPECT_EQ(spin->isEnabled(), c.field == &QrvnOptions::sweepRate);
        spin->setValue(c.edited);
        // setValue emits valueChanged before it returns, so the store holds the new value at once;
        // the sweep rate, for example, goes from 10000 to 2500.
        EXPECT_EQ(w.options().options().*c.field, c.edited);
        // A store change made by update() must be pushed into the box, not only read once when the
        // window is built.
        w.options().update([&](QrvnOptions &opts) { opts.*c.field = c.shown; });
        EXPECT_EQ(spin->value(), c.shown);
    }
    // Turning the check on must set the option and enable both dependent boxes.
    adaptive->click();
    EXPECT_TRUE(w.options().options().adaptiveWait);
    EXPECT_TRUE(o.findChild<QSpinBox *>(s("AdaptiveFloorSpin"))->isEnabled());
    EXPECT_TRUE(o.findChild<QSpinBox *>(s("AdaptiveFactorSpin"))->isEnabled());
    // Turning adaptive wait off from the store side must disable the floor box again.
    w.options().update([](QrvnOptions &opts) { opts.adaptiveWait = false; });
    EXPECT_FALSE(o.findChild<QSpinBox *>(s("AdaptiveFloorSpin"))->isEnabled());
}

// The "Device Types" page lists the vocabulary of the type menus: types with their subtypes.
TEST(QRVNSettingsUnit, DeviceTypesPageListsTypesAndSubtypes)
{
    TNetworkScannerForm w(fakeEngines());
    TQRVNOptionsForm o(w.options(), w.session(), w.macLibrary());
    QStringList shown;
    // Each type becomes "Type: sub, sub". A type without subtypes ends in ": " with nothing after
    // it, as Router and Printer do.
    for (int t = 0; t < o.DeviceTypesTree->topLevelItemCount(); ++t) {
        const QTreeWidgetItem *type = o.DeviceTypesTree->topLevelItem(t);
        QStringList subtypes;
        for (int i = 0; i < type->childCount(); ++i)
            subtypes.append(type->child(i)->text(0));
        shown.append(type->text(0) + s(": ") + subtypes.join(s(", ")));
    }
    // WiFi Bridge appears under both VoIP and WiFi, so a subtype name is not unique across types.
    EXPECT_EQ(shown, (QStringList{
                         s("Computer: PC, Laptop, Notebook, SubNotebook"),
                         s("Server: Storage, Web Server, FTP Server"),
                         s("Router: "),
                         s("VoIP: IP Phone, ATA, VoIP Gateway, IP PBX, WiFi Bridge"),
                         s("Switch: Unmanaged Switch, Smart Switch, Managed Switch"),
                         s("Media: Audio Renderer, Audio/Video Renderer, IP Camera, TV"),
                         s("Printer: "),
                         s("WiFi: Access Point, WiFi Bridge, WiFi Repeater, WiFi Router"),
                         s("Other: Game Console, USB To Ethernet, PDA, Mobile Phone, Embedded Computer"),
                         s("Virtualized: VMWare Server, VMWare Workstation, Bochs, XEN"),
                     }));
}

// Timer1 starts stopped. Each click on the check box flips it, and while it runs its interval is
// 60000 ms.
TEST(QRVNSettingsUnit, ScanEveryMinuteRunsTheMainWindowsTimer)
{
    TNetworkScannerForm w(fakeEngines());
    TQRVNOptionsForm o(w.options(), w.session(), w.macLibrary());
    w.setOptionsWindow(&o);
    o.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
    EXPECT_FALSE(Ctl<QTimer>(w, "Timer1")->isActive());
    o.TimeScanCheck->click();
    EXPECT_TRUE(Ctl<QTimer>(w, "Timer1")->isActive());
    EXPECT_EQ(Ctl<QTimer>(w, "Timer1")->interval(), 60000);
    o.TimeScanCheck->click();
    EXPECT_FALSE(Ctl<QTimer>(w, "Timer1")->isActive());
}

// The column is first confirmed by its caption, so a reordered model fails at that step rather
// than in the hide checks.
TEST(QRVNSettingsUnit, ShowPortsTogglesTheTimeColumn)
{
    TNetworkScannerForm w(fakeEngines());
    TQRVNOptionsForm o(w.options(), w.session(), w.macLibrary());
    w.setOptionsWindow(&o);
    ASSERT_EQ(w.hostList().ColumnCaption(4), s("Time"));
    EXPECT_FALSE(Ctl<HostListView>(w, "IPList")->isColumnHidden(4));
    // The box starts unchecked while the column already shows, so this first click changes nothing
    // visible. Only the second click hides the column, and the third shows it again.
    o.ShowPortsCheck->click(); // on
    EXPECT_FALSE(Ctl<HostListView>(w, "IPList")->isColumnHidden(4));
    o.ShowPortsCheck->click(); // off
    EXPECT_TRUE(Ctl<HostListView>(w, "IPList")->isColumnHidden(4));
    EXPECT_FALSE(Ctl<HostListView>(w, "IPList")->isColumnHidden(8)); // "Ports" is not the column it shows
    o.ShowPortsCheck->click();
    EXPECT_FALSE(Ctl<HostListView>(w, "IPList")->isColumnHidden(4));
}
