#pragma once
#include "net/HardwareAddress.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

class Interfaces;
class NeighbourTable;
class RoutingTable;

namespace mac {

// The system queries the MAC lookups read; the wiring place hands in the system's, tests
// their own.
struct MacQueries
{
    std::shared_ptr<const Interfaces> interfaces;
    std::shared_ptr<const NeighbourTable> neighbours;
    std::shared_ptr<const RoutingTable> routes;
};

// MAC texts for the addresses, from one table read: this computer's own addresses give their
// interface's MAC (they never appear in the table); an address missing from the table is
// solicited once, and the table is read again every 100 ms until all are known or `waitMs`
// has passed. Unresolved addresses give NoMacText. Blocks: call it off the user-interface
// thread.
QHash<QString, QString> ResolveMacs(const QStringList &addresses, const MacQueries &queries, int waitMs = 3000);
QString ResolveMac(const QString &address, const MacQueries &queries, int waitMs = 3000);

// This computer's adapter MAC: the interface of the default route, else the first
// non-loopback interface with a hardware address; empty when none.
QString LocalAdapterMac(const MacQueries &queries);

} // namespace mac
