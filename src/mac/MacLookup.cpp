/*
 * Resolves IPv4 address texts to MAC texts through the query objects in MacQueries, any of which
 * may be null. ResolveMacs answers this computer's own addresses from the interface list, reads
 * the neighbour table, solicits whatever is still missing and rereads the table every 100 ms until
 * the wait ends. ResolveMac wraps it for one address. LocalAdapterMac picks the default route's
 * interface MAC, falling back to the first non-loopback one.
 */
#include "mac/MacLookup.h"

#include "net/Interfaces.h"
#include "net/NeighbourTable.h"
#include "net/RoutingTable.h"

#include <QSet>

#include <chrono>
#include <thread>

using namespace mac;

QHash<QString, QString> mac::ResolveMacs(const QStringList &addresses, const MacQueries &queries, int waitMs)
{
    using Clock = std::chrono::steady_clock;
    QHash<QString, QString> result;
    QSet<QString> missing;
    // A null interfaces query leaves the list empty, so every address goes on to the neighbour
    // table.
    const net::InterfaceList own = queries.interfaces ? queries.interfaces->list() : net::InterfaceList();
    for (const QString &address : addresses) {
        QString mac;
        for (const net::InterfaceAddress &a : own.addresses) {
            if (a.address == address) {
                mac = own.macOf(a.interfaceName);
                break;
            }
        }
        if (!mac.isEmpty())
            result.insert(address, mac);
        else
            missing.insert(address);
    }

    auto takeFromTable = [&] {
        if (!queries.neighbours)
            return;
        const net::NeighbourDump table = queries.neighbours->dump();
        for (const net::NeighbourEntry &e : table.entries) {
            if (missing.remove(e.address))
                result.insert(e.address, e.mac);
        }
    };
    if (!missing.isEmpty())
        takeFromTable();
    // Soliciting happens only when a neighbour query exists; with none, every address still
    // missing ends as NoMacText without any wait.
    if (!missing.isEmpty() && queries.neighbours) {
        for (const QString &address : std::as_const(missing))
            queries.neighbours->solicit(address);
        // With waitMs 3000 the loop rereads at most about 30 times; a waitMs of zero or less sends
        // the solicitations but never rereads.
        const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        while (!missing.isEmpty() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            takeFromTable();
        }
    }
    for (const QString &address : std::as_const(missing))
        result.insert(address, QString::fromLatin1(net::NoMacText));
    return result;
}

QString mac::ResolveMac(const QString &address, const MacQueries &queries, int waitMs)
{
    return ResolveMacs({address}, queries, waitMs).value(address, QString::fromLatin1(net::NoMacText));
}

QString mac::LocalAdapterMac(const MacQueries &queries)
{
    if (!queries.interfaces)
        return {};
    const net::InterfaceList interfaces = queries.interfaces->list();
    if (const auto route = queries.routes ? queries.routes->defaultRoute() : std::nullopt) {
        const QString mac = interfaces.macOf(route->interfaceName);
        if (!mac.isEmpty())
            return mac;
    }
    for (const net::InterfaceMac &link : interfaces.macs)
        if (!link.isLoopback && link.mac != QLatin1String(net::NoMacText))
            return link.mac;
    return {};
}
