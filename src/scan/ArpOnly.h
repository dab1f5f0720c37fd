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

// How recent a confirmation of a STALE, DELAY or PROBE entry must be to count: the kernel's
// longest reachable time with its default base_reachable_time (30 s times 1.5), so such an
// entry is no older than a REACHABLE one may be.
inline constexpr qint64 RecentlyConfirmedMs = 45000;

// The hosts the sweep's own echo requests made the kernel resolve without an echo answer: the
// neighbour entries of the scanned network (.1 to .254) with a real MAC that the kernel holds as
// confirmed (REACHABLE or PERMANENT), or that the neighbour confirmed within RecentlyConfirmedMs
// (STALE, DELAY, PROBE), less the hosts that answered and this computer's own address, in
// address order. A network that is not on-link has no such entries, so it gets nothing. An
// entry the kernel has only kept from longer ago is not taken: that host may have left since.
//
// Why the second kind: a host contacted shortly before the scan has a STALE entry; the sweep's
// echo turns it into DELAY, and the kernel checks it again only after delay_first_probe_time
// (5 s), when the sweep is long over.
QList<ArpOnlyHost> ArpOnlyHosts(const SweepResult &result, const QList<NeighbourEntry> &neighbours,
                                const QString &localAddress);
