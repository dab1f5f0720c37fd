// The management port scan as the main window runs it, and the options window's port list,
// over fake engines: no packet.
#include "app/ui/QRVNUnit.h"
#include "common/LongOperation.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "hostlist/ScanOps.h"
#include "hostlist/ui/HostListView.h"
#include "settings/Options.h"
#include "settings/ui/QRVNSettingsUnit.h"

#include "Controls.h"
#include "FakeLan.h"
#include "FakePorts.h"
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "QtPrinters.h"
#include "TestText.h"

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace app;
using namespace common;
using namespace hostlist;
using namespace ports;
using namespace settings;

namespace {

// The LAN: which hosts answer echo and which ports they accept. Port answers may be held.
struct PortLan : FakeLan
{
    FakePorts ports;
};

Engines fakeEngines(const std::shared_ptr<PortLan> &lan)
{
    Engines e;
    e.scan.localAddress = [] { return Ip(100); };
    e.scan.probe = FakeLan::probeOf(lan);
    e.ports.connect = [lan](ConnectSchedule &schedule, const ConnectLimits &limits, const std::atomic<bool> &stop) {
        lan->ports.runner()(schedule, limits, stop);
    };
    return e;
}

QStringList column(const TNetworkScannerForm &w, const char *caption)
{
    QStringList values;
    const HostListModel &list = w.hostList();
    for (int i = 0; list.groupCount() > 0 && i < list.groupRowCount(0); ++i)
        values.append(list.cell(0, i, s(caption)));
    return values;
}

struct ErrorBoxCatcher
{
    ErrorBoxCatcher()
    {
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { messages.append(message); });
    }
    ~ErrorBoxCatcher() { SetErrorBoxPresenter(nullptr); }
    QStringList messages;
};

class PortScanWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lan->alive = {Ip(1), Ip(7), Ip(100)};
        lan->ports.open = {{Ip(1), 80}, {Ip(1), 443}, {Ip(7), 22}, {Ip(7), 80}};
        w = std::make_unique<TNetworkScannerForm>(fakeEngines(lan));
    }
    void TearDown() override { lan->ports.held = false; }

    void fillList(const QList<int> &hosts)
    {
        QList<FoundHost> found;
        for (int h : hosts)
            found.append({Ip(h), s("1"), s("128")});
        RebuildFromSweep(w->hostList(), found, {});
    }
    bool waitPortScanEnd()
    {
        return QTest::qWaitFor([this] { return !w->portScanController().isRunning(); }, 10000);
    }
    int portsColumn() const { return w->hostList().ColumnIndex(s("Ports")); }

    std::shared_ptr<PortLan> lan = std::make_shared<PortLan>();
    ErrorBoxCatcher errors;
    std::unique_ptr<TNetworkScannerForm> w;
};

TEST_F(PortScanWindow, DiscoverMenuAndApplicationMenuRunTheScan)
{
    auto *discoverItem = Ctl<QAction>(*w, "ManagementPortScanner");
    auto *menuAction = Ctl<QAction>(*w, "Scan_Ports");
    EXPECT_EQ(discoverItem->text(), s("Management Port Scanner"));
    EXPECT_TRUE(Ctl<QMenu>(*w, "DiscoverPopupMenu")->actions().contains(discoverItem));
    EXPECT_EQ(menuAction->text(), s("Ports"));

    fillList({1, 7, 20});
    auto *view = Ctl<HostListView>(*w, "IPList");
    for (QAction *command : {discoverItem, menuAction}) {
        SCOPED_TRACE(command->objectName().toStdString());
        view->setColumnHidden(portsColumn(), true);
        EXPECT_TRUE(command->isEnabled());
        command->trigger();
        EXPECT_FALSE(view->isColumnHidden(portsColumn()));
        ASSERT_TRUE(waitPortScanEnd());
        EXPECT_EQ(column(*w, "Ports"), (QStringList{s("443,80"), s("80,22"), QString()}));
        EXPECT_EQ(w->statusText(), s("Port Scanning Finished"));
        EXPECT_EQ(w->progressMaximum(), 18);
        EXPECT_EQ(w->progressPosition(), 18);
        EXPECT_FALSE(w->longOperations().isBusy());
    }
    EXPECT_TRUE(errors.messages.isEmpty());
}

TEST_F(PortScanWindow, EmptyListGoesToTheErrorBox)
{
    Ctl<HostListView>(*w, "IPList")->setColumnHidden(portsColumn(), true);
    Ctl<QAction>(*w, "ManagementPortScanner")->trigger();
    EXPECT_EQ(errors.messages, QStringList{s("Index out of bounds")});
    EXPECT_FALSE(Ctl<HostListView>(*w, "IPList")->isColumnHidden(portsColumn()));
    EXPECT_FALSE(w->portScanController().isRunning());
    EXPECT_EQ(lan->ports.connects, 0);
}

// With "Port Scan" on, every scan ends with a port scan of the listed hosts.
TEST_F(PortScanWindow, PortStepFollowsTheNetworkScan)
{
    Ctl<RibbonSwitch>(*w, "PortSlider")->click();
    ASSERT_TRUE(w->options().options().portScan);
    QSignalSpy ports(&w->portScanController(), &PortScanController::finished);
    Ctl<QLineEdit>(*w, "IPEdit")->setText(s("192.0.2.0"));
    QTest::mouseClick(Ctl<RibbonButton>(*w, "NetworkScannerButton"), Qt::LeftButton);
    ASSERT_TRUE(ports.wait(10000));
    EXPECT_EQ(column(*w, "Device IP"), (QStringList{Ip(1), Ip(7), Ip(100)}));
    EXPECT_EQ(column(*w, "Ports"), (QStringList{s("443,80"), s("80,22"), QString()}));
    EXPECT_EQ(w->statusText(), s("Port Scanning Finished"));

    // Off again: a scan is only a scan.
    Ctl<RibbonSwitch>(*w, "PortSlider")->click();
    QSignalSpy scans(&w->scanController(), &ScanController::scanFinished);
    Ctl<QAction>(*w, "Scan_Network")->trigger();
    ASSERT_TRUE(scans.wait(10000));
    QTest::qWait(50);
    EXPECT_EQ(ports.size(), 1);
    EXPECT_TRUE(errors.messages.isEmpty());
}

// The window keeps answering while probes are out: a scan request is refused at once with a
// status text, the options window opens, and the host list keeps its rows.
TEST_F(PortScanWindow, WindowAnswersDuringTheScan)
{
    TQRVNOptionsForm options(w->options(), w->session(), w->macLibrary());
    w->setOptionsWindow(&options);
    fillList({1, 7});
    lan->ports.held = true;
    Ctl<QAction>(*w, "Scan_Ports")->trigger();
    ASSERT_TRUE(w->portScanController().isRunning());

    QTest::mouseClick(Ctl<RibbonButton>(*w, "NetworkScannerButton"), Qt::LeftButton);
    EXPECT_EQ(w->statusText(), s("The port scan is running: wait until it has finished"));
    EXPECT_FALSE(w->scanController().isRunning());
    Ctl<QAction>(*w, "ManagementPortScanner")->trigger();
    EXPECT_EQ(w->statusText(), s("The port scan is running: wait until it has finished"));
    Ctl<QAction>(*w, "Option_Options")->trigger();
    EXPECT_TRUE(options.isVisible());
    EXPECT_EQ(column(*w, "Device IP"), (QStringList{Ip(1), Ip(7)}));

    lan->ports.held = false;
    ASSERT_TRUE(waitPortScanEnd());
    EXPECT_EQ(column(*w, "Ports"), (QStringList{s("443,80"), s("80,22")}));
    EXPECT_EQ(lan->ports.connects, 12);
    EXPECT_TRUE(errors.messages.isEmpty());
}

// --- The options window's "Port Scanner" page ---------------------------------------------------

QStringList shownPorts(const TQRVNOptionsForm &o)
{
    QStringList rows;
    const QTreeWidgetItem *group = o.PortList->topLevelItem(0);
    for (int i = 0; i < group->childCount(); ++i)
        rows.append(group->child(i)->text(0) + u'|' + group->child(i)->text(1));
    return rows;
}

QStringList storedPorts(const TNetworkScannerForm &w)
{
    QStringList ports;
    for (const PortEntry &e : w.options().options().managementPorts)
        ports.append(e.join(u'|'));
    return ports;
}

TEST_F(PortScanWindow, AddPortByKeyboard)
{
    TQRVNOptionsForm o(w->options(), w->session(), w->macLibrary());
    o.show();
    o.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o));
    o.OptionsPager->setCurrentWidget(o.PortScannerPage);
    // Shown by number; the list keeps the order the scan walks.
    EXPECT_EQ(shownPorts(o),
              (QStringList{s("21|FTP"), s("22|SSH"), s("23|Telnet"), s("69|tFTP"), s("80|HTTP"), s("443|HTTPS")}));
    EXPECT_EQ(storedPorts(*w).first(), s("443|HTTPS"));

    // Alt+P reaches the port box, Tab the description box and then the button.
    QTest::keyClick(&o, Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(o.PortEdit->hasFocus());
    QTest::keyClicks(o.PortEdit, s("8080"));
    QTest::keyClick(o.PortEdit, Qt::Key_Tab);
    ASSERT_TRUE(o.DescriptionEdit->hasFocus());
    QTest::keyClicks(o.DescriptionEdit, s("Web Admin"));
    QTest::keyClick(o.DescriptionEdit, Qt::Key_Tab);
    ASSERT_TRUE(o.AddPortButton->hasFocus());
    QTest::keyClick(o.AddPortButton, Qt::Key_Space);
    // The description keeps its space; the new entry goes to the top of the list and shows in
    // its place by number.
    EXPECT_EQ(storedPorts(*w).first(), s("8080|Web Admin"));
    EXPECT_EQ(shownPorts(o).last(), s("8080|Web Admin"));
    EXPECT_EQ(shownPorts(o).size(), 7);
    // The boxes keep their text.
    EXPECT_EQ(o.PortEdit->text(), s("8080"));

    // Return in a box adds as the button does; a quoted description stays whole.
    o.PortEdit->setText(s("3389"));
    o.DescriptionEdit->setText(s("\"Remote Desktop\""));
    QTest::keyClick(o.DescriptionEdit, Qt::Key_Return);
    EXPECT_EQ(storedPorts(*w).first(), s("3389|Remote Desktop"));
    EXPECT_EQ(shownPorts(o).at(6), s("3389|Remote Desktop"));

    // Screen readers read what the user sees.
    for (QWidget *control : {static_cast<QWidget *>(o.PortEdit), static_cast<QWidget *>(o.DescriptionEdit),
                             static_cast<QWidget *>(o.AddPortButton)}) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_TRUE(iface);
        EXPECT_EQ(iface->text(QAccessible::Name), control == o.PortEdit          ? s("Port")
                                                  : control == o.DescriptionEdit ? s("Description")
                                                                                 : s("Add Port"));
    }
}

TEST_F(PortScanWindow, AddPortRefusesWhatIsNoPortNumber)
{
    TQRVNOptionsForm o(w->options(), w->session(), w->macLibrary());
    const QStringList before = storedPorts(*w);
    for (const char *port : {"", "0", "65536", "http", "80 81"}) {
        const qint64 shown = NotifyToast::shownCount();
        o.PortEdit->setText(s(port));
        o.DescriptionEdit->setText(s("x"));
        o.AddPortButton->click();
        ASSERT_EQ(NotifyToast::shownCount(), shown + 1) << port;
        EXPECT_EQ(NotifyToast::history().last().title, s("Invalid User Input"));
        EXPECT_EQ(NotifyToast::history().last().text, s("Enter a port number from 1 to 65535"));
        EXPECT_EQ(storedPorts(*w), before) << port;
        EXPECT_EQ(shownPorts(o).size(), 6);
    }
}

// A port already listed is refused with a message that names it; nothing changes.
TEST_F(PortScanWindow, AddPortRefusesAPortAlreadyListed)
{
    TQRVNOptionsForm o(w->options(), w->session(), w->macLibrary());
    const QStringList before = storedPorts(*w);
    for (const char *port : {"22", " 22", "0443"}) {
        const qint64 shown = NotifyToast::shownCount();
        o.PortEdit->setText(s(port));
        o.DescriptionEdit->setText(s("again"));
        o.AddPortButton->click();
        ASSERT_EQ(NotifyToast::shownCount(), shown + 1) << port;
        EXPECT_EQ(NotifyToast::history().last().title, s("Invalid User Input"));
        EXPECT_TRUE(NotifyToast::history().last().text.startsWith(
            s("Port %1 is already in the list as \"").arg(QString::fromLatin1(port).toInt())))
            << NotifyToast::history().last().text.toStdString();
        EXPECT_EQ(storedPorts(*w), before) << port;
        EXPECT_EQ(shownPorts(o).size(), 6);
    }
}

// Entries leave the list by the "Remove Port" button, the Delete key and the list's context menu;
// the next row takes the selection, and the scan probes what is left.
TEST_F(PortScanWindow, RemovePortsByButtonKeyAndContextMenu)
{
    TQRVNOptionsForm o(w->options(), w->session(), w->macLibrary());
    o.show();
    o.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o));
    o.OptionsPager->setCurrentWidget(o.PortScannerPage);
    auto *remove = o.findChild<QPushButton *>(s("RemovePortButton"));
    auto *action = o.findChild<QAction *>(s("RemovePortAction"));
    ASSERT_TRUE(remove && action);
    EXPECT_FALSE(remove->isEnabled()) << "nothing is selected yet";
    EXPECT_FALSE(action->isEnabled());
    QTreeWidgetItem *group = o.PortList->topLevelItem(0);
    auto rowOf = [&](const char *port) -> QTreeWidgetItem * {
        for (int i = 0; i < group->childCount(); ++i)
            if (group->child(i)->text(0) == s(port))
                return group->child(i);
        return nullptr;
    };

    // The button removes the selected entries, wherever they are in the scan's order.
    o.PortList->setCurrentItem(rowOf("22"));
    rowOf("80")->setSelected(true);
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    EXPECT_EQ(storedPorts(*w), (QStringList{s("443|HTTPS"), s("69|tFTP"), s("23|Telnet"), s("21|FTP")}));
    EXPECT_EQ(shownPorts(o), (QStringList{s("21|FTP"), s("23|Telnet"), s("69|tFTP"), s("443|HTTPS")}));
    ASSERT_EQ(o.PortList->selectedItems().size(), 1);
    EXPECT_EQ(o.PortList->selectedItems().first()->text(0), s("443")) << "the row below the last removed one";

    // The Delete key on the list removes the selected one; the row below takes its place.
    o.PortList->setFocus();
    o.PortList->setCurrentItem(rowOf("23"));
    QTest::keyClick(o.PortList, Qt::Key_Delete);
    EXPECT_EQ(shownPorts(o), (QStringList{s("21|FTP"), s("69|tFTP"), s("443|HTTPS")}));
    EXPECT_EQ(o.PortList->currentItem()->text(0), s("69"));
    QTest::keyClick(o.PortList, Qt::Key_Delete);
    EXPECT_EQ(shownPorts(o), (QStringList{s("21|FTP"), s("443|HTTPS")}));

    // The context menu offers "Remove" with its key.
    EXPECT_EQ(o.PortList->contextMenuPolicy(), Qt::ActionsContextMenu);
    EXPECT_TRUE(o.PortList->actions().contains(action));
    EXPECT_EQ(action->text(), s("Remove"));
    EXPECT_EQ(action->shortcut(), QKeySequence(QKeySequence::Delete));
    o.PortList->setCurrentItem(rowOf("443"));
    action->trigger();
    EXPECT_EQ(storedPorts(*w), QStringList{s("21|FTP")});

    // Screen readers find the button by its name.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(remove);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->text(QAccessible::Name), s("Remove Port"));

    fillList({7});
    lan->ports.open.insert({Ip(7), 21});
    Ctl<QAction>(*w, "Scan_Ports")->trigger();
    ASSERT_TRUE(waitPortScanEnd());
    EXPECT_EQ(column(*w, "Ports"), QStringList{s("21")});
    EXPECT_EQ(lan->ports.connects, 1);
}

// With "Port Scan" on, a scan that finds nothing ends with its own status text: no error box,
// also not from the minute timer.
TEST_F(PortScanWindow, ScanThatFindsNothingEndsQuietlyWithPortScanOn)
{
    lan->alive.clear();
    w->options().update([](QrvnOptions &o) { o.portScan = true; });
    Ctl<QLineEdit>(*w, "IPEdit")->setText(s("192.0.2.0"));
    QSignalSpy scans(&w->scanController(), &ScanController::scanFinished);
    for (int i = 0; i < 2; ++i) {
        if (i == 0)
            QTest::mouseClick(Ctl<RibbonButton>(*w, "NetworkScannerButton"), Qt::LeftButton);
        else
            w->scanController().timerTick();
        ASSERT_TRUE(scans.wait(10000));
        QTest::qWait(100);
        EXPECT_EQ(w->statusText(), s("Scan Finished - 0 Devices Found"));
        EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
        EXPECT_FALSE(w->longOperations().isBusy());
    }
    EXPECT_EQ(lan->ports.connects, 0);
}

// A header click sorts the list the scan walks; later additions keep that order.
TEST_F(PortScanWindow, SortedListStaysSorted)
{
    TQRVNOptionsForm o(w->options(), w->session(), w->macLibrary());
    o.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&o));
    o.OptionsPager->setCurrentWidget(o.PortScannerPage);
    QHeaderView *header = o.PortList->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(0) + 5, 5));
    EXPECT_EQ(storedPorts(*w).join(u' '), s("21|FTP 22|SSH 23|Telnet 69|tFTP 80|HTTP 443|HTTPS"));
    o.PortEdit->setText(s("25"));
    o.DescriptionEdit->setText(s("SMTP"));
    o.AddPortButton->click();
    EXPECT_EQ(storedPorts(*w).join(u' '), s("21|FTP 22|SSH 23|Telnet 25|SMTP 69|tFTP 80|HTTP 443|HTTPS"));
    EXPECT_EQ(shownPorts(o).at(3), s("25|SMTP"));

    // A second click on the same header reverses; the description column sorts by text.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(0) + 5, 5));
    EXPECT_EQ(storedPorts(*w).first(), s("443|HTTPS"));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionPosition(1) + 5, 5));
    EXPECT_EQ(storedPorts(*w).join(u' '), s("21|FTP 80|HTTP 443|HTTPS 25|SMTP 22|SSH 23|Telnet 69|tFTP"));

    // The scan walks the sorted list.
    fillList({7});
    Ctl<QAction>(*w, "Scan_Ports")->trigger();
    ASSERT_TRUE(waitPortScanEnd());
    EXPECT_EQ(column(*w, "Ports"), QStringList{s("80,22")});
}

} // namespace
