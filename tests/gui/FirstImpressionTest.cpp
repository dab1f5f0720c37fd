// A new user's first look: the window's size and place, columns that show their contents, the
// visible-columns entries, the keyboard, and text that reads in every theme.
#include "app/ui/QRVNUnit.h"
#include "common/ui/Ribbon.h"
#include "common/ui/ThemedStyle.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/ui/HostListPresentation.h"
#include "hostlist/ui/HostListView.h"
#include "settings/Options.h"
#include "settings/Themes.h"
#include "settings/ui/QRVNSettingsUnit.h"
#include "settings/ui/ThemeLooks.h"
#include "summaries/ui/AddressSpace.h"
#include "summaries/ui/StatisticsUnit.h"
#include "summaries/ui/WhatChanged.h"

#include "Controls.h"
#include "FakeLan.h"
#include "QtPrinters.h"
#include "TestText.h"
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace hostlist;
using namespace settings;

namespace {

const QStringList AllTen = lines(
    {"Status", "Device IP", "DNS", "Time", "TTL", "Device Type", "Sub Type", "Ports", "MAC", "MAC OUI"});

Engines engines(const std::shared_ptr<QStringList> &alive = std::make_shared<QStringList>(),
                const QString &settingsDirectory = QString())
{
    Engines e;
    e.scan.localAddress = [] { return s("192.0.2.100"); };
    e.scan.probe = FakeEchoProbe(alive);
    e.settings.directory = settingsDirectory;
    return e;
}

struct RestoreDesignTheme
{
    ~RestoreDesignTheme()
    {
        SetDesktopSchemeSource(nullptr);
        ApplyTheme(DesignTheme);
    }
};

QStringList checkedEntries(TNetworkScannerForm &w)
{
    auto *group = Ctl<CheckGroup>(w, "VisibleColumnsCheckGroup");
    QStringList checked;
    for (int i = 0; i < group->count(); ++i)
        if (group->isChecked(i))
            checked.append(group->itemText(i));
    return checked;
}

QStringList shownColumns(TNetworkScannerForm &w)
{
    auto *view = Ctl<HostListView>(w, "IPList");
    QStringList shown;
    for (int c = 0; c < w.hostList().columnTotal(); ++c)
        if (!view->isColumnHidden(c))
            shown.append(w.hostList().ColumnCaption(c));
    return shown;
}

void writeSettings(const QString &dir, const QStringList &content)
{
    QFile file(dir + s("/QRVNSettings.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content.join(s("\r\n")).toUtf8() + "\r\n");
}

QStringList settingsLines(const QString &dir)
{
    QFile file(dir + s("/QRVNSettings.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList result = QString::fromUtf8(file.readAll()).split(s("\r\n"));
    result.removeLast();
    return result;
}

// Runs a scan of 192.0.2.0 from the network box and waits for its end.
bool scanNetwork(TNetworkScannerForm &w)
{
    QSignalSpy finished(&w.scanController(), &ScanController::scanFinished);
    Ctl<QLineEdit>(w, "IPEdit")->setText(s("192.0.2.0"));
    QTest::mouseClick(Ctl<RibbonButton>(w, "NetworkScannerButton"), Qt::LeftButton);
    return finished.wait(10000);
}

// What a MAC retrieval writes: long MACs and vendor names.
void writeMacs(TNetworkScannerForm &w)
{
    HostListModel &m = w.hostList();
    for (int i = 0; i < m.groupRowCount(0); ++i) {
        m.setCell(0, i, Column::Mac, s("C8-0E-14-4C-A1-0") + QString::number(i));
        m.setCell(0, i, Column::MacOui, s("Hon Hai Precision Ind. Co.,Ltd."));
    }
}

// Settles queued work: column fits run after the change that asked for them.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

} // namespace

// The window opens at 1000 x 650 (or the screen's free area, whichever is smaller), centred on it.
// Run by ctest also on a 1600 x 1000 screen and at 1.5 times the scale.
TEST(FirstStart, OpensAtAUsefulSizeCentredOnTheScreen)
{
    TNetworkScannerForm w(engines());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect area = w.screen()->availableGeometry();
    const QSize expected = QSize(1000, 650).boundedTo(area.size());
    EXPECT_EQ(w.size(), expected) << area.width() << "x" << area.height();
    EXPECT_TRUE(area.contains(w.frameGeometry())) << area.width() << "x" << area.height();
    const QPoint offCentre = w.frameGeometry().center() - area.center();
    EXPECT_LE(offCentre.manhattanLength(), 2);
}

// A stored size and place stay as they were; a file that holds only a place keeps it and takes
// the first-start size.
TEST(FirstStart, StoredSizeAndPlaceAreKept)
{
    QTemporaryDir dir;
    {
        writeSettings(dir.path(), lines({"", "10", "", "0", "-1", "0", "0", "0", "0", "0", "30", "40", "720", "500"}));
        TNetworkScannerForm w(engines({}, dir.path()));
        EXPECT_EQ(w.size(), QSize(720, 500));
        EXPECT_EQ(w.pos(), QPoint(30, 40));
    }
    {
        writeSettings(dir.path(), lines({"", "10", "", "0", "-1", "0", "0", "0", "0", "0", "30", "40"}));
        TNetworkScannerForm w(engines({}, dir.path()));
        EXPECT_EQ(w.size(), QSize(1000, 650).boundedTo(w.screen()->availableGeometry().size()));
        EXPECT_EQ(w.pos(), QPoint(30, 40));
    }
}

// The entries show what is visible: all ten at first; a click hides only its own column; the last
// visible column cannot be hidden; "Show Ports" and a grouping keep them true.
TEST(VisibleColumns, EntriesShowWhatIsVisible)
{
    TNetworkScannerForm w(engines());
    TQRVNOptionsForm options(w.options(), w.session(), w.macLibrary());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *group = Ctl<CheckGroup>(w, "VisibleColumnsCheckGroup");
    EXPECT_EQ(checkedEntries(w), AllTen);
    EXPECT_EQ(shownColumns(w), AllTen);

    group->item(2)->click(); // "DNS"
    QStringList expected = AllTen;
    expected.removeAll(s("DNS"));
    EXPECT_EQ(shownColumns(w), expected);
    EXPECT_EQ(checkedEntries(w), expected);
    group->item(2)->click();
    EXPECT_EQ(shownColumns(w), AllTen);

    // "Show Ports" (the "Time" column) moves its entry too.
    options.ShowPortsCheck->click();
    options.ShowPortsCheck->click();
    EXPECT_FALSE(checkedEntries(w).contains(s("Time")));
    EXPECT_FALSE(shownColumns(w).contains(s("Time")));
    options.ShowPortsCheck->click();
    EXPECT_TRUE(checkedEntries(w).contains(s("Time")));

    // Down to one column: its entry cannot be unticked, by click or by key.
    for (int i = 0; i < group->count(); ++i)
        if (i != 1)
            group->item(i)->click();
    EXPECT_EQ(shownColumns(w), lines({"Device IP"}));
    EXPECT_EQ(checkedEntries(w), lines({"Device IP"}));
    EXPECT_FALSE(group->item(1)->isEnabled());
    group->item(1)->click();
    QTest::keyClick(group->item(1), Qt::Key_Space);
    EXPECT_EQ(shownColumns(w), lines({"Device IP"}));
    group->item(8)->click(); // "MAC": two columns again, both can go
    EXPECT_TRUE(group->item(1)->isEnabled());
    EXPECT_TRUE(group->item(8)->isEnabled());
}

// The header's menu lists the same entries and fits every column to what it holds.
TEST(VisibleColumns, HeaderMenuOffersTheColumnsAndAFit)
{
    TNetworkScannerForm w(engines());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *view = Ctl<HostListView>(w, "IPList");
    QHeaderView *header = view->header();
    Q_EMIT header->customContextMenuRequested(QPoint(10, 5));
    auto *menu = Ctl<QMenu>(w, "HeaderPopup");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QStringList captions;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        captions.append(a->text());
    }
    QStringList expected = AllTen;
    expected.append(s("Fit columns to contents"));
    EXPECT_EQ(captions, expected);
    for (QAction *a : menu->actions()) {
        if (AllTen.contains(a->text())) {
            EXPECT_TRUE(a->isChecked()) << a->text().toStdString();
        }
    }

    // Unticking "TTL" there hides it and unticks its entry.
    for (QAction *a : menu->actions())
        if (a->text() == s("TTL"))
            a->trigger();
    EXPECT_FALSE(shownColumns(w).contains(s("TTL")));
    EXPECT_FALSE(checkedEntries(w).contains(s("TTL")));
    menu->close();

    // A column sized by hand fits again when asked.
    const int mac = w.hostList().ColumnIndex(Column::Mac);
    w.presentation().setColumnWidth(mac, 20);
    ASSERT_TRUE(w.presentation().isColumnSized(mac));
    Ctl<QAction>(w, "FitColumnsAction")->trigger();
    EXPECT_FALSE(w.presentation().isColumnSized(mac));
    EXPECT_GE(view->columnWidth(mac), header->sectionSizeHint(mac));
}

// Columns nobody sized fit the first scan's contents; widths from the settings file and widths the
// user dragged stay.
TEST(ColumnWidths, FirstScanFitsColumnsNobodySized)
{
    QTemporaryDir dir;
    // An earlier run stored "Device Type" at 77 px (and the design width for "DNS").
    writeSettings(dir.path(), lines({"", "10", "", "0", "-1", "0", "0", "0", "0", "0", "30", "40", "900", "600",
                                     "Status,Device IP,DNS,Time,TTL,Device Type,Sub Type,Ports,MAC,MAC OUI,",
                                     "50,50,50,50,50,77,50,50,50,50,"}));
    auto alive = std::make_shared<QStringList>(lines({"192.0.2.1", "192.0.2.100", "192.0.2.254"}));
    TNetworkScannerForm w(engines(alive, dir.path()));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *view = Ctl<HostListView>(w, "IPList");
    HostListModel &m = w.hostList();
    const int type = m.ColumnIndex(Column::DeviceType);
    const int ip = m.ColumnIndex(Column::DeviceIp);
    const int mac = m.ColumnIndex(Column::Mac);
    const int vendor = m.ColumnIndex(Column::MacOui);
    const int time = m.ColumnIndex(Column::Time);

    // The user drags the "Time" column's edge before the scan.
    QHeaderView *header = view->header();
    const int edge = header->sectionViewportPosition(time) + header->sectionSize(time) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge + 23, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(edge + 23, y));
    const int dragged = view->columnWidth(time);
    ASSERT_TRUE(w.presentation().isColumnSized(time)) << dragged;

    ASSERT_TRUE(scanNetwork(w));
    writeMacs(w);
    settle();
    for (int column : {ip, mac, vendor}) {
        EXPECT_GE(view->columnWidth(column), static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(column))
            << column;
        EXPECT_GE(view->columnWidth(column), header->sectionSizeHint(column)) << column;
    }
    // Readable whole: the longest vendor name fits its column.
    EXPECT_GT(view->columnWidth(vendor), view->fontMetrics().horizontalAdvance(s("Hon Hai Precision Ind. Co.,Ltd.")));
    EXPECT_EQ(view->columnWidth(type), 77);
    EXPECT_EQ(view->columnWidth(time), dragged);

    // Sorting by a narrow column widens it so that caption and arrow both show.
    w.presentation().setColumnWidth(type, 30);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(type) + 10, y));
    ASSERT_EQ(m.sortColumn(), type);
    EXPECT_GE(view->columnWidth(type), header->sectionSizeHint(type));

    // The fitted widths are stored, and come back as they were.
    w.close();
    const QStringList stored = settingsLines(dir.path());
    // Sixteen lines of the classic layout and the line of the options kept beyond them.
    ASSERT_EQ(stored.size(), 17);
    const QStringList widths = stored.at(15).split(QLatin1Char(','));
    EXPECT_EQ(widths.at(vendor - 1).toInt(), view->columnWidth(vendor));
    EXPECT_EQ(widths.at(time - 1).toInt(), dragged);
}

// A first run closed before any scan stores the design width for the columns it never fitted, so
// the next start still fits them to its first scan.
TEST(ColumnWidths, ClosedBeforeAnyScanStoresDesignWidths)
{
    QTemporaryDir dir;
    {
        TNetworkScannerForm w(engines({}, dir.path()));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        settle();
        w.close();
    }
    const QStringList stored = settingsLines(dir.path());
    // Sixteen lines of the classic layout and the line of the options kept beyond them.
    ASSERT_EQ(stored.size(), 17);
    EXPECT_EQ(stored.at(14), AllTen.join(QLatin1Char(',')) + s(","));
    EXPECT_EQ(stored.at(15), s("50,50,50,50,50,50,50,50,50,50,"));

    auto alive = std::make_shared<QStringList>(lines({"192.0.2.1"}));
    TNetworkScannerForm w(engines(alive, dir.path()));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_TRUE(scanNetwork(w));
    writeMacs(w);
    settle();
    auto *view = Ctl<HostListView>(w, "IPList");
    const int mac = w.hostList().ColumnIndex(Column::Mac);
    EXPECT_GE(view->columnWidth(mac), static_cast<const QAbstractItemView *>(view)->sizeHintForColumn(mac));
}

// Files written before the entries showed what is visible keep their meaning: line 14 names the
// visible columns; an empty line 14 (nothing was ticked) shows all ten; a line naming no column
// leaves all ten rather than none.
TEST(VisibleColumns, StoredLinesKeepTheirMeaning)
{
    struct Case
    {
        const char *line14;
        const char *line15;
        QStringList shown;
    };
    const QList<Case> cases = {
        {"Device IP,DNS,", "100,150,", lines({"Device IP", "DNS"})},
        {"", "", AllTen},
        {"Nothing,", "80,", AllTen},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        writeSettings(dir.path(), lines({"", "10", "", "0", "-1", "0", "0", "0", "0", "0", "30", "40", "900", "600",
                                         c.line14, c.line15}));
        TNetworkScannerForm w(engines({}, dir.path()));
        EXPECT_EQ(shownColumns(w), c.shown) << c.line14;
        EXPECT_EQ(checkedEntries(w), c.shown) << c.line14;
    }
}

// F5 and Enter in the network box scan; Ctrl+O asks for a report file; the shortcuts show in the
// menu and the hints.
TEST(Keyboard, ScanAndOpenFromTheKeyboard)
{
    auto alive = std::make_shared<QStringList>(lines({"192.0.2.1"}));
    TNetworkScannerForm w(engines(alive));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QApplication::setActiveWindow(&w);
    QSignalSpy finished(&w.scanController(), &ScanController::scanFinished);

    QTest::keyClick(Ctl<HostListView>(w, "IPList"), Qt::Key_F5);
    ASSERT_TRUE(finished.wait(10000));
    auto *edit = Ctl<QLineEdit>(w, "IPEdit");
    edit->setFocus();
    edit->setText(s("192.0.2.7"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(finished.count() == 2 || finished.wait(10000));
    EXPECT_EQ(edit->text(), s("192.0.2.0"));

    EXPECT_EQ(Ctl<QAction>(w, "Scan_Network")->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(Ctl<QAction>(w, "Menu_Open")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(Ctl<QAction>(w, "Option_Options")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_TRUE(Ctl<QMenu>(w, "AdvPreviewMenu1")->actions().contains(Ctl<QAction>(w, "Menu_Open")));
    auto *scanButton = Ctl<RibbonButton>(w, "NetworkScannerButton");
    EXPECT_TRUE(scanButton->toolTip().contains(s("(F5)")));
    EXPECT_EQ(scanButton->accessibleDescription(), s("Start the network scan (F5)"));

    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    auto *dialog = Ctl<QFileDialog>(w, "OpenReportDialog");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->nameFilters().first().contains(s("*.qrvn")));
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    dialog->reject();
}

// Esc closes the statistics, the address map and the "What changed" view.
TEST(Keyboard, EscapeClosesTheSmallWindows)
{
    HostListModel hosts;
    OptionsStore options;
    QWidget owner;
    TStatisticsForm statistics(hosts, options);
    TAddressSpaceForm map(hosts, &owner);
    WhatChangedDialog changes;
    for (QWidget *window : std::initializer_list<QWidget *>{&statistics, &map, &changes}) {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible()) << window->objectName().toStdString();
    }
}

// The address map's choice selects the host in the list, also while the list is grouped.
TEST(AddressMapChoice, SelectsTheHostInTheList)
{
    TNetworkScannerForm w(engines());
    HostListModel &m = w.hostList();
    const int g = m.addGroup(s("Device IP"));
    for (const char *ip : {"192.0.2.1", "192.0.2.20", "192.0.2.30"}) {
        const int i = m.appendRow(g);
        m.appendCells(g, i, QStringList(kHostRowCells, QString()));
        m.setCell(g, i, Column::DeviceIp, s(ip));
        m.setCell(g, i, Column::DeviceType, s(ip).endsWith(s("20")) ? s("Printer") : s("Router"));
    }
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto *view = Ctl<HostListView>(w, "IPList");
    w.selectHost(s("192.0.2.20"));
    EXPECT_EQ(view->currentGroup(), 0);
    EXPECT_EQ(view->currentRowInGroup(), 1);

    w.presentation().setGroupColumn(m.ColumnIndex(Column::DeviceType));
    w.selectHost(s("192.0.2.30"));
    EXPECT_EQ(view->currentRowInGroup(), 2);
    EXPECT_EQ(view->currentIndex().parent().data().toString(), s("Router"));
    w.selectHost(s("192.0.2.99")); // not listed: the selection stays
    EXPECT_EQ(view->currentRowInGroup(), 2);
}

// Hosts without a vendor share a group titled "(unknown)"; its caption, the key, stays empty.
TEST(Grouping, HostsWithoutAValueShareAGroupTitledUnknown)
{
    TNetworkScannerForm w(engines());
    HostListModel &m = w.hostList();
    const int g = m.addGroup(s("Device IP"));
    for (const char *vendor : {"Acme", "", "Acme"}) {
        const int i = m.appendRow(g);
        m.appendCells(g, i, QStringList(kHostRowCells, QString()));
        m.setCell(g, i, Column::DeviceIp, s("192.0.2.") + QString::number(i + 1));
        m.setCell(g, i, Column::MacOui, s(vendor));
    }
    w.presentation().setGroupColumn(m.ColumnIndex(Column::MacOui));
    QAbstractItemModel *shown = Ctl<HostListView>(w, "IPList")->model();
    ASSERT_EQ(shown->rowCount(), 2);
    EXPECT_EQ(shown->index(0, 0).data(HostListModel::GroupTitleRole).toString(), s("Acme (2)"));
    EXPECT_EQ(shown->index(1, 0).data(HostListModel::GroupTitleRole).toString(), s("(unknown) (1)"));
    EXPECT_EQ(shown->index(1, 0).data().toString(), QString());
}

// A drop-down button is lit only while its menu is open or the pointer is on it: the menu holds
// the mouse, so the button does not learn by itself that the pointer left.
TEST(RibbonButtons, NotLitAfterTheirMenuCloses)
{
    TNetworkScannerForm w(engines());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const char *name : {"AdvGlowMenuButton2", "ReportsPopUpButton"}) {
        auto *button = Ctl<RibbonButton>(w, name);
        QTest::mouseMove(button, button->rect().center());
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->underMouse(); }, 1000)) << name;
        // The user picks an entry below: the menu closes with the pointer over the host list.
        QTimer::singleShot(50, button, [button, &w] {
            QCursor::setPos(w.centralWidget()->mapToGlobal(w.centralWidget()->rect().center()));
            button->menu()->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([button] { return !button->menu()->isVisible(); }, 2000)) << name;
        EXPECT_TRUE(QTest::qWaitFor([button] { return !button->underMouse(); }, 1000)) << name;
    }
}

// The host menu's and the type menu's button bars stay inside the menu's frame: the frame line
// runs along the bottom and the sides as along the top.
TEST(DeviceMenus, ButtonBarsStayInsideTheMenuFrame)
{
    TNetworkScannerForm w(engines());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const char *name : {"MainIPListMenu", "DeviceTypeMenu"}) {
        auto *menu = Ctl<QMenu>(w, name);
        menu->popup(w.mapToGlobal(QPoint(100, 250)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu)) << name;
        const QImage picture = menu->grab().toImage();
        const QColor frame = picture.pixelColor(picture.width() / 2, 0);
        const int bottom = picture.height() - 1;
        EXPECT_EQ(picture.pixelColor(picture.width() / 2, bottom), frame) << name;
        EXPECT_EQ(picture.pixelColor(0, bottom - 3), picture.pixelColor(0, 3)) << name; // the left edge
        EXPECT_EQ(picture.pixelColor(picture.width() - 1, bottom - 3), picture.pixelColor(picture.width() - 1, 3))
            << name;
        menu->close();
    }
}
