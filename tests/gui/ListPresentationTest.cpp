// The "Views" page: Group By, Column as Note and the visible columns, on the main window.
#include "app/ui/QRVNUnit.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "hostlist/HostListGrouping.h"
#include "hostlist/ui/HostListPresentation.h"
#include "hostlist/ui/HostListView.h"
#include "settings/Options.h"
#include "settings/ui/QRVNSettingsUnit.h"

#include "Controls.h"
#include "QtPrinters.h"
#include "TestText.h"
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace hostlist;

namespace {

// Seed values for one host row, which fill writes into the columns with the same captions. An
// empty type or vendor is left as an empty cell, and the grouping tests expect such a host under
// "(unknown)".
struct Host
{
    const char *ip;
    const char *type;
    const char *mac;
    const char *vendor;
};

// Each test gets a fresh main form with four seeded hosts, shown and exposed before the test body
// runs, because the right-click and menu tests need real visual rectangles and popups on screen.
class ListPresentationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engines engines;
        // Only the scan's local address is replaced here; every other engine member stays as a
        // default-constructed Engines has it.
        engines.scan.localAddress = [] { return s("192.0.2.77"); };
        w = std::make_unique<TNetworkScannerForm>(std::move(engines));
        // Two routers whose vendors differ only in letter case, one printer and one host with no
        // type or vendor. The vendor case expects "Acme (2)", so the grouping merges the two
        // spellings under the first one seen.
        fill({{"192.0.2.1", "Router", "00-00-5E-00-53-01", "Acme"},
              {"192.0.2.2", "Printer", "00-00-5E-00-53-02", "Inkco"},
              {"192.0.2.3", "Router", "00-00-5E-00-53-03", "acme"},
              {"192.0.2.4", "", "00-00-5E-00-53-04", ""}});
        w->show();
        // A fatal assertion in SetUp ends the test before its body, so nothing runs against a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    // Adds a new group captioned "Device IP" and appends one row per host into the group index
    // that addGroup returns. Each row is first padded with kHostRowCells empty cells so that
    // setCell has a cell for every column, and columns not named here stay empty.
    void fill(const QList<Host> &hosts)
    {
        HostListModel &model = w->hostList();
        const int g = model.addGroup(s("Device IP"));
        for (const Host &h : hosts) {
            const int i = model.appendRow(g);
            model.appendCells(g, i, QStringList(kHostRowCells, QString()));
            model.setCell(g, i, s("Device IP"), s(h.ip));
            model.setCell(g, i, s("Device Type"), s(h.type));
            model.setCell(g, i, s("MAC"), s(h.mac));
            model.setCell(g, i, s("MAC OUI"), s(h.vendor));
        }
    }

    // The host list view and the menu actions are reached by object name through Ctl, so the tests
    // depend on those names and not on captions.
    HostListView *view() const { return Ctl<HostListView>(*w, "IPList"); }
    QAction *entry(const char *name) const { return Ctl<QAction>(*w, name); }

    // The groups on screen as "caption (count)".
    QStringList groupTitles() const
    {
        QStringList titles;
        // Reads the view's own model rather than hostList(), because the groups exist only on the
        // display side; the first test relies on this when it checks that the host list still has
        // one group.
        const QAbstractItemModel *shown = view()->model();
        for (int g = 0; g < shown->rowCount(); ++g)
            titles.append(shown->index(g, 0).data(HostListModel::GroupTitleRole).toString());
        return titles;
    }

    QStringList shownColumns() const
    {
        QStringList shown;
        // Walks the host-list column numbers and keeps the caption of each column the view does
        // not hide, so the result comes out in host-list column order.
        for (int c = 0; c < w->hostList().columnTotal(); ++c) {
            if (!view()->isColumnHidden(c))
                shown.append(w->hostList().ColumnCaption(c));
        }
        return shown;
    }

    QStringList checkedEntries(const char *menu) const
    {
        QStringList checked;
        // Collects the object names of the checked actions in the named menu. The tests compare
        // the result with a single name to show that the entries of one menu act as an exclusive
        // choice.
        for (QAction *a : Ctl<QMenu>(*w, menu)->actions()) {
            if (a->isChecked())
                checked.append(a->objectName());
        }
        return checked;
    }

    std::unique_ptr<TNetworkScannerForm> w;
};

// Captions in host-list column order. The tests address columns by host-list number, where Device
// Type is 6 and MAC is 9, while the check boxes follow this list's positions, where MAC is item 8.
const QStringList AllShown = lines(
    {"Status", "Device IP", "DNS", "Time", "TTL", "Device Type", "Sub Type", "Ports", "MAC", "MAC OUI"});

} // namespace

TEST_F(ListPresentationTest, GroupByRegroupsTheDisplayOnly)
{
    EXPECT_EQ(groupTitles(), lines({"Device IP (4)"}));
    EXPECT_EQ(checkedEntries("GroupByPopUp"), lines({"GroupByDefault"}));
    struct Case
    {
        const char *entry;
        QStringList groups;
        const char *hiddenColumn;
    };
    const QList<Case> cases = {
        {"GroupByType", lines({"Router (2)", "Printer (1)", "(unknown) (1)"}), "Device Type"},
        {"GroupByVendor", lines({"Acme (2)", "Inkco (1)", "(unknown) (1)"}), "MAC OUI"},
        {"GroupByDefault", lines({"Device IP (4)"}), nullptr},
    };
    // The snapshot is taken once, before all cases; comparing against it after every case shows
    // that regrouping never reorders or edits the host list's rows.
    const QList<HostRow> rowsBefore = w->hostList().group(0).rows;
    for (const Case &c : cases) {
        entry(c.entry)->trigger();
        EXPECT_EQ(groupTitles(), c.groups) << c.entry;
        EXPECT_EQ(checkedEntries("GroupByPopUp"), QStringList{s(c.entry)});
        // The grouping column is not shown while it groups; the others come back.
        QStringList expected = AllShown;
        if (c.hiddenColumn)
            expected.removeOne(s(c.hiddenColumn));
        EXPECT_EQ(shownColumns(), expected) << c.entry;
        // Every group row spans the list and starts open.
        for (int g = 0; g < view()->model()->rowCount(); ++g) {
            // The empty QModelIndex parent means the group rows are top-level items of the view's
            // model.
            EXPECT_TRUE(view()->isFirstColumnSpanned(g, {})) << c.entry << g;
            EXPECT_TRUE(view()->isExpanded(view()->model()->index(g, 0))) << c.entry << g;
        }
        // The host list keeps its one group and whole rows.
        ASSERT_EQ(w->hostList().groupCount(), 1);
        EXPECT_EQ(w->hostList().group(0).rows, rowsBefore);
    }
}

TEST_F(ListPresentationTest, GroupingGoesWithTheNoteLineAndTheSortColumn)
{
    // A new grouping switches the note line off and clears the sort column.
    entry("MACAddress1")->trigger();
    // Setting a sort column before the regroup lets the test see that GroupByVendor resets it to
    // -1.
    w->hostList().setSortColumn(2, Qt::DescendingOrder);
    ASSERT_TRUE(view()->isNoteLineVisible());
    EXPECT_EQ(view()->noteColumn(), 9);
    EXPECT_EQ(checkedEntries("SecondLinePopUp"), lines({"MACAddress1"}));
    entry("GroupByVendor")->trigger();
    EXPECT_FALSE(view()->isNoteLineVisible());
    EXPECT_EQ(checkedEntries("SecondLinePopUp"), lines({"None1"}));
    EXPECT_EQ(w->hostList().sortColumn(), -1);

    // Choosing the grouping in force changes nothing, not even the note line.
    entry("DeviceType1")->trigger();
    // The sort is set on column 2 again, with no order argument; choosing the grouping already in
    // force must leave it at 2.
    w->hostList().setSortColumn(2);
    const QStringList groups = groupTitles();
    entry("GroupByVendor")->trigger();
    EXPECT_TRUE(view()->isNoteLineVisible());
    EXPECT_EQ(view()->noteColumn(), 6);
    EXPECT_EQ(w->hostList().sortColumn(), 2);
    EXPECT_EQ(groupTitles(), groups);

    // "None" while the line is off changes nothing; the note never touches the rows.
    const QList<HostRow> rows = w->hostList().group(0).rows;
    // MACOUI1 turns the line on, the first None1 turns it off, and the second None1 repeats while
    // the line is already off; the rows must stay unchanged after each.
    for (const char *note : {"MACOUI1", "None1", "None1"}) {
        entry(note)->trigger();
        EXPECT_EQ(w->hostList().group(0).rows, rows) << note;
    }
    EXPECT_FALSE(view()->isNoteLineVisible());
    EXPECT_EQ(checkedEntries("SecondLinePopUp"), lines({"None1"}));
}

// The right-clicked row is the row acted on, in every grouping; the sort runs inside the groups.
TEST_F(ListPresentationTest, RightClickActsOnTheHostRowUnderTheMouse)
{
    // The signal's arguments are checked as host-list group, host-list row and column. With one
    // host-list group the group is always 0, whatever grouping the display uses.
    QSignalSpy spy(view(), &HostListView::hostRowRightClicked);
    const int macColumn = w->hostList().ColumnIndex(s("MAC"));
    for (const char *grouping : {"GroupByType", "GroupByVendor", "GroupByDefault"}) {
        entry(grouping)->trigger();
        // A descending sort inside the groups makes the drawn order differ from host-list order,
        // so a click mapped by position alone would report the wrong row.
        w->hostList().setSortColumn(2, Qt::DescendingOrder);
        const QAbstractItemModel *shown = view()->model();
        int clicked = 0;
        for (int g = 0; g < shown->rowCount(); ++g) {
            const QModelIndex group = shown->index(g, 0);
            // clicked advances with every row across all groups, so reaching 4 proves each host
            // was clicked once in each grouping.
            for (int r = 0; r < shown->rowCount(group); ++r, ++clicked) {
                const QModelIndex cell = shown->index(r, macColumn, group);
                // The point is in viewport coordinates and the event goes to the viewport, where a
                // real right click lands; the global position is derived from the same point.
                const QPoint pos = view()->visualRect(cell).center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view()->viewport()->mapToGlobal(pos));
                QApplication::sendEvent(view()->viewport(), &event);
                // Exactly one emission per click; takeFirst then empties the spy for the next row.
                ASSERT_EQ(spy.count(), 1) << grouping << " " << g << "/" << r;
                const QList<QVariant> report = spy.takeFirst();
                EXPECT_EQ(report.at(0).toInt(), 0);
                EXPECT_EQ(report.at(2).toInt(), macColumn);
                // The reported host-list row is the one drawn under the mouse.
                EXPECT_EQ(w->hostList().cell(0, report.at(1).toInt(), s("MAC")), cell.data().toString()) << grouping;
            }
        }
        EXPECT_EQ(clicked, 4) << grouping;
    }
    // Classifying a row moves it to its group at once. The rows stand sorted .4 .3 .2 .1 now.
    entry("GroupByType")->trigger();
    // Group order again follows the first row drawn: the descending sort puts .4 (no type) first,
    // then .3 Router and .2 Printer.
    EXPECT_EQ(groupTitles(), lines({"(unknown) (1)", "Router (2)", "Printer (1)"}));
    int printer = -1;
    // The printer's host-list row is found by its content, because its position after sorting is
    // not assumed.
    for (int i = 0; i < w->hostList().groupRowCount(0); ++i) {
        if (w->hostList().cell(0, i, s("Device Type")) == s("Printer"))
            printer = i;
    }
    ASSERT_GE(printer, 0);
    w->hostList().setCell(0, printer, s("Device Type"), s("Router"));
    // The Printer group disappears once it is empty and Router counts 3, without any regroup
    // command.
    EXPECT_EQ(groupTitles(), lines({"(unknown) (1)", "Router (3)"}));
}

TEST_F(ListPresentationTest, VisibleColumnsEntriesShowAndHideTheirColumns)
{
    // CheckGroup items are indexed in AllShown order: 0 is Status, 1 is Device IP and 8 is MAC.
    CheckGroup *group = Ctl<CheckGroup>(*w, "VisibleColumnsCheckGroup");
    EXPECT_TRUE(group->isEnabled());
    EXPECT_EQ(shownColumns(), AllShown);
    // Every entry starts ticked; unticking all but "Device IP" leaves that column, "Status" too goes.
    for (int i = 0; i < group->count(); ++i)
        EXPECT_TRUE(group->isChecked(i)) << i;
    // Index 1, Device IP, is skipped; each click flips one box and hides its column.
    for (int i : {0, 2, 3, 4, 5, 6, 7, 8, 9})
        group->item(i)->click();
    EXPECT_EQ(shownColumns(), lines({"Device IP"}));
    group->item(0)->click(); // "Status"
    EXPECT_EQ(shownColumns(), lines({"Status", "Device IP"}));
    group->item(0)->click();
    EXPECT_EQ(shownColumns(), lines({"Device IP"}));

    // By keyboard, as by mouse.
    group->item(8)->setFocus();
    // Space on the focused box ticks it just as a click does, and MAC reappears after Device IP in
    // column order.
    QTest::keyClick(group->item(8), Qt::Key_Space); // "MAC"
    EXPECT_TRUE(group->isChecked(8));
    EXPECT_EQ(shownColumns(), lines({"Device IP", "MAC"}));

    // A column keeps its width while hidden.
    w->presentation().setColumnWidth(9, 133);
    group->item(8)->click();
    EXPECT_EQ(w->presentation().columnWidth(9), 133);
    group->item(8)->click();
    EXPECT_EQ(view()->columnWidth(9), 133);

    // A rebuilt list (a sweep's batch) keeps what is shown and how wide.
    {
        // The braces close the batch before the checks, so the checks see the state once the whole
        // rebuild has been applied.
        HostListUpdate batch(w->hostList());
        w->hostList().clear();
        // After the clear, fill adds a fresh group holding one host.
        fill({{"192.0.2.9", "Switch", "00-00-5E-00-53-09", "Acme"}});
    }
    EXPECT_EQ(shownColumns(), lines({"Device IP", "MAC"}));
    EXPECT_EQ(view()->columnWidth(9), 133);
}

TEST_F(ListPresentationTest, ShowSubtypesAndShowPortsEachTheirColumn)
{
    // The options form is built over the window's own options, session and MAC library, so its
    // check boxes change the main window's columns.
    TQRVNOptionsForm options(w->options(), w->session(), w->macLibrary());
    struct Step
    {
        QCheckBox *box;
        const char *column;
        bool shown;
    };
    // Each step clicks one box and states whether the column must then be shown. The boxes flip,
    // so repeated steps alternate, and the last step leaves Sub Type shown.
    const QList<Step> steps = {
        {options.SubTypesCheckBox, "Sub Type", true}, {options.SubTypesCheckBox, "Sub Type", false},
        {options.ShowPortsCheck, "Time", true},       {options.ShowPortsCheck, "Time", false},
        {options.SubTypesCheckBox, "Sub Type", true},
    };
    for (const Step &step : steps) {
        step.box->click();
        EXPECT_EQ(shownColumns().contains(s(step.column)), step.shown) << step.column;
    }
    // A grouping column stays hidden whatever its box says, and comes back after.
    entry("GroupByType")->trigger();
    // Two clicks flip SubTypesCheckBox away and back, ending with Sub Type shown, while the Device
    // Type column used for grouping stays hidden.
    options.SubTypesCheckBox->click();
    options.SubTypesCheckBox->click();
    EXPECT_FALSE(shownColumns().contains(s("Device Type")));
    EXPECT_TRUE(shownColumns().contains(s("Sub Type")));
    entry("GroupByDefault")->trigger();
    EXPECT_TRUE(shownColumns().contains(s("Device Type")));
}

TEST_F(ListPresentationTest, ViewsControlsAreReachableAndNamed)
{
    // Every group-by and note entry must be enabled and checkable.
    for (const char *name :
         {"GroupByDefault", "GroupByType", "GroupByVendor", "DeviceType1", "MACAddress1", "MACOUI1", "None1"}) {
        QAction *a = entry(name);
        EXPECT_TRUE(a->isEnabled()) << name;
        EXPECT_TRUE(a->isCheckable()) << name;
    }
    // Menu entries read as they show; a screen reader hears which one is in force.
    QMenu *menu = Ctl<QMenu>(*w, "GroupByPopUp");
    // The menu is opened as a real popup so that its accessible interface reports its entries.
    menu->popup(w->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu);
    ASSERT_TRUE(iface);
    ASSERT_EQ(iface->childCount(), 3);
    const QStringList captions = lines({"Default", "Device Type", "MAC OUI"});
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(iface->child(i)->text(QAccessible::Name), captions.at(i));
        EXPECT_TRUE(iface->child(i)->state().checkable);
        // Only Default, the grouping in force since SetUp, is reported checked.
        EXPECT_EQ(bool(iface->child(i)->state().checked), i == 0);
    }
    // Keyboard: Down and Enter choose "Device Type".
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    // The test expects two Down presses and then Return to choose Device Type, which sets the
    // group column to 6, the host-list number of Device Type.
    EXPECT_EQ(w->presentation().groupColumn(), 6);

    CheckGroup *group = Ctl<CheckGroup>(*w, "VisibleColumnsCheckGroup");
    for (int i = 0; i < group->count(); ++i) {
        QCheckBox *box = group->item(i);
        EXPECT_TRUE(box->isEnabled()) << i;
        // The mask test accepts any focus policy that includes Tab focus, such as StrongFocus.
        EXPECT_TRUE(box->focusPolicy() & Qt::TabFocus) << i;
        QAccessibleInterface *boxIface = QAccessible::queryAccessibleInterface(box);
        ASSERT_TRUE(boxIface);
        // The accessible name must equal the visible caption, so a screen reader reads what is
        // shown.
        EXPECT_EQ(boxIface->text(QAccessible::Name), box->text()) << i;
        EXPECT_EQ(boxIface->role(), QAccessible::CheckBox);
    }
}
