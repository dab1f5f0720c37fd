/*
 * Drives the main window built from engines that only report a local address. It covers the host
 * list columns and the ribbon entries that show them, the network box filled from that address,
 * and the status bar panels and their progress rules. It also covers the ribbon buttons with their
 * captions, hints and accessible names, the application menu, the shading, stay-on-top and lock
 * toggles, and keyboard order. Two helpers sit outside the window: AccessibilityEvents installs
 * its own accessibility update handler to record what is announced, and UrlCatcher takes the http
 * URLs the window hands to QDesktopServices, so no browser opens. Each helper puts back the global
 * handler it replaced when it is destroyed.
 */
#include "app/ui/QRVNUnit.h"
#include "common/ServerNames.h"
#include "common/Session.h"
#include "common/Version.h"
#include "common/ui/Ribbon.h"
#include "common/ui/TaskDialog.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/ui/HostListView.h"
#include "settings/ui/QRVNSettingsUnit.h"

#include "Controls.h"
#include "Hints.h"
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QSysInfo>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUrl>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace common;
using namespace hostlist;

namespace {

// The address is captured by value, so the lambda stays valid after the caller's string is gone.
// An empty address is accepted and yields an empty network box.
Engines fakeEngines(const QString &localAddress)
{
    Engines engines;
    engines.scan.localAddress = [localAddress] { return localAddress; };
    return engines;
}

std::unique_ptr<TNetworkScannerForm> makeWindow(const QString &localAddress = s("192.0.2.77"))
{
    return std::make_unique<TNetworkScannerForm>(fakeEngines(localAddress));
}

QString accessibleText(QObject *object, QAccessible::Text which)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    // A null interface gives an empty string, so an object Qt cannot describe fails a comparison
    // instead of being dereferenced.
    return iface ? iface->text(which) : QString();
}

// Records what the program tells assistive technology while it lives. Qt hands events on only while
// an accessibility bridge is active: the offscreen platform has none, so activate() brings up the
// AT-SPI bus where the platform can use it (the ctest entry gui_accessibility runs the tests that
// need it under Xvfb with a session bus of their own).
class AccessibilityEvents
{
public:
    // The name is read when the event arrives, so it records the text the object had at that
    // moment rather than what it says later.
    struct Event
    {
        QObject *object;
        QAccessible::Event type;
        QString name;
    };

    AccessibilityEvents()
    {
        // The event list is static and shared by every instance, so each recorder starts from an
        // empty list. The previous handler is kept so that the destructor can put it back.
        s_events.clear();
        m_previous = QAccessible::installUpdateHandler(&record);
    }
    // Putting the old handler back ends the recording; the list itself is kept until the next
    // constructor or clear().
    ~AccessibilityEvents() { QAccessible::installUpdateHandler(m_previous); }

    // Returns true at once when a bridge is already active. Otherwise it tries only on the xcb
    // platform, with a connected session bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON set. It asks the
    // bus to start org.a11y.Bus and then polls for Qt to report the bridge active.
    static bool activate()
    {
        if (QAccessible::isActive())
            return true;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !bus.isConnected() ||
            !qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
            return false;
        bus.interface()->startService(QStringLiteral("org.a11y.Bus"));
        // 250 rounds of 20 ms give about five seconds before giving up.
        for (int i = 0; i < 250 && !QAccessible::isActive(); ++i)
            QTest::qWait(20);
        return QAccessible::isActive();
    }

    void clear() { s_events.clear(); }
    // The names announced for `object` by events of `type`, in order.
    QStringList names(QObject *object, QAccessible::Event type) const
    {
        QStringList result;
        for (const Event &e : s_events)
            if (e.object == object && e.type == type)
                result.append(e.name);
        return result;
    }

private:
    // The handler has to be a plain function to be installed, which is why it and the event list
    // are static rather than per instance.
    static void record(QAccessibleEvent *event)
    {
        QAccessibleInterface *iface = event->accessibleInterface();
        s_events.append({event->object(), event->type(), iface ? iface->text(QAccessible::Name) : QString()});
    }

    static inline QList<Event> s_events;
    QAccessible::UpdateHandler m_previous = nullptr;
};

// Receives the pages the program asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Only the http scheme is routed to this object's open slot; a URL of another scheme does not
    // reach the list.
    UrlCatcher() { QDesktopServices::setUrlHandler(s("http"), this, "open"); }
    // Unregistering keeps later tests from sending URLs to an object that no longer exists.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(s("http")); }
    QList<QUrl> urls;

public Q_SLOTS:
    // Qt finds this slot by the name "open" given at registration, so it must stay a slot with
    // this name and a QUrl parameter.
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

TEST(QRVNUnit, HostListColumnsAndVisibleColumnEntries)
{
    auto w = makeWindow();
    const QStringList columns = {s("Default"),     s("Status"),   s("Device IP"), s("DNS"), s("Time"),   s("TTL"),
                                 s("Device Type"), s("Sub Type"), s("Ports"),     s("MAC"), s("MAC OUI")};
    HostListModel &model = w->hostList();
    // Eleven model columns. Index 0, Default, is the grouping column and gets no entry in the
    // check group.
    ASSERT_EQ(model.columnTotal(), columns.size());
    for (int i = 0; i < columns.size(); ++i)
        EXPECT_EQ(model.ColumnCaption(i), columns.at(i)) << i;
    EXPECT_EQ(Ctl<HostListView>(*w, "IPList")->hostModel(), &model);

    // The grouping column has no entry; the ten others start ticked, as their columns show.
    CheckGroup *group = Ctl<CheckGroup>(*w, "VisibleColumnsCheckGroup");
    ASSERT_EQ(group->count(), 10);
    for (int i = 0; i < 10; ++i) {
        // Entry i of the check group stands for column i + 1, so captions are compared with an
        // offset of one.
        EXPECT_EQ(group->itemText(i), columns.at(i + 1)) << i;
        EXPECT_TRUE(group->isChecked(i)) << i;
    }
    // The list shows the ten columns from "Status" on.
    EXPECT_TRUE(Ctl<HostListView>(*w, "IPList")->isColumnHidden(0));
    for (int i = 1; i < columns.size(); ++i)
        EXPECT_FALSE(Ctl<HostListView>(*w, "IPList")->isColumnHidden(i)) << i;
}

TEST(QRVNUnit, NetworkBoxHoldsThisComputersNetwork)
{
    struct Case
    {
        const char *localAddress;
        const char *network;
    };
    for (const Case &c : {Case{"192.0.2.77", "192.0.2.0"}, Case{"198.51.100.254", "198.51.100.0"}, Case{"", ""}}) {
        auto w = makeWindow(s(c.localAddress));
        EXPECT_EQ(Ctl<QLineEdit>(*w, "IPEdit")->text(), s(c.network)) << c.localAddress;
        EXPECT_EQ(w->session().startupNetwork(), s(c.network)) << c.localAddress;
        EXPECT_EQ(Ctl<QLineEdit>(*w, "IPEdit")->placeholderText(), s("Enter network to scan"));
        EXPECT_EQ(Ctl<QLineEdit>(*w, "IPEdit")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
}

TEST(QRVNUnit, StartWithoutSettingsFileAtDesignSize)
{
    auto w = makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // A useful size rather than the design's 700 x 550: 1000 x 650 within the screen.
    EXPECT_EQ(w->size(), QSize(1000, 650).boundedTo(w->screen()->availableGeometry().size()));
    EXPECT_EQ(Ctl<Ribbon>(*w, "ToolBarPager")->height(), 158);
    EXPECT_EQ(Ctl<QStatusBar>(*w, "StatusBar")->height(), 19);
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(Ctl<Ribbon>(*w, "ToolBarPager")->titleBar()->title(), s("Quorvane"));
    EXPECT_EQ(Ctl<Ribbon>(*w, "ToolBarPager")->pager()->currentWidget(), Ctl<QWidget>(*w, "MainPage"));
    // With no settings file, the window starts with no history entries and an empty history menu.
    EXPECT_TRUE(w->historyEntries().isEmpty());
    EXPECT_TRUE(Ctl<QMenu>(*w, "HistoryPopup")->actions().isEmpty());
    EXPECT_EQ(w->programVersion(), GetProgramVersion());
    // The minute timer exists from the start with its 60000 ms interval but stays stopped until
    // the option turns it on.
    EXPECT_FALSE(Ctl<QTimer>(*w, "Timer1")->isActive());
    EXPECT_EQ(Ctl<QTimer>(*w, "Timer1")->interval(), 60000);
    EXPECT_EQ(Ctl<QTimer>(*w, "Timer1")->objectName(), s("Timer1"));
}

TEST(QRVNUnit, StatusPanels)
{
    auto w = makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto *caption = Ctl<QStatusBar>(*w, "StatusBar")->findChild<QLabel *>(s("StatusPanel0"));
    auto *text = Ctl<QStatusBar>(*w, "StatusBar")->findChild<QLabel *>(s("StatusPanel1"));
    auto *progress = Ctl<QStatusBar>(*w, "StatusBar")->findChild<QProgressBar *>(s("StatusPanel2"));
    ASSERT_TRUE(caption && text && progress);
    EXPECT_EQ(caption->text(), s("Status"));
    EXPECT_EQ(caption->width(), 80);
    EXPECT_EQ(progress->minimum(), 0);
    EXPECT_TRUE(progress->isTextVisible());

    // The maximum and position are set before the two messages so the test can show that messages
    // leave them alone; 127 of 254 shows as 50%.
    w->setProgressMaximum(254);
    w->setProgressPosition(127);
    w->setStatusText(s("Scanning..."));
    w->setStatusText(s("Scan Finished - 3 Devices Found"));
    EXPECT_EQ(w->statusText(), s("Scan Finished - 3 Devices Found"));
    EXPECT_EQ(text->text(), w->statusText());
    // A message never touches the progress; the bar keeps where the last operation ended.
    EXPECT_EQ(w->progressPosition(), 127);
    EXPECT_EQ(progress->text(), s("50%"));
    // A new operation's maximum keeps the position, within its range.
    w->setProgressMaximum(300);
    EXPECT_EQ(w->progressPosition(), 127);
    // Raising the maximum to 300 left the position at 127, but lowering it to 100 must pull the
    // position down to 100, the new top.
    w->setProgressMaximum(100);
    EXPECT_EQ(w->progressPosition(), 100);
    // An operation with no steps shows an empty bar, not a busy indicator.
    w->setProgressMaximum(0);
    EXPECT_EQ(w->progressMaximum(), 0);
    EXPECT_EQ(w->progressPosition(), 0);
    // The bar's own range must stay non-empty, because a QProgressBar whose minimum equals its
    // maximum shows a busy indicator. The window's accessors still report 0 of 0.
    EXPECT_GT(progress->maximum(), progress->minimum());
    EXPECT_EQ(caption->text(), s("Status"));

    // Resize rule: the status text panel follows the status bar; the indicator keeps to the right.
    for (int width : {700, 900, 640}) {
        // processEvents lets the layout follow each resize before anything is measured. The text
        // panel must stay 208 narrower than the status bar, and the indicator must end 26 pixels
        // before the ribbon's right edge, at every width tried.
        w->resize(width, 550);
        QCoreApplication::processEvents();
        EXPECT_EQ(text->width(), Ctl<QStatusBar>(*w, "StatusBar")->width() - 208) << width;
        EXPECT_EQ(Ctl<ChangeIndicator>(*w, "StatusIndicator")->x(),
                  Ctl<Ribbon>(*w, "ToolBarPager")->width() - Ctl<ChangeIndicator>(*w, "StatusIndicator")->width() - 26)
            << width;
    }
}

TEST(QRVNUnit, RibbonControlsCaptionsAndHints)
{
    auto w = makeWindow();
    struct Control
    {
        const char *name;
        const char *caption;
        const char *hintTitle;
        const char *hintNotes;
        QWidget *page;
    };
    // An empty hintNotes means the button has no help note, so the F1 line is checked only for
    // buttons that have one. A null page marks the title row toggles, which must be checkable
    // instead of living on a page.
    const QList<Control> controls = {
        {"AdvGlowMenuButton3", "History", "", "", Ctl<QWidget>(*w, "MainPage")},
        {"NetworkScannerButton", "Scan Network", "Scan Network", "Start the network scan",
         Ctl<QWidget>(*w, "MainPage")},
        {"AdvGlowMenuButton2", "Discover", "Discover", "Discover Network Information", Ctl<QWidget>(*w, "MainPage")},
        {"ReportsPopUpButton", "Reports", "", "", Ctl<QWidget>(*w, "MainPage")},
        {"StatisticsButton", "Statistics", "", "", Ctl<QWidget>(*w, "MainPage")},
        {"ReportDetailsButton", "Report Details", "", "", Ctl<QWidget>(*w, "MainPage")},
        {"SetReportTitleButton", "Set Report Title", "", "", Ctl<QWidget>(*w, "MainPage")},
        {"AdvGlowButton1", "Address Map", "", "", Ctl<QWidget>(*w, "MainPage")},
        {"GroupButton", "Group By", "", "", Ctl<QWidget>(*w, "ViewsPage")},
        {"SecondLineButton", "Column as Note", "", "", Ctl<QWidget>(*w, "ViewsPage")},
        {"StayOnTopButton", "Stay On Top", "Stay On Top", "Keep the main windows on top of all other windows", nullptr},
        {"LockButton", "Lock Position", "Lock Position", "Lock window possition", nullptr},
        {"ShadowButton", "Shadow", "Shadow", "You can select shadow style from options.", nullptr},
    };
    for (const Control &c : controls) {
        auto *button = w->findChild<QToolButton *>(s(c.name));
        ASSERT_TRUE(button) << c.name;
        EXPECT_EQ(button->text(), s(c.caption)) << c.name;
        EXPECT_EQ(HintTitle(button), s(c.hintTitle)) << c.name;
        EXPECT_EQ(HintNotes(button), s(c.hintNotes)) << c.name;
        if (*c.hintNotes) {
            EXPECT_TRUE(button->toolTip().contains(s("Press F1 for more help."))) << c.name;
        }
        if (c.page) {
            EXPECT_TRUE(c.page->isAncestorOf(button)) << c.name;
        } else {
            EXPECT_TRUE(button->isCheckable()) << c.name;
        }
        // Every button must be announced by its caption and must be reachable by Tab.
        EXPECT_EQ(accessibleText(button, QAccessible::Name), s(c.caption)) << c.name;
        EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << c.name;
    }

    // Drop-down buttons open their menu on a click anywhere on them.
    const QList<QPair<const char *, const char *>> dropDowns = {
        {"AdvGlowMenuButton3", "HistoryPopup"},  {"AdvGlowMenuButton2", "DiscoverPopupMenu"},
        {"ReportsPopUpButton", "ReportsPopUp"},  {"GroupButton", "GroupByPopUp"},
        {"SecondLineButton", "SecondLinePopUp"}, {"MainMenuButton", "AdvPreviewMenu1"}};
    for (const auto &[button, menu] : dropDowns) {
        auto *b = w->findChild<QToolButton *>(s(button));
        ASSERT_TRUE(b && b->menu()) << button;
        EXPECT_EQ(b->menu()->objectName(), s(menu)) << button;
        // With InstantPopup a press anywhere on the button opens its menu; there is no separate
        // arrow part.
        EXPECT_EQ(b->popupMode(), QToolButton::InstantPopup) << button;
    }

    // Pages and groups.
    QTabWidget *pager = Ctl<Ribbon>(*w, "ToolBarPager")->pager();
    ASSERT_EQ(pager->count(), 2);
    EXPECT_EQ(pager->widget(0)->objectName(), s("MainPage"));
    EXPECT_EQ(pager->tabText(0), s("QRVN"));
    EXPECT_EQ(pager->widget(1)->objectName(), s("ViewsPage"));
    EXPECT_EQ(pager->tabText(1), s("Views"));
    const QList<QPair<QWidget *, QStringList>> pageGroups = {
        {Ctl<QWidget>(*w, "MainPage"), {s("Actions"), s("Network"), s("Report Management")}},
        {Ctl<QWidget>(*w, "ViewsPage"), {s("View Options"), s("Visible Columns")}}};
    for (const auto &[page, captions] : pageGroups) {
        QStringList groups;
        for (auto *g : page->findChildren<RibbonGroup *>())
            groups.append(g->caption());
        // findChildren returns the groups in object-tree order, so the captions are sorted before
        // comparing and the order of groups on a page goes unchecked.
        groups.sort();
        EXPECT_EQ(groups, captions);
    }

    // Menus of the pages.
    const QList<QPair<QMenu *, QStringList>> menus = {
        {Ctl<QMenu>(*w, "DiscoverPopupMenu"), {s("Management Port Scanner"), s("Retrieve MAC Addresses")}},
        {Ctl<QMenu>(*w, "GroupByPopUp"), {s("Default"), s("Device Type"), s("MAC OUI")}},
        {Ctl<QMenu>(*w, "SecondLinePopUp"), {s("Device Type"), s("MAC Address"), s("MAC OUI"), s("None")}},
    };
    for (const auto &[menu, captions] : menus) {
        QStringList texts;
        for (auto *a : menu->actions())
            texts.append(a->text());
        // Menu entries are compared in order, including their visible texts.
        EXPECT_EQ(texts, captions) << menu->objectName().toStdString();
    }
    QStringList entryNames;
    for (auto *menu : {Ctl<QMenu>(*w, "GroupByPopUp"), Ctl<QMenu>(*w, "SecondLinePopUp")})
        for (auto *a : menu->actions())
            entryNames.append(a->objectName());
    // The object names of both menus are joined in menu order, Group By first, so moving an entry
    // between menus or within one fails here.
    EXPECT_EQ(entryNames, QStringList({s("GroupByDefault"), s("GroupByType"), s("GroupByVendor"), s("DeviceType1"),
                                       s("MACAddress1"), s("MACOUI1"), s("None1")}));
}

TEST(QRVNUnit, NetworkBoxAndSwitches)
{
    auto w = makeWindow();
    EXPECT_EQ(Ctl<QLineEdit>(*w, "IPEdit")->objectName(), s("IPEdit"));
    EXPECT_EQ(accessibleText(Ctl<QLineEdit>(*w, "IPEdit"), QAccessible::Name), s("Network"));
    auto *label = Ctl<QWidget>(*w, "MainPage")->findChild<QLabel *>(s("IPEditLabel"));
    ASSERT_TRUE(label);
    // The buddy is what lets the label's mnemonic move focus to the box, as the Tab order test
    // uses with Alt+N.
    EXPECT_EQ(label->buddy(), Ctl<QLineEdit>(*w, "IPEdit"));

    struct Switch
    {
        RibbonSwitch *control;
        const char *name;
        const char *hint;
        bool on;
    };
    // Only MACSlider starts on. Space on a focused switch must flip it, so each switch ends in the
    // opposite state, and the test does not flip it back.
    for (const Switch &sw :
         {Switch{Ctl<RibbonSwitch>(*w, "MACSlider"), "MACSlider", "Resolve MAC Addresses", true},
          Switch{Ctl<RibbonSwitch>(*w, "PortSlider"), "PortSlider", "Port Scan", false},
          Switch{Ctl<RibbonSwitch>(*w, "ReverseLookupSlider"), "ReverseLookupSlider", "Reverse DNS Lookup", false}}) {
        EXPECT_EQ(sw.control->objectName(), s(sw.name));
        EXPECT_EQ(sw.control->isChecked(), sw.on) << sw.name;
        EXPECT_EQ(sw.control->onCaption(), s("On"));
        EXPECT_EQ(sw.control->offCaption(), s("Off"));
        EXPECT_EQ(HintTitle(sw.control), s(sw.hint));
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(sw.control);
        ASSERT_TRUE(iface);
        // Each switch is presented to assistive technology as a check box whose checked state
        // matches isChecked.
        EXPECT_EQ(iface->role(), QAccessible::CheckBox) << sw.name;
        EXPECT_EQ(iface->text(QAccessible::Name), s(sw.hint));
        EXPECT_EQ(bool(iface->state().checked), sw.on) << sw.name;
        // The keyboard switches it.
        sw.control->setFocus();
        QTest::keyClick(sw.control, Qt::Key_Space);
        EXPECT_EQ(sw.control->isChecked(), !sw.on) << sw.name;
    }
}

TEST(QRVNUnit, ChangeIndicator)
{
    auto w = makeWindow();
    ChangeIndicator *indicator = Ctl<ChangeIndicator>(*w, "StatusIndicator");
    EXPECT_EQ(indicator->objectName(), s("StatusIndicator"));
    EXPECT_EQ(indicator->text(), s("0"));
    EXPECT_EQ(HintTitle(indicator), s("IP List has changed"));
    EXPECT_TRUE(Ctl<Ribbon>(*w, "ToolBarPager")->isAncestorOf(indicator));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(indicator);
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::StaticText);
    EXPECT_EQ(iface->text(QAccessible::Name), s("IP List has changed"));
    indicator->setText(s("1"));
    // Name keeps the fixed hint title while Value carries the count that was set.
    EXPECT_EQ(iface->text(QAccessible::Value), s("1"));

    QSignalSpy spy(indicator, &ChangeIndicator::doubleClicked);
    QTest::mouseDClick(indicator, Qt::LeftButton);
    // A double click and the Return key each emit doubleClicked once, so keyboard users reach the
    // same action.
    EXPECT_EQ(spy.count(), 1);
    QTest::keyClick(indicator, Qt::Key_Return);
    EXPECT_EQ(spy.count(), 2);
}

TEST(QRVNUnit, ApplicationMenuActions)
{
    auto w = makeWindow();
    struct Entry
    {
        const char *group;
        const char *name;
        const char *caption;
        QKeySequence shortcut;
        bool enabled;
    };
    // The rows follow menu order. group is the text of the separator above each entry, and an
    // empty group means that separator has no text.
    const QList<Entry> entries = {
        {"File", "Menu_Open", "Open Report...", QKeySequence(s("Ctrl+O")), true},
        {"File", "Menu_Save", "Save", QKeySequence(s("Ctrl+S")), true},
        {"File", "Menu_SaveAs", "Save As...", QKeySequence(s("Ctrl+Shift+S")), true},
        {"Scan", "Scan_Network", "Network", QKeySequence(s("F5")), true},
        {"Scan", "Scan_Ports", "Ports", {}, true},
        {"Scan", "Scan_MAC", "Scan MAC Address", {}, true},
        {"Print", "Menu_Print", "Print", {}, false},
        {"Print", "Menu_PrinterSetup", "Printer Setup...", {}, false},
        {"Send", "Send_eMail", "eMail", QKeySequence(s("Ctrl+E")), false},
        // Ctrl+O opens a report, as in other programs; "Options" takes Ctrl+, .
        {"", "Option_Options", "Options", QKeySequence(s("Ctrl+,")), true},
        {"Help", "Help_Help", "Help", {}, true},
        {"Help", "Help_About", "About...", {}, true},
        {"Web Links", "Link_WIKI", "WiKi", {}, true},
        {"Web Links", "Link_Product", "Product Page", {}, true},
        {"Web Links", "Link_Blog", "Blog", {}, true},
        {"", "CheckVersion", "Check Version", {}, false},
    };

    // The menu lists the groups and their entries in this order, then the "Exit" button. "Options"
    // and "Check Version" stand by themselves: a plain rule before each, no heading repeating them.
    QList<QPair<QString, QString>> shown; // group, action name
    // group holds the text of the last separator passed, so each action is tagged with the heading
    // above it. ExitButton is left out of the walk and checked separately as the very last item.
    QString group;
    const QList<QAction *> items = Ctl<QMenu>(*w, "AdvPreviewMenu1")->actions();
    for (auto *a : items) {
        if (a->isSeparator())
            group = a->text();
        else if (a != Ctl<QAction>(*w, "ExitButton"))
            shown.append({group, a->objectName()});
    }
    ASSERT_EQ(shown.size(), entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &e = entries.at(i);
        EXPECT_EQ(shown.at(i).first, s(e.group)) << e.name;
        EXPECT_EQ(shown.at(i).second, s(e.name));
        // Caption, shortcut and enabled state are read from the action found by name under
        // ActionList1, not from the menu list.
        auto *action = Ctl<QObject>(*w, "ActionList1")->findChild<QAction *>(s(e.name));
        ASSERT_TRUE(action) << e.name;
        EXPECT_EQ(action->text(), s(e.caption)) << e.name;
        EXPECT_EQ(action->shortcut(), e.shortcut) << e.name;
        EXPECT_EQ(action->isEnabled(), e.enabled) << e.name;
    }
    EXPECT_EQ(items.last(), Ctl<QAction>(*w, "ExitButton"));
    EXPECT_EQ(Ctl<QAction>(*w, "ExitButton")->text(), s("Exit"));
    for (auto *link : {Ctl<QAction>(*w, "Link_WIKI"), Ctl<QAction>(*w, "Link_Product"), Ctl<QAction>(*w, "Link_Blog")})
        EXPECT_EQ(link->toolTip(), s("Will open in the default browser"));

    // Controls whose work is not built yet are there but cannot be used.
    for (const char *ready :
         {"NetworkScannerButton", "ReportsPopUpButton", "ReportDetailsButton", "SetReportTitleButton"})
        EXPECT_TRUE(Ctl<RibbonButton>(*w, ready)->isEnabled()) << ready;
    // Statistics and Address Map start disabled, while every Discover entry must be enabled.
    for (QWidget *pending : {static_cast<QWidget *>(Ctl<RibbonButton>(*w, "StatisticsButton")),
                             static_cast<QWidget *>(Ctl<RibbonButton>(*w, "AdvGlowButton1"))})
        EXPECT_FALSE(pending->isEnabled()) << pending->objectName().toStdString();
    for (auto *entry : Ctl<QMenu>(*w, "DiscoverPopupMenu")->actions())
        EXPECT_TRUE(entry->isEnabled()) << entry->text().toStdString();
}

TEST(QRVNUnit, WebPagesOpenInTheBrowser)
{
    auto w = makeWindow();
    UrlCatcher catcher;
    Ctl<QAction>(*w, "Help_Help")->trigger();
    Ctl<QAction>(*w, "Link_WIKI")->trigger();
    Ctl<QAction>(*w, "Link_Product")->trigger();
    Ctl<QAction>(*w, "Link_Blog")->trigger();
    const QList<QUrl> expected = {QUrl(s(ServerNames::HelpUrl)), QUrl(s(ServerNames::WikiUrl)),
                                  QUrl(s(ServerNames::ProductUrl)), QUrl(s(ServerNames::BlogUrl))};
    // The URLs must arrive in trigger order. Only the help URL has its path and query pinned to
    // exact text.
    EXPECT_EQ(catcher.urls, expected);
    EXPECT_EQ(catcher.urls.first().path(), s("/index.php"));
    EXPECT_EQ(catcher.urls.first().query(), s("title=QRVN"));
}

TEST(QRVNUnit, AboutBox)
{
    auto w = makeWindow();
    QStringList seen;
    int shown = 0;
    // Each box is passed to the responder instead of waiting for a user. The responder counts
    // calls, keeps the texts of the latest box and answers OK, so two triggers must give two boxes
    // with the same texts.
    TaskDialog::setResponder([&](TaskDialog &box) {
        ++shown;
        seen = {box.instruction(), box.content(), box.footer(), box.expandControlText(), box.collapseControlText()};
        EXPECT_EQ(box.icon(), TaskDialog::Information);
        EXPECT_EQ(box.footerIcon(), TaskDialog::Information);
        EXPECT_EQ(box.commonButtons(), TaskDialog::CommonButtons(TaskDialog::OkButton));
        EXPECT_TRUE(box.customButtons().isEmpty());
        EXPECT_FALSE(box.expandedText().isEmpty());
        EXPECT_EQ(box.parentWidget(), w.get());
        return TaskDialog::OkResult;
    });
    Ctl<QAction>(*w, "Help_About")->trigger();
    Ctl<QAction>(*w, "Help_About")->trigger();
    // The responder is cleared right after the two triggers so it does not carry into later tests.
    TaskDialog::setResponder(nullptr);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(seen,
              QStringList({s("Quorvane"),
                           s("Quorvane, does a fast ping scan of the network and shows all the equipment "
                             "that responds.\nSupports Windows 2000, XP, VISTA and Windows 7(RC1)"),
                           s("Version: ") + GetProgramVersion(), s("Show More information"), s("Hide information")}));
}

TEST(QRVNUnit, ShadingHeightsAndResizeRefusal)
{
    TNetworkScannerForm w(fakeEngines(s("192.0.2.77")));
    TQRVNOptionsForm options(w.options(), w.session(), w.macLibrary());
    w.setOptionsWindow(&options);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    struct Case
    {
        bool fullShadow;
        int height;
    };
    // Without full shadow the shaded height must be 165, with it 56. Each round starts at 720 x
    // 530, so the size restored on unshading is known.
    for (const Case &c : {Case{false, 165}, Case{true, 56}}) {
        w.resize(720, 530);
        options.FullShadowCheck->setChecked(c.fullShadow);
        Ctl<QToolButton>(w, "ShadowButton")->click();
        EXPECT_TRUE(w.isShaded());
        EXPECT_FALSE(w.FormCanResize());
        EXPECT_EQ(w.height(), c.height) << c.fullShadow;
        // The full shadow option is disabled while the window is shaded and enabled again
        // afterwards.
        EXPECT_FALSE(options.FullShadowCheck->isEnabled());
        // Refused while shaded: the size stays, whichever way it is asked.
        w.resize(800, 600);
        EXPECT_EQ(w.size(), QSize(720, c.height)) << c.fullShadow;
        Ctl<QToolButton>(w, "ShadowButton")->click();
        EXPECT_FALSE(w.isShaded());
        EXPECT_TRUE(w.FormCanResize());
        EXPECT_EQ(w.size(), QSize(720, 530)) << c.fullShadow;
        EXPECT_TRUE(options.FullShadowCheck->isEnabled());
        w.resize(800, 600);
        EXPECT_EQ(w.size(), QSize(800, 600));
    }
}

TEST(QRVNUnit, StayOnTopAndLockToggles)
{
    auto w = makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Changing window flags on a shown Qt widget hides it, so after each toggle the window must be
    // visible again and still frameless.
    Ctl<QToolButton>(*w, "StayOnTopButton")->click();
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    Ctl<QToolButton>(*w, "StayOnTopButton")->click();
    EXPECT_FALSE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(w->isVisible());

    Ctl<QToolButton>(*w, "LockButton")->click();
    EXPECT_TRUE(Ctl<Ribbon>(*w, "ToolBarPager")->titleBar()->isMoveLocked());
    Ctl<QToolButton>(*w, "LockButton")->click();
    // The lock only sets the title bar's move lock; both clicks leave the window where it is.
    EXPECT_FALSE(Ctl<Ribbon>(*w, "ToolBarPager")->titleBar()->isMoveLocked());
}

TEST(QRVNUnit, HistoryEntryFillsTheNetworkBox)
{
    auto w = makeWindow();
    w->addHistoryEntry(s("10.0.0.0"));
    w->addHistoryEntry(s("198.51.100.0"));
    w->addHistoryEntry(s("R&D"));
    // Entries are kept exactly as given, even when they are not addresses.
    EXPECT_EQ(w->historyEntries(), QStringList({s("10.0.0.0"), s("198.51.100.0"), s("R&D")}));
    const QList<QAction *> entries = Ctl<QMenu>(*w, "HistoryPopup")->actions();
    ASSERT_EQ(entries.size(), 3);

    entries.at(1)->trigger();
    EXPECT_EQ(Ctl<QLineEdit>(*w, "IPEdit")->text(), s("198.51.100.0"));
    entries.at(2)->trigger();
    // Picking an entry must put R&D into the box with its ampersand intact.
    EXPECT_EQ(Ctl<QLineEdit>(*w, "IPEdit")->text(), s("R&D"));
    EXPECT_EQ(w->statusText(), QString()); // nothing started
    // Filling the box from the history starts nothing: there is no status text and the host list
    // stays without groups.
    EXPECT_EQ(w->hostList().groupCount(), 0);
}

TEST(QRVNUnit, OptionsCommandShowsTheOptionsWindow)
{
    TNetworkScannerForm w(fakeEngines(s("192.0.2.77")));
    TQRVNOptionsForm options(w.options(), w.session(), w.macLibrary());
    w.setOptionsWindow(&options);
    w.show();
    EXPECT_FALSE(options.isVisible());
    Ctl<QAction>(w, "Option_Options")->trigger();
    EXPECT_TRUE(options.isVisible());
    // The options window is not modal. Hiding it through the header's close button or through
    // close() keeps its controls' state for the next time it is shown.
    EXPECT_FALSE(options.isModal());
    // Closing hides the window; it keeps every state.
    options.RefreshCheck->setChecked(true);
    QTest::mouseClick(options.OptionsHeader->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(options.isVisible());
    Ctl<QAction>(w, "Option_Options")->trigger();
    EXPECT_TRUE(options.isVisible());
    EXPECT_TRUE(options.RefreshCheck->isChecked());
    options.close();
    EXPECT_FALSE(options.isVisible());
}

TEST(QRVNUnit, EveryRibbonControlIsNamedForAssistiveTechnology)
{
    auto w = makeWindow();
    const QList<QWidget *> controls = Ctl<Ribbon>(*w, "ToolBarPager")->findChildren<QWidget *>();
    int checked = 0;
    for (QWidget *c : controls) {
        // Only widgets that take Tab focus are checked; scroll areas and menus are skipped.
        if (!(c->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractScrollArea *>(c) || qobject_cast<QMenu *>(c))
            continue;
        ++checked;
        EXPECT_FALSE(accessibleText(c, QAccessible::Name).isEmpty())
            << c->metaObject()->className() << " " << c->objectName().toStdString();
    }
    // Requiring more than 20 checked widgets catches a filter that lets almost nothing through and
    // so passes on nothing.
    EXPECT_GT(checked, 20);
}

TEST(QRVNUnit, TabMovesThroughTheControlsInReadingOrder)
{
    auto w = makeWindow();
    const QList<QWidget *> expected = {Ctl<QToolButton>(*w, "MainMenuButton"),
                                       Ctl<QToolButton>(*w, "StayOnTopButton"),
                                       Ctl<QToolButton>(*w, "LockButton"),
                                       Ctl<QToolButton>(*w, "ShadowButton"),
                                       Ctl<Ribbon>(*w, "ToolBarPager")->pager()->tabBar(),
                                       Ctl<QLineEdit>(*w, "IPEdit"),
                                       Ctl<RibbonButton>(*w, "AdvGlowMenuButton3"),
                                       Ctl<RibbonButton>(*w, "NetworkScannerButton"),
                                       Ctl<RibbonButton>(*w, "AdvGlowMenuButton2"),
                                       Ctl<RibbonSwitch>(*w, "MACSlider"),
                                       Ctl<RibbonSwitch>(*w, "PortSlider"),
                                       Ctl<RibbonSwitch>(*w, "ReverseLookupSlider"),
                                       Ctl<ChangeIndicator>(*w, "StatusIndicator"),
                                       Ctl<HostListView>(*w, "IPList")};
    // Walk the focus chain as Tab does, keeping the widgets that can take focus by Tab.
    QList<QWidget *> visited;
    QWidget *widget = Ctl<QToolButton>(*w, "MainMenuButton");
    // nextInFocusChain visits every widget in the chain, listed or not, so only expected widgets
    // are kept, in the order first seen. The 500-step cap ends the walk if the chain cycles
    // without reaching all of them.
    for (int steps = 0; steps < 500 && visited.size() < expected.size(); ++steps) {
        if (expected.contains(widget) && !visited.contains(widget))
            visited.append(widget);
        widget = widget->nextInFocusChain();
    }
    EXPECT_EQ(visited, expected);

    // Alt+N reaches the network box through its label; Alt+V and Alt+Q switch the pages.
    w->show();
    // Alt mnemonics act only in an active window, so the window is shown and activated before the
    // key presses.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_V, Qt::AltModifier);
    EXPECT_EQ(Ctl<Ribbon>(*w, "ToolBarPager")->pager()->currentWidget(), Ctl<QWidget>(*w, "ViewsPage"));
    QTest::keyClick(w.get(), Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(Ctl<Ribbon>(*w, "ToolBarPager")->pager()->currentWidget(), Ctl<QWidget>(*w, "MainPage"));
    QTest::keyClick(w.get(), Qt::Key_N, Qt::AltModifier);
    EXPECT_TRUE(Ctl<QLineEdit>(*w, "IPEdit")->hasFocus());
}

TEST(QRVNUnit, ChangeIndicatorFitsItsTextAndKeepsItsPlace)
{
    auto w = makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    for (const char *text : {"Change", "-254", "3"}) {
        Ctl<ChangeIndicator>(*w, "StatusIndicator")->setText(s(text));
        // The indicator must grow to hold each text, from the word Change to the single digit 3,
        // while its right edge stays 26 pixels before the ribbon's right edge.
        EXPECT_GE(Ctl<ChangeIndicator>(*w, "StatusIndicator")->width(),
                  Ctl<ChangeIndicator>(*w, "StatusIndicator")->fontMetrics().horizontalAdvance(s(text)))
            << text;
        EXPECT_EQ(Ctl<ChangeIndicator>(*w, "StatusIndicator")->x(),
                  Ctl<Ribbon>(*w, "ToolBarPager")->width() - Ctl<ChangeIndicator>(*w, "StatusIndicator")->width() - 26)
            << text;
    }
}

TEST(QRVNUnit, StatusTextIsReadByAssistiveTechnology)
{
    auto w = makeWindow();
    auto *caption = Ctl<QLabel>(*w, "StatusPanel0");
    auto *text = Ctl<QLabel>(*w, "StatusPanel1");
    QAccessibleInterface *textIface = QAccessible::queryAccessibleInterface(text);
    ASSERT_TRUE(textIface);
    // A status bar is what screen readers watch for messages (the "status" of a live region).
    EXPECT_EQ(textIface->role(), QAccessible::StatusBar);
    for (const char *message : {"Scanning...", "Scan Finished - 35 Devices Found", "<b>R&D</b>"}) {
        w->setStatusText(s(message));
        EXPECT_EQ(textIface->text(QAccessible::Name), s(message));
        EXPECT_EQ(text->text(), s(message));
    }
    // Messages are shown as they are, never as markup.
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    // The caption panel keeps its name.
    EXPECT_EQ(accessibleText(caption, QAccessible::Name), s("Status"));
}

TEST(QRVNUnit, StatusTextChangesAreAnnouncedToAssistiveTechnology)
{
    AccessibilityEvents events;
    // The test is skipped when activate() finds no bridge.
    if (!AccessibilityEvents::activate())
        GTEST_SKIP() << "no accessibility bridge on this platform; the ctest entry gui_accessibility runs this";
    auto w = makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto *caption = Ctl<QLabel>(*w, "StatusPanel0");
    auto *text = Ctl<QLabel>(*w, "StatusPanel1");
    // The record is cleared after the window is shown, so only events from the four messages
    // count.
    events.clear();
    // Each message is announced once with the panel named by it; a repeated one too, since it
    // reports a new operation.
    const QStringList messages = {s("Scanning..."), s("Scan Finished - 35 Devices Found"),
                                  s("Scan Finished - 35 Devices Found"), s("Scan Finished - 3 Devices Found")};
    for (const QString &message : messages)
        w->setStatusText(message);
    // The repeated message must still produce its own NameChanged, giving four names for four
    // messages, while the caption panel must produce none.
    EXPECT_EQ(events.names(text, QAccessible::NameChanged), messages);
    EXPECT_TRUE(events.names(caption, QAccessible::NameChanged).isEmpty());
}

TEST(QRVNUnit, EveryHintShowsForTheSameTime)
{
    auto w = makeWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The style's wake-up delay must match RibbonStyle::HintShowDelay, and each control's centre
    // must give a hint timer list that contains HintHideTime.
    EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), RibbonStyle::HintShowDelay);

    // Controls of the ribbon, its title row and its caption buttons.
    const char *controls[] = {"MinimizeButton",  "MaximizeButton",       "CloseButton", "MainMenuButton",
                              "StayOnTopButton", "NetworkScannerButton", "MACSlider",   "StatusIndicator"};
    for (const char *name : controls) {
        auto *control = Ctl<QWidget>(*w, name);
        EXPECT_FALSE(HintTitle(control).isEmpty()) << name;
        EXPECT_TRUE(hintTimers(control, control->rect().center()).contains(HintHideTime)) << name;
    }
    EXPECT_EQ(HintTitle(Ctl<QWidget>(*w, "CloseButton")), s("Close"));

    // A cell of the host list: its hint shows the cell's text whole.
    HostListModel &hosts = w->hostList();
    // One group with one row is built by hand. appendCells first fills kHostRowCells empty cells,
    // then the address is set in its column.
    hosts.addGroup(s("Device IP"));
    const int row = hosts.appendRow(0);
    hosts.appendCells(0, row, QStringList(kHostRowCells, QString()));
    hosts.setCell(0, row, Column::DeviceIp, s("192.0.2.10"));
    auto *list = Ctl<HostListView>(*w, "IPList");
    // processEvents lets the view catch up with the model before its indexes are used.
    QCoreApplication::processEvents();
    QModelIndex address;
    // The row is a child of the group at index (0, 0). The loop searches for the column that shows
    // the address rather than assuming its position.
    for (int column = 0; column < list->model()->columnCount(list->model()->index(0, 0)); ++column) {
        const QModelIndex cell = list->model()->index(0, column, list->model()->index(0, 0));
        if (cell.data().toString() == s("192.0.2.10"))
            address = cell;
    }
    ASSERT_TRUE(address.isValid());
    EXPECT_TRUE(hintTimers(list->viewport(), list->visualRect(address).center()).contains(HintHideTime));
    EXPECT_EQ(QToolTip::text(), s("192.0.2.10"));

    // Entries of the application menu: the web links show their hint for the same time; an entry
    // without a hint of its own shows none.
    auto *menu = Ctl<QMenu>(*w, "AdvPreviewMenu1");
    // The menu is popped up and must be exposed before its entries are hovered for hints.
    menu->popup(w->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    for (const char *link : {"Link_WIKI", "Link_Product", "Link_Blog"}) {
        const QRect entry = menu->actionGeometry(Ctl<QAction>(*w, link));
        ASSERT_FALSE(entry.isEmpty()) << link;
        EXPECT_TRUE(hintTimers(menu, entry.center()).contains(HintHideTime)) << link;
        EXPECT_EQ(QToolTip::text(), s("Will open in the default browser")) << link;
    }
    for (const char *plain : {"Option_Options", "Help_About", "Menu_SaveAs"}) {
        // An entry without a hint of its own must start no hint timer at all.
        EXPECT_TRUE(hintTimers(menu, menu->actionGeometry(Ctl<QAction>(*w, plain)).center()).isEmpty()) << plain;
    }
    // The menu and the tooltip are closed so they do not outlive the test's window.
    menu->close();
    QToolTip::hideText();
}

TEST(QRVNUnit, ShadingKeepsTheStateTheUserHad)
{
    TNetworkScannerForm w(fakeEngines(s("192.0.2.77")));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *shadow = Ctl<QToolButton>(w, "ShadowButton");

    // A normal window gets its height back.
    w.resize(720, 530);
    shadow->click();
    // Shading keeps the width and sets the height to ShadedHeight; unshading must give back
    // exactly 530.
    EXPECT_EQ(w.size(), QSize(720, TNetworkScannerForm::ShadedHeight));
    shadow->click();
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.size(), QSize(720, 530));

    // A maximised window is shaded at its normal width and is maximised again when unshaded; the
    // size it returns to from there is still the one it had before it was maximised.
    const QRect normal = w.geometry();
    w.showMaximized();
    QTRY_VERIFY(w.isMaximized() && w.size() != normal.size());
    const QSize maximised = w.size();
    ASSERT_NE(maximised, normal.size());
    shadow->click();
    // processEvents lets the change of state settle before the shaded state is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.isShaded());
    EXPECT_FALSE(w.isMaximized());
    EXPECT_EQ(w.size(), QSize(normal.width(), TNetworkScannerForm::ShadedHeight));
    shadow->click();
    QTRY_VERIFY(w.isMaximized());
    QTRY_COMPARE(w.size(), maximised);
    EXPECT_FALSE(w.isShaded());
    w.showNormal();
    QTRY_VERIFY(!w.isMaximized());
    QTRY_COMPARE(w.size(), normal.size());
}

#include "QRVNUnitTest.moc"
