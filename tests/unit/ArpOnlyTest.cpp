/*
 * Tests for finding hosts that answered ARP but not the echo sweep, and for adding them to the
 * host list. ArpOnlyCandidatesOf takes the sweep result, the neighbour table, this computer's
 * address and the time since the scan started in milliseconds. It keeps entries on the swept
 * network that did not answer and splits them into confirmed and pending, by neighbour state and
 * the age of the last confirmation. AddArpOnlyHosts then merges such hosts into the first group in
 * address order and marks the new rows "ARP only".
 */
#include "scan/ArpOnly.h"

#include "hostlist/HostList.h"
#include "hostlist/ScanOps.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

using namespace hostlist;
using namespace net;
using namespace scan;

namespace {

// Neighbour state bits as these tests name them; a case below uses 0x01 for an incomplete entry.
constexpr quint16 Reachable = 0x02, Stale = 0x04, Delay = 0x08, Probe = 0x10, Failed = 0x20, Permanent = 0x80;

// A neighbour entry whose third field is always 2. A confirmedAgeMs of -1 stands for an age that
// is not given.
NeighbourEntry N(const char *ip, const char *mac, quint16 state = Reachable, qint64 confirmedAgeMs = -1)
{
    return NeighbourEntry{QString::fromLatin1(ip), QString::fromLatin1(mac), 2, state, confirmedAgeMs};
}

SweepResult Swept(std::initializer_list<quint32> hosts)
{
    SweepResult r;
    r.network = QStringLiteral("192.0.2.0");
    for (quint32 h : hosts)
        r.answers.push_back({0xC0000200u + h, 1, 128});
    return r;
}

TEST(ArpOnly, NeighboursThatDidNotAnswerInAddressOrder)
{
    const QList<NeighbourEntry> table = {
        N("192.0.2.210", "00-11-22-33-44-D2"),           // silent but answered ARP: listed
        N("192.0.2.7", "00-11-22-33-44-07"),             // answered the echo too: not again
        N("192.0.2.30", "00-11-22-33-44-1E", Permanent), // set by hand: listed
        N("192.0.2.31", "00-11-22-33-44-1F", Stale),     // only remembered: may have left
        N("192.0.2.32", "00-11-22-33-44-20", Delay),
        N("192.0.2.100", "00-11-22-33-44-64"), // this computer
        N("192.0.2.40", "00-00-00-00-00-00"),  // no real MAC
        N("192.0.2.41", "00-00-00-00-00-00", Delay),
        N("192.0.2.255", "00-11-22-33-44-FF"),  // not a host address
        N("198.51.100.9", "00-11-22-33-44-09"), // another network
        N("192.0.2.210", "00-11-22-33-44-D2"),  // twice in the table
    };
    const QList<ArpOnlyHost> confirmed = {{QStringLiteral("192.0.2.30"), QStringLiteral("00-11-22-33-44-1E")},
                                          {QStringLiteral("192.0.2.210"), QStringLiteral("00-11-22-33-44-D2")}};
    const QList<ArpOnlyHost> pending = {{QStringLiteral("192.0.2.31"), QStringLiteral("00-11-22-33-44-1F")},
                                        {QStringLiteral("192.0.2.32"), QStringLiteral("00-11-22-33-44-20")}};
    // Confirmed: .30 (permanent) and .210 once, though it is listed twice. Pending: .31 (stale)
    // and .32 (delay). Left out: .7, which answered; .100, which is this computer; the zero MACs,
    // even .41 in a delay state; .255; and the other network. Both lists come in address order.
    const ArpOnlyCandidates found = ArpOnlyCandidatesOf(Swept({7}), table, QStringLiteral("192.0.2.100"), 3000);
    EXPECT_EQ(found.confirmed, confirmed);
    EXPECT_EQ(found.pending, pending);
    // A routed network has no neighbour entries of its own: nothing extra.
    SweepResult routed = Swept({});
    routed.network = QStringLiteral("203.0.113.0");
    const ArpOnlyCandidates none = ArpOnlyCandidatesOf(routed, table, QStringLiteral("192.0.2.100"), 3000);
    EXPECT_TRUE(none.confirmed.isEmpty());
    EXPECT_TRUE(none.pending.isEmpty());
}

// Only the neighbour's own answer since the scan started (3 s ago here) makes a host present. A
// confirmation the kernel merely keeps, however recent (a host whose link went down a moment ago
// has one), waits for the kernel's re-probe; FAILED and INCOMPLETE entries are not candidates.
TEST(ArpOnly, OnlyTheNeighboursOwnAnswerConfirmsAHost)
{
    // The scan started 3000 ms ago. A reachable entry confirmed at most 3000 ms ago, or with no
    // age, is confirmed; at 3500 ms it is pending. Permanent is confirmed at any age. Stale, delay
    // and probe are pending at any age.
    const struct
    {
        const char *name;
        quint16 state;
        qint64 confirmedAgeMs;
        int confirmed, pending;
    } cases[] = {
        {"reachable, confirmed during the scan", Reachable, 2990, 1, 0},
        {"reachable, confirmed as the scan started", Reachable, 3000, 1, 0},
        {"reachable, age not given", Reachable, -1, 1, 0},
        {"reachable, confirmed just before the scan", Reachable, 3500, 0, 1},
        {"reachable, confirmed 40 s ago", Reachable, 40000, 0, 1},
        {"permanent", Permanent, 600000, 1, 0},
        {"stale, confirmed a second ago", Stale, 1000, 0, 1},
        {"delay, confirmed 29 s ago", Delay, 29000, 0, 1},
        {"probe, confirmed 2 s ago", Probe, 2000, 0, 1},
        {"stale for ten minutes", Stale, 600000, 0, 1},
        {"delay, age not given", Delay, -1, 0, 1},
        {"failed, confirmed a moment ago", Failed, 0, 0, 0},
        {"incomplete", 0x01, -1, 0, 0},
    };
    for (const auto &c : cases) {
        const QList<NeighbourEntry> table = {N("192.0.2.210", "00-11-22-33-44-D2", c.state, c.confirmedAgeMs)};
        const ArpOnlyCandidates found = ArpOnlyCandidatesOf(Swept({7}), table, QStringLiteral("192.0.2.100"), 3000);
        EXPECT_EQ(found.confirmed.size(), c.confirmed) << c.name;
        EXPECT_EQ(found.pending.size(), c.pending) << c.name;
    }
}

TEST(ArpOnly, RowsGoInAddressOrderMarkedAsFoundByArp)
{
    HostListModel list;
    list.addGroup(QStringLiteral("Device IP"));
    // Group 0 starts with .1 and .20, each a full-width row with only the Device IP cell set.
    for (const char *ip : {"192.0.2.1", "192.0.2.20"}) {
        const int i = list.appendRow(0);
        list.appendCells(0, i, QStringList(kHostRowCells, QString()));
        list.setCell(0, i, QStringLiteral("Device IP"), QString::fromLatin1(ip));
    }
    const int added = AddArpOnlyHosts(list, {{QStringLiteral("192.0.2.9"), QStringLiteral("00-11-22-33-44-09")},
                                             {QStringLiteral("192.0.2.20"), QStringLiteral("00-11-22-33-44-14")},
                                             {QStringLiteral("192.0.2.210"), QStringLiteral("00-11-22-33-44-D2")}});
    // .20 is already listed, so only .9 and .210 are added.
    EXPECT_EQ(added, 2);
    QStringList ips, times, macs;
    for (int i = 0; i < list.groupRowCount(0); ++i) {
        ips << list.cell(0, i, QStringLiteral("Device IP"));
        times << list.cell(0, i, QStringLiteral("Time"));
        macs << list.cell(0, i, QStringLiteral("MAC"));
        EXPECT_EQ(list.row(0, i).size(), kHostRowCells);
    }
    // .9 is inserted between .1 and .20 and .210 goes last. The existing .20 keeps its empty Time
    // cell.
    EXPECT_EQ(ips, (QStringList{QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.9"), QStringLiteral("192.0.2.20"),
                                QStringLiteral("192.0.2.210")}));
    EXPECT_EQ(times, (QStringList{QString(), QStringLiteral("ARP only"), QString(), QStringLiteral("ARP only")}));
    EXPECT_EQ(macs[1], QStringLiteral("00-11-22-33-44-09"));
    EXPECT_EQ(list.cell(0, 1, QStringLiteral("Status")), QStringLiteral("ARP only"));
}

} // namespace
