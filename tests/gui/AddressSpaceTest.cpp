/*
 * Tests the Address Space window, which draws one /24 of the host list as a 22-row, 12-column grid
 * of last octets, numbered down each column. Hosts are put into a HostListModel by hand and the
 * form is built on that model. Cells are then read back through their colours, bold font, hint and
 * accessible text. The tests cover the grid's layout and styles, when the grid is refilled, cell
 * hints and the hostChosen signal, and choosing between several /24 networks with the selector
 * above the grid.
 */
#include "summaries/ui/AddressSpace.h"

#include "common/ui/Ribbon.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

#include "Hints.h"
#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

using namespace common;
using namespace hostlist;

namespace {

// Adds a "Device IP" group when the model has none, then one row per address in group 0 with
// kHostRowCells empty cells and only the device IP set, so every other column is blank.
void addHosts(HostListModel &model, std::initializer_list<const char *> addresses)
{
    if (model.groupCount() == 0)
        model.addGroup(s("Device IP"));
    for (const char *address : addresses) {
        const int i = model.appendRow(0);
        model.appendCells(0, i, QStringList(kHostRowCells, QString()));
        model.setCell(0, i, Column::DeviceIp, s(address));
    }
}

QTableWidgetItem *cellOf(const TAddressSpaceForm &form, int host)
{
    // Cells run down each column: host n sits at row (n - 1) % 22, column (n - 1) / 22, so 23 is
    // row 0 column 1 and 254 is row 11 column 11.
    return form.AddressSpaceGrid->item((host - 1) % 22, (host - 1) / 22);
}

bool looksListed(const QTableWidgetItem *item)
{
    const QColor text = item->foreground().color();
    const QColor back = item->background().color();
    const bool plain = text == TAddressSpaceForm::listedText() && back == TAddressSpaceForm::listedBackground();
    const bool thisPc = text == TAddressSpaceForm::thisPcText() && back == TAddressSpaceForm::thisPcBackground();
    const bool gateway = text == TAddressSpaceForm::gatewayText() && back == TAddressSpaceForm::gatewayBackground();
    // A listed cell is bold with one of three text and background pairs: plain listed, this PC or
    // gateway.
    return item->font().bold() && (plain || thisPc || gateway);
}

bool looksFree(const QTableWidgetItem *item)
{
    // A free cell uses the free text colour, a normal font and no background brush at all.
    return item->foreground().color() == TAddressSpaceForm::freeText() && !item->font().bold() &&
           item->background().style() == Qt::NoBrush;
}

QList<int> listedHosts(const TAddressSpaceForm &form)
{
    QList<int> hosts;
    for (int host = 1; host <= 254; ++host) {
        const QTableWidgetItem *item = cellOf(form, host);
        // Every number 1 to 254 must look either listed or free; a cell in neither style fails the
        // test at that host.
        if (looksListed(item))
            hosts.append(host);
        else
            EXPECT_TRUE(looksFree(item)) << host;
    }
    return hosts;
}

} // namespace

TEST(AddressSpace, GridAndCellStyles)
{
    HostListModel hosts;
    addHosts(hosts, {"192.0.2.1", "192.0.2.23", "192.0.2.254", "10.0.0.7"});
    QWidget owner;
    TAddressSpaceForm form(hosts, &owner);
    EXPECT_EQ(form.windowTitle(), s("Address Space"));
    EXPECT_EQ(form.windowType(), Qt::Tool);
    // The design size, and the legend's height under it.
    ASSERT_TRUE(form.Legend);
    EXPECT_EQ(form.size(), QSize(431, 498 + form.Legend->sizeHint().height()));

    const QTableWidget *grid = form.AddressSpaceGrid;
    ASSERT_EQ(grid->columnCount(), 12);
    ASSERT_EQ(grid->rowCount(), 22);
    EXPECT_EQ(grid->columnWidth(5), 35);
    EXPECT_EQ(grid->rowHeight(5), 22);
    EXPECT_EQ(grid->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    form.show();
    // 10.0.0.7 lies in another /24: the map shows one /24 at a time, the first one first.
    EXPECT_EQ(listedHosts(form), QList<int>{7});
    // setCurrentIndex alone does not emit activated, so the test emits it to make the form switch
    // networks as a user choice would.
    form.MapNetworkSelector->setCurrentIndex(1);
    Q_EMIT form.MapNetworkSelector->activated(1);
    EXPECT_EQ(listedHosts(form), (QList<int>{1, 23, 254}));
    EXPECT_EQ(grid->item(0, 0)->text(), s("1"));
    EXPECT_EQ(grid->item(21, 0)->text(), s("22"));
    EXPECT_EQ(grid->item(0, 1)->text(), s("23"));
    EXPECT_EQ(grid->item(11, 11)->text(), s("254"));
    // Column 11 ends at 254 here: rows 12 to 21 hold no item.
    for (int row = 12; row < 22; ++row)
        EXPECT_EQ(grid->item(row, 11), nullptr) << row;
    // The state is not told by colour alone.
    EXPECT_EQ(grid->item(0, 0)->data(Qt::AccessibleTextRole).toString(), s("1, in the host list"));
    EXPECT_EQ(grid->item(1, 0)->data(Qt::AccessibleTextRole).toString(), s("2, not in the host list"));
}

TEST(AddressSpace, RefillsAtShowFromHiddenOnly)
{
    HostListModel hosts;
    TAddressSpaceForm form(hosts);
    form.show();
    EXPECT_TRUE(listedHosts(form).isEmpty());

    addHosts(hosts, {"192.0.2.5"});
    // Showing an already visible form does not refill it, so the host added meanwhile stays off
    // the map until a hide and show.
    form.show();
    EXPECT_TRUE(listedHosts(form).isEmpty());

    form.hide();
    form.show();
    EXPECT_EQ(listedHosts(form), QList<int>{5});

    form.hide();
    // Clearing the list while hidden empties the map at the next show.
    hosts.clear();
    form.show();
    EXPECT_TRUE(listedHosts(form).isEmpty());
}

TEST(AddressSpace, CellHintsShowForTheHintTime)
{
    HostListModel hosts;
    addHosts(hosts, {"192.0.2.1", "192.0.2.23"});
    QWidget owner;
    TAddressSpaceForm form(hosts, &owner);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTableWidget *grid = form.AddressSpaceGrid;
    for (const auto &[host, hint] : {std::pair{23, "192.0.2.23"}, std::pair{24, "not in the host list"}}) {
        const QPoint at = grid->visualItemRect(cellOf(form, host)).center();
        // Both a listed cell and a free cell give a hint at their centre, timed with HintHideTime;
        // a listed hint is the address, a free one the note text.
        EXPECT_TRUE(hintTimers(grid->viewport(), at).contains(HintHideTime)) << host;
        EXPECT_EQ(QToolTip::text(), s(hint)) << host;
    }
}

// The hint names the host; this PC and the gateway have colours of their own, told by the legend
// and by the hint; a double click (or Enter) on a listed number chooses its host.
TEST(AddressSpace, HintNamesTheHostAndMarksThisPcAndTheGateway)
{
    HostListModel hosts;
    addHosts(hosts, {"192.0.2.1", "192.0.2.23", "192.0.2.100"});
    const auto set = [&](int row, QLatin1String column, const char *value) { hosts.setCell(0, row, column, s(value)); };
    set(0, Column::Status, "Gateway");
    set(0, Column::Mac, "C8-0E-14-4C-A1-01");
    set(0, Column::MacOui, "AVM GmbH");
    set(1, Column::Dns, "printer.example");
    set(1, Column::Mac, "00-00-5E-00-53-17");
    set(2, Column::Status, "This PC");
    QWidget owner;
    TAddressSpaceForm form(hosts, &owner);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    // The hint puts the address first with any status in parentheses, then one line each for name,
    // MAC and vendor where the row has them.
    EXPECT_EQ(cellOf(form, 1)->toolTip(), s("192.0.2.1 (Gateway)\nMAC: C8-0E-14-4C-A1-01\nVendor: AVM GmbH"));
    EXPECT_EQ(cellOf(form, 23)->toolTip(), s("192.0.2.23\nName: printer.example\nMAC: 00-00-5E-00-53-17"));
    // A row with only a status gives a one-line hint.
    EXPECT_EQ(cellOf(form, 100)->toolTip(), s("192.0.2.100 (This PC)"));
    EXPECT_EQ(cellOf(form, 1)->foreground().color(), TAddressSpaceForm::gatewayText());
    EXPECT_EQ(cellOf(form, 1)->background().color(), TAddressSpaceForm::gatewayBackground());
    EXPECT_EQ(cellOf(form, 100)->background().color(), TAddressSpaceForm::thisPcBackground());
    EXPECT_EQ(cellOf(form, 23)->background().color(), TAddressSpaceForm::listedBackground());
    // The accessible text joins the number, the listed state and the hint details with commas, so
    // the state can be read without colour.
    EXPECT_EQ(cellOf(form, 1)->data(Qt::AccessibleTextRole).toString(),
              s("1, in the host list, Gateway, MAC: C8-0E-14-4C-A1-01, Vendor: AVM GmbH"));

    // The legend names each colour.
    QStringList keys;
    for (const QLabel *key : form.Legend->findChildren<QLabel *>())
        keys.append(key->text());
    EXPECT_EQ(keys, (QStringList{s("In the host list"), s("This PC"), s("Gateway"), s("Not in the list")}));

    QSignalSpy chosen(&form, &TAddressSpaceForm::hostChosen);
    QTableWidget *grid = form.AddressSpaceGrid;
    const auto doubleClick = [grid](const QTableWidgetItem *item) {
        // A double click as the window system delivers it: a click, then the second press.
        const QPoint at = grid->visualItemRect(item).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    };
    doubleClick(cellOf(form, 23));
    ASSERT_GE(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).toString(), s("192.0.2.23"));
    chosen.clear();
    doubleClick(cellOf(form, 24));
    EXPECT_EQ(chosen.count(), 0); // a free number has no host
    // Enter on the current item chooses its host just as a double click does.
    grid->setCurrentItem(cellOf(form, 100));
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_GE(chosen.count(), 1);
    EXPECT_EQ(chosen.last().at(0).toString(), s("192.0.2.100"));
}

// Hosts in several /24s: the map shows one at a time, chosen above the grid; one /24 keeps the
// map as it was, without the choice.
TEST(AddressSpace, ChoosesOneNetworkOfSeveral)
{
    HostListModel hosts;
    // Six hosts in three /24s, given out of order: 198.51.100 has one, 192.0.2 two and 203.0.113
    // three, including its .0 and .255.
    addHosts(hosts, {"198.51.100.9", "192.0.2.1", "192.0.2.200", "203.0.113.255", "203.0.113.0", "203.0.113.22"});
    QWidget owner;
    TAddressSpaceForm form(hosts, &owner);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QComboBox *selector = form.MapNetworkSelector;
    ASSERT_TRUE(selector->isVisible());
    QStringList entries;
    for (int i = 0; i < selector->count(); ++i)
        entries.append(selector->itemText(i));
    // Entries are sorted by network and carry the host count, with "host" for one.
    EXPECT_EQ(entries,
              (QStringList{s("192.0.2.0/24 — 2 hosts"), s("198.51.100.0/24 — 1 host"), s("203.0.113.0/24 — 3 hosts")}));
    EXPECT_EQ(selector->accessibleName(), s("Network"));
    // The first entry's network is shown at first: hosts 1 and 200.
    EXPECT_EQ(listedHosts(form), (QList<int>{1, 200}));
    EXPECT_EQ(cellOf(form, 200)->toolTip(), s("192.0.2.200"));

    // By keyboard: the selector takes the focus before the grid, and arrows choose.
    QWidget *next = selector->nextInFocusChain();
    // Walks the focus chain past widgets that take no tab focus, to find what Tab reaches after
    // the selector.
    while (next != selector && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, form.AddressSpaceGrid);
    // The Down arrow changes the shown network at once, with no activated signal emitted by hand.
    QTest::keyClick(selector, Qt::Key_Down);
    EXPECT_EQ(listedHosts(form), QList<int>{9});
    EXPECT_EQ(cellOf(form, 9)->toolTip(), s("198.51.100.9"));
    QTest::keyClick(selector, Qt::Key_Down);
    // listedHosts only walks 1 to 254, so of the three hosts in 203.0.113 only 22 is counted here.
    EXPECT_EQ(listedHosts(form), QList<int>{22});
    // .255 and .0 of a range sit after 254 in the last column.
    QTableWidget *grid = form.AddressSpaceGrid;
    ASSERT_TRUE(grid->item(12, 11) && grid->item(13, 11));
    EXPECT_EQ(grid->item(12, 11)->text(), s("255"));
    EXPECT_EQ(grid->item(13, 11)->text(), s("0"));
    EXPECT_TRUE(looksListed(grid->item(13, 11)));
    EXPECT_EQ(grid->item(13, 11)->toolTip(), s("203.0.113.0"));

    // Shown again: the network chosen stays while it has hosts.
    form.hide();
    form.show();
    EXPECT_EQ(selector->currentText(), s("203.0.113.0/24 — 3 hosts"));

    // Down to one /24: no choice, no cells after 254, the map by last octet as before.
    form.hide();
    hosts.clear();
    addHosts(hosts, {"192.0.2.3"});
    form.show();
    // With hosts in one /24 only, the row holding the selector is hidden.
    EXPECT_FALSE(form.MapNetworkRow->isVisible());
    EXPECT_EQ(listedHosts(form), QList<int>{3});
    for (int row = 12; row < 22; ++row)
        EXPECT_EQ(grid->item(row, 11), nullptr) << row;
}
