#pragma once
#include "net/NeighbourTable.h"
#include "scan/NetworkScan.h"

#include <QList>

// A host of the scanned network that answered ARP but not the echo.
struct ArpOnlyHost
{
    QString address;
    QString mac;
    bool operator==(const ArpOnlyHost &) const = default;
};

// The hosts the sweep's own echo requests made the kernel resolve without an echo answer: the
// neighbour entries of the scanned network (.1 to .254) that the kernel holds as confirmed
// (REACHABLE or PERMANENT) with a real MAC, less the hosts that answered and this computer's
// own address, in address order. A network that is not on-link has no such entries, so it gets
// nothing. An entry the kernel has only kept from before (STALE, DELAY, PROBE) is not taken:
// that host may have left since.
QList<ArpOnlyHost> ArpOnlyHosts(const SweepResult &result, const QList<NeighbourEntry> &neighbours,
                                const QString &localAddress);
