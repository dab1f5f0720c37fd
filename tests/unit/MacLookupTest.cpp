#include "mac/MacLookup.h"

#include "net/Interfaces.h"
#include "net/NeighbourTable.h"
#include "net/RoutingTable.h"

#include "LoopbackNamespace.h"
#include "QtPrinters.h"

#include <QMutex>
#include <QSet>

#include <chrono>
#include <gtest/gtest.h>

using namespace mac;
using namespace net;

namespace {

const QString OwnMac = QStringLiteral("90-61-AE-00-01-00");
const QString WifiMac = QStringLiteral("90-61-AE-00-02-00");

class FakeInterfaces final : public Interfaces
{
public:
    explicit FakeInterfaces(InterfaceList list) : m_list(std::move(list)) {}
    InterfaceList list() const override { return m_list; }

private:
    InterfaceList m_list;
};

class FakeRoutes final : public RoutingTable
{
public:
    explicit FakeRoutes(std::optional<DefaultRoute> route) : m_route(std::move(route)) {}
    std::optional<DefaultRoute> defaultRoute() const override { return m_route; }

private:
    std::optional<DefaultRoute> m_route;
};

// A neighbour table that knows some entries from the start; a solicited address listed in
// `answering` shows up in the next dump, as a neighbour that answers ARP does.
class FakeNeighbours final : public NeighbourTable
{
public:
    FakeNeighbours(QList<NeighbourEntry> known, QHash<QString, QString> answering)
        : m_entries(std::move(known)), m_answering(std::move(answering))
    {
    }
    NeighbourDump dump() const override
    {
        QMutexLocker lock(&m_mutex);
        ++dumps;
        return NeighbourDump{m_entries, QString()};
    }
    void solicit(const QString &address) const override
    {
        QMutexLocker lock(&m_mutex);
        solicited.append(address);
        if (m_answering.contains(address))
            m_entries.append(NeighbourEntry{address, m_answering.value(address), 2, 2});
    }
    mutable QStringList solicited;
    mutable int dumps = 0;

private:
    mutable QMutex m_mutex;
    mutable QList<NeighbourEntry> m_entries;
    QHash<QString, QString> m_answering;
};

InterfaceList Workstation()
{
    InterfaceList l;
    l.addresses = {{QStringLiteral("lo"), QStringLiteral("127.0.0.1"), true},
                   {QStringLiteral("eth0"), QStringLiteral("192.0.2.100"), false},
                   {QStringLiteral("wlan0"), QStringLiteral("198.51.100.7"), false}};
    l.macs = {{QStringLiteral("lo"), QString::fromLatin1(NoMacText), true},
              {QStringLiteral("eth0"), OwnMac, false},
              {QStringLiteral("wlan0"), WifiMac, false}};
    return l;
}

TEST(MacLookupTest, OwnAddressesTableEntriesAndSolicitedNeighbours)
{
    const auto neighbours = std::make_shared<FakeNeighbours>(
        QList<NeighbourEntry>{{QStringLiteral("192.0.2.1"), QStringLiteral("C8-0E-14-4C-A1-01"), 2, 2}},
        QHash<QString, QString>{{QStringLiteral("192.0.2.7"), QStringLiteral("DC-A6-32-00-00-07")}});
    const MacQueries queries{std::make_shared<FakeInterfaces>(Workstation()), neighbours, nullptr};
    const QStringList addresses = {QStringLiteral("192.0.2.100"), QStringLiteral("192.0.2.1"),
                                   QStringLiteral("192.0.2.7"), QStringLiteral("192.0.2.9"),
                                   QStringLiteral("198.51.100.7")};

    const auto started = std::chrono::steady_clock::now();
    const QHash<QString, QString> macs = ResolveMacs(addresses, queries, 300);
    const auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_EQ(macs.size(), addresses.size());
    EXPECT_EQ(macs.value(QStringLiteral("192.0.2.100")), OwnMac);
    EXPECT_EQ(macs.value(QStringLiteral("198.51.100.7")), WifiMac);
    EXPECT_EQ(macs.value(QStringLiteral("192.0.2.1")), QStringLiteral("C8-0E-14-4C-A1-01"));
    EXPECT_EQ(macs.value(QStringLiteral("192.0.2.7")), QStringLiteral("DC-A6-32-00-00-07"));
    EXPECT_EQ(macs.value(QStringLiteral("192.0.2.9")), QString::fromLatin1(NoMacText));
    // Only the addresses missing from the table are solicited, each once, all before waiting;
    // the one that never answers ends the wait only at its bound.
    EXPECT_EQ(QSet<QString>(neighbours->solicited.begin(), neighbours->solicited.end()),
              (QSet<QString>{QStringLiteral("192.0.2.7"), QStringLiteral("192.0.2.9")}));
    EXPECT_EQ(neighbours->solicited.size(), 2);
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
    EXPECT_LT(elapsed, std::chrono::milliseconds(1500));

    // Everything known at once: no solicitation and no waiting.
    const auto known = std::make_shared<FakeNeighbours>(
        QList<NeighbourEntry>{{QStringLiteral("192.0.2.1"), QStringLiteral("C8-0E-14-4C-A1-01"), 2, 2}},
        QHash<QString, QString>());
    const QString gateway = ResolveMac(QStringLiteral("192.0.2.1"), {queries.interfaces, known, nullptr}, 5000);
    EXPECT_EQ(gateway, QStringLiteral("C8-0E-14-4C-A1-01"));
    EXPECT_TRUE(known->solicited.isEmpty());
    EXPECT_EQ(known->dumps, 1);
}

// Many neighbours that never answer share one wait: each is asked once, all before the table is
// read again, and the table is read only as often as one bounded wait allows.
TEST(MacLookupTest, ManyDeadNeighboursShareOneBoundedWait)
{
    const auto neighbours = std::make_shared<FakeNeighbours>(
        QList<NeighbourEntry>{{QStringLiteral("192.0.2.1"), QStringLiteral("C8-0E-14-4C-A1-01"), 2, 2}},
        QHash<QString, QString>{{QStringLiteral("192.0.2.7"), QStringLiteral("DC-A6-32-00-00-07")}});
    QStringList addresses = {QStringLiteral("192.0.2.1"), QStringLiteral("192.0.2.7")};
    for (int host = 200; host < 250; ++host)
        addresses.append(QStringLiteral("192.0.2.%1").arg(host));
    const QHash<QString, QString> macs = ResolveMacs(addresses, {nullptr, neighbours, nullptr}, 300);

    EXPECT_EQ(macs.size(), 52);
    EXPECT_EQ(macs.value(QStringLiteral("192.0.2.7")), QStringLiteral("DC-A6-32-00-00-07"));
    for (int host = 200; host < 250; ++host)
        EXPECT_EQ(macs.value(QStringLiteral("192.0.2.%1").arg(host)), QString::fromLatin1(NoMacText));
    EXPECT_EQ(neighbours->solicited.size(), 51);
    EXPECT_EQ(QSet<QString>(neighbours->solicited.begin(), neighbours->solicited.end()).size(), 51);
    // One read before asking, then one every 100 ms of the 300 ms wait.
    EXPECT_LE(neighbours->dumps, 5);
}

TEST(MacLookupTest, LocalAdapterIsTheDefaultRouteInterfaceElseTheFirstRealOne)
{
    InterfaceList noHardware = Workstation();
    noHardware.macs = {noHardware.macs.first(), {QStringLiteral("eth1"), QString::fromLatin1(NoMacText), false}};
    const struct
    {
        const char *name;
        InterfaceList interfaces;
        std::optional<DefaultRoute> route;
        QString mac;
    } cases[] = {
        {"default route over wlan0", Workstation(),
         DefaultRoute{QStringLiteral("wlan0"), QStringLiteral("198.51.100.1")}, WifiMac},
        {"no default route", Workstation(), std::nullopt, OwnMac},
        // A tunnel carries the default route but has no hardware address.
        {"route over a tunnel", Workstation(), DefaultRoute{QStringLiteral("wg0"), QString()}, OwnMac},
        {"only zero MACs", noHardware, std::nullopt, QString()},
        {"no interfaces", InterfaceList(), std::nullopt, QString()},
    };
    for (const auto &c : cases) {
        const MacQueries queries{std::make_shared<FakeInterfaces>(c.interfaces), nullptr,
                                 std::make_shared<FakeRoutes>(c.route)};
        EXPECT_EQ(LocalAdapterMac(queries), c.mac) << c.name;
    }
}

// The system's queries end an address nobody answers for as the failure text once the bounded
// wait is over.
TEST(MacLookupTest, SystemUnresolvedAddressGivesZeroMacInBoundedTime)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "sends a datagram: only inside the loopback-only test namespace";
    const MacQueries system{SystemInterfaces(), SystemNeighbourTable(), SystemRoutingTable()};
    const auto started = std::chrono::steady_clock::now();
    const QHash<QString, QString> macs = ResolveMacs({QStringLiteral("127.0.0.5"), QStringLiteral("127.0.0.1")}, system,
                                                     300);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
    EXPECT_EQ(macs.value(QStringLiteral("127.0.0.5")), QString::fromLatin1(NoMacText));
    // Own address: the interface's own MAC (all zero on loopback).
    EXPECT_EQ(macs.value(QStringLiteral("127.0.0.1")), QString::fromLatin1(NoMacText));
}

} // namespace
