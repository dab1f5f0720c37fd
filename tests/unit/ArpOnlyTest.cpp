#include "scan/ArpOnly.h"

#include "hostlist/HostList.h"
#include "hostlist/ScanOps.h"

#include <gtest/gtest.h>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

constexpr quint16 Reachable = 0x02, Stale = 0x04, Delay = 0x08, Probe = 0x10, Failed = 0x20, Permanent = 0x80;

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

TEST(ArpOnly, ConfirmedNeighboursThatDidNotAnswerInAddressOrder)
{
    const QList<NeighbourEntry> table = {
        N("192.0.2.210", "00-11-22-33-44-D2"),               // silent but answered ARP: listed
        N("192.0.2.7", "00-11-22-33-44-07"),                 // answered the echo too: not again
        N("192.0.2.30", "00-11-22-33-44-1E", Permanent),     // set by hand: listed
        N("192.0.2.31", "00-11-22-33-44-1F", Stale),         // only remembered: may have left
        N("192.0.2.32", "00-11-22-33-44-20", Delay),
        N("192.0.2.100", "00-11-22-33-44-64"),               // this computer
        N("192.0.2.40", "00-00-00-00-00-00"),                // no real MAC
        N("192.0.2.255", "00-11-22-33-44-FF"),               // not a host address
        N("198.51.100.9", "00-11-22-33-44-09"),              // another network
        N("192.0.2.210", "00-11-22-33-44-D2"),               // twice in the table
    };
    const QList<ArpOnlyHost> expected = {{QStringLiteral("192.0.2.30"), QStringLiteral("00-11-22-33-44-1E")},
                                         {QStringLiteral("192.0.2.210"), QStringLiteral("00-11-22-33-44-D2")}};
    EXPECT_EQ(ArpOnlyHosts(Swept({7}), table, QStringLiteral("192.0.2.100")), expected);
    // A routed network has no neighbour entries of its own: nothing extra.
    SweepResult routed = Swept({});
    routed.network = QStringLiteral("203.0.113.0");
    EXPECT_TRUE(ArpOnlyHosts(routed, table, QStringLiteral("192.0.2.100")).isEmpty());
}

// A host contacted shortly before the scan: its entry went STALE, and the sweep's echo turned it
// into DELAY (or PROBE), which the kernel checks again only after the sweep. A recent enough
// confirmation counts as a REACHABLE entry would.
TEST(ArpOnly, RecentlyConfirmedEntriesCountWhateverTheKernelIsCheckingNow)
{
    const struct
    {
        const char *name;
        quint16 state;
        qint64 confirmedAgeMs;
        bool listed;
    } cases[] = {
        {"delay, confirmed 29 s ago", Delay, 29000, true},
        {"stale, confirmed at the limit", Stale, RecentlyConfirmedMs, true},
        {"probe, confirmed 2 s ago", Probe, 2000, true},
        {"delay, confirmed a moment too long ago", Delay, RecentlyConfirmedMs + 10, false},
        {"stale for ten minutes", Stale, 600000, false},
        {"delay, age not given", Delay, -1, false},
        {"reachable, however old its confirmation", Reachable, 600000, true},
        {"failed, confirmed a moment ago", Failed, 0, false},
    };
    for (const auto &c : cases) {
        const QList<NeighbourEntry> table = {N("192.0.2.210", "00-11-22-33-44-D2", c.state, c.confirmedAgeMs)};
        EXPECT_EQ(ArpOnlyHosts(Swept({7}), table, QStringLiteral("192.0.2.100")).size(), c.listed ? 1 : 0) << c.name;
    }
}

TEST(ArpOnly, RowsGoInAddressOrderMarkedAsFoundByArp)
{
    HostListModel list;
    list.addGroup(QStringLiteral("Device IP"));
    for (const char *ip : {"192.0.2.1", "192.0.2.20"}) {
        const int i = list.appendRow(0);
        list.appendCells(0, i, QStringList(kHostRowCells, QString()));
        list.setCell(0, i, QStringLiteral("Device IP"), QString::fromLatin1(ip));
    }
    const int added = AddArpOnlyHosts(list, {{QStringLiteral("192.0.2.9"), QStringLiteral("00-11-22-33-44-09")},
                                             {QStringLiteral("192.0.2.20"), QStringLiteral("00-11-22-33-44-14")},
                                             {QStringLiteral("192.0.2.210"), QStringLiteral("00-11-22-33-44-D2")}});
    EXPECT_EQ(added, 2);
    QStringList ips, times, macs;
    for (int i = 0; i < list.groupRowCount(0); ++i) {
        ips << list.cell(0, i, QStringLiteral("Device IP"));
        times << list.cell(0, i, QStringLiteral("Time"));
        macs << list.cell(0, i, QStringLiteral("MAC"));
        EXPECT_EQ(list.row(0, i).size(), kHostRowCells);
    }
    EXPECT_EQ(ips, (QStringList{QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.9"), QStringLiteral("192.0.2.20"),
                                QStringLiteral("192.0.2.210")}));
    EXPECT_EQ(times, (QStringList{QString(), QStringLiteral("ARP only"), QString(), QStringLiteral("ARP only")}));
    EXPECT_EQ(macs[1], QStringLiteral("00-11-22-33-44-09"));
    EXPECT_EQ(list.cell(0, 1, QStringLiteral("Status")), QStringLiteral("ARP only"));
}

} // namespace
