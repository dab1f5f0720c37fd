/*
 * Tests for the address map, which lays out last octets 1 to 254 as a grid of cells and marks
 * those that rows of the host list name. Each test builds a HostListModel through addGroup, one
 * Device IP row per address, and then reads the cells, the listed numbers or the /24 networks the
 * rows fall in. The placement test traces one grid for all numbers. Another test passes a
 * network's base to AddressMapCells so that only that network's rows count. The last tests pin how
 * the octet text and dotted addresses are read.
 */
#include "summaries/AddressMap.h"

#include "common/QrvnError.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"

#include <gtest/gtest.h>

#include <ostream>

#include "QtPrinters.h"
#include "TestText.h"

using namespace hostlist;
using namespace summaries;

namespace {

// Adds a group captioned `caption` with one row per address, in the given order; an empty list
// leaves the group with no rows. Each row first gets kHostRowCells empty cells, the full width of
// a host row, and then only its Device IP cell is set.
void addGroup(HostListModel &model, const char *caption, std::initializer_list<const char *> addresses)
{
    const int g = model.addGroup(s(caption));
    for (const char *address : addresses) {
        const int i = model.appendRow(g);
        model.appendCells(g, i, QStringList(kHostRowCells, QString()));
        model.setCell(g, i, Column::DeviceIp, s(address));
    }
}

// The host numbers of the cells marked listed, in the order AddressMapCells returned them.
QList<int> listedHosts(const QList<AddressCell> &cells)
{
    QList<int> hosts;
    for (const AddressCell &cell : cells)
        if (cell.listed)
            hosts.append(cell.host);
    return hosts;
}

} // namespace

// Host h lands at column (h-1)/22, row (h-1)%22. For example, 243 gives 242/22 = 11 remainder 0,
// so column 11 row 0, and 254 gives 253 = 11*22 + 11, so column 11 row 11.
TEST(AddressMapTest, PlacesEveryNumberColumnByColumn)
{
    const QList<AddressCell> cells = AddressMapCells(HostListModel());
    ASSERT_EQ(cells.size(), 254);
    struct Place
    {
        int host, column, row;
    };
    for (const Place &p :
         {Place{1, 0, 0}, Place{22, 0, 21}, Place{23, 1, 0}, Place{44, 1, 21}, Place{243, 11, 0}, Place{254, 11, 11}}) {
        // cells.at(host - 1) relies on the cells coming in host order, which the host check below
        // confirms.
        const AddressCell &cell = cells.at(p.host - 1);
        EXPECT_EQ(cell.host, p.host);
        EXPECT_EQ(cell.column, p.column) << p.host;
        EXPECT_EQ(cell.row, p.row) << p.host;
    }
    // Every number has a cell of its own inside the grid; the last 10 of column 11 stay empty.
    QSet<QPair<int, int>> places;
    for (const AddressCell &cell : cells) {
        EXPECT_TRUE(cell.column >= 0 && cell.column < AddressMapColumns && cell.row >= 0 && cell.row < AddressMapRows);
        EXPECT_FALSE(cell.column == 11 && cell.row >= 12) << cell.host;
        places.insert({cell.column, cell.row});
    }
    // 254 distinct places means no two numbers share a cell.
    EXPECT_EQ(places.size(), 254);
}

TEST(AddressMapTest, MarksTheListedLastOctets)
{
    struct Case
    {
        const char *name;
        std::initializer_list<const char *> addresses;
        QList<int> listed;
    };
    const Case cases[] = {
        {"ends and column starts", {"192.0.2.1", "192.0.2.23", "192.0.2.254"}, {1, 23, 254}},
        {"last of column 0", {"192.0.2.22"}, {22}},
        // Only the last octet is compared: another network's address still marks its number.
        {"another network", {"10.0.0.7", "198.51.100.7"}, {7}},
        {"empty group", {}, {}},
    };
    // Each case uses a fresh model. The listed flags of AddressMapCells and AddressInList must
    // agree for every number from 1 to 254.
    for (const Case &c : cases) {
        HostListModel hosts;
        addGroup(hosts, "Device IP", c.addresses);
        const QList<AddressCell> cells = AddressMapCells(hosts);
        EXPECT_EQ(listedHosts(cells), c.listed) << c.name;
        for (int host = 1; host <= 254; ++host)
            EXPECT_EQ(AddressInList(hosts, host), c.listed.contains(host)) << c.name << " ." << host;
    }
}

TEST(AddressMapTest, EmptyListAndOtherGroups)
{
    HostListModel hosts;
    EXPECT_TRUE(listedHosts(AddressMapCells(hosts)).isEmpty());

    // Only the first group is walked.
    addGroup(hosts, "Router", {"192.0.2.1"});
    addGroup(hosts, "Printer", {"192.0.2.9"});
    EXPECT_EQ(listedHosts(AddressMapCells(hosts)), QList<int>{1});
}

// Up to three characters after the last dot, or of the whole text when there is no dot. "1234" and
// "192.0.2.1234" both give "123", and a trailing dot gives an empty octet.
TEST(AddressMapTest, LastOctet)
{
    struct Case
    {
        const char *address;
        const char *octet;
    };
    for (const Case &c : {Case{"192.0.2.254", "254"}, Case{"10.0.0.7", "7"}, Case{"192.0.2.1234", "123"},
                          Case{"192.0.2.", ""}, Case{"", ""}, Case{"1234", "123"}})
        EXPECT_EQ(LastOctet(s(c.address)), s(c.octet)) << c.address;
}

// The first row reads fine, so the error comes from the second row's octet, and its message quotes
// that octet. FAIL runs only if nothing throws.
TEST(AddressMapTest, LastOctetThatIsNoNumberIsAnError)
{
    HostListModel hosts;
    addGroup(hosts, "Device IP", {"192.0.2.1", "192.0.2.x"});
    try {
        AddressMapCells(hosts);
        FAIL() << "no error";
    } catch (const QrvnError &error) {
        EXPECT_EQ(error.message(), s("'x' is not a valid integer value"));
    }
}

TEST(AddressMapTest, ListAcrossSeveralNetworks)
{
    HostListModel hosts;
    // Out of order, with a row that names no address; .0 and .255 are hosts of a range.
    addGroup(hosts, "Device IP",
             {"198.51.100.7", "192.0.2.1", "203.0.113.255", "192.0.2.254", "no address", "203.0.113.0", "192.0.2.1",
              "203.0.113.9"});
    const QList<MapNetwork> networks = AddressMapNetworks(hosts);
    ASSERT_EQ(networks.size(), 3);
    EXPECT_EQ(networks.at(0).text(), s("192.0.2.0"));
    EXPECT_EQ(networks.at(0).hosts, 3); // a number listed twice is two rows
    EXPECT_EQ(networks.at(1).text(), s("198.51.100.0"));
    EXPECT_EQ(networks.at(1).hosts, 1);
    EXPECT_EQ(networks.at(2).text(), s("203.0.113.0"));
    EXPECT_EQ(networks.at(2).hosts, 3);

    struct Case
    {
        int network;
        QList<int> listed;
    };
    // Network 2 lists {9, 255, 0} because cells run 1 to 254 first and then .255 and .0, so .255
    // sits at index 254 and .0 at index 255.
    for (const Case &c : {Case{0, {1, 254}}, Case{1, {7}}, Case{2, {9, 255, 0}}}) {
        const QList<AddressCell> cells = AddressMapCells(hosts, networks.at(c.network).base);
        EXPECT_EQ(listedHosts(cells), c.listed) << c.network;
        // Only this network's rows: the hint names the address of that network.
        for (const AddressCell &cell : cells) {
            if (cell.listed) {
                EXPECT_TRUE(cell.address.startsWith(networks.at(c.network).text().chopped(1)))
                    << cell.address.toStdString();
            }
        }
    }
    // .255 and .0 take the free cells after 254, in the last column.
    const QList<AddressCell> withEnds = AddressMapCells(hosts, networks.at(2).base);
    ASSERT_EQ(withEnds.size(), 256);
    EXPECT_EQ(std::pair(withEnds.at(254).column, withEnds.at(254).row), std::pair(11, 12));
    EXPECT_EQ(std::pair(withEnds.at(255).column, withEnds.at(255).row), std::pair(11, 13));
    EXPECT_EQ(AddressMapCells(hosts, networks.at(0).base).size(), 254);

    // One /24, or none, is one network.
    HostListModel one;
    addGroup(one, "Device IP", {"192.0.2.5", "192.0.2.6"});
    EXPECT_EQ(AddressMapNetworks(one), (QList<MapNetwork>{{0xC0000200u, 2}}));
    EXPECT_TRUE(AddressMapNetworks(HostListModel()).isEmpty());
}

// Exactly four decimal parts from 0 to 255, returned in host order. "010" reads as ten, but the
// four-digit "0001" is refused, as are surrounding spaces and empty parts.
TEST(AddressMapTest, DottedAddress)
{
    struct Case
    {
        const char *text;
        std::optional<quint32> address;
    };
    for (const Case &c : {Case{"192.0.2.1", 0xC0000201u}, Case{"0.0.0.0", 0u}, Case{"255.255.255.255", 0xFFFFFFFFu},
                          Case{"010.0.0.1", 0x0A000001u}, Case{"192.0.2", {}}, Case{"192.0.2.1.5", {}},
                          Case{"192.0.2.256", {}}, Case{"192.0.2.0001", {}}, Case{"192..2.1", {}}, Case{"192.0.2.", {}},
                          Case{" 192.0.2.1", {}}, Case{"", {}}, Case{"192.0.2.x", {}}})
        EXPECT_EQ(DottedAddress(s(c.text)), c.address) << c.text;
}
