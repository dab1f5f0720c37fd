#include "scan/ArpOnly.h"

#include "net/HardwareAddress.h"
#include "scan/IPUtils.h"

#include <QSet>

#include <algorithm>

namespace {
// NUD states (linux/neighbour.h) of an entry confirmed by the neighbour itself, or set by hand.
constexpr quint16 NudReachable = 0x02;
constexpr quint16 NudPermanent = 0x80;
// States of an entry the kernel keeps from an earlier confirmation, or is checking again.
constexpr quint16 NudStale = 0x04;
constexpr quint16 NudDelay = 0x08;
constexpr quint16 NudProbe = 0x10;

bool Confirmed(const NeighbourEntry &e)
{
    if (e.state & (NudReachable | NudPermanent))
        return true;
    return (e.state & (NudStale | NudDelay | NudProbe)) && e.confirmedAgeMs >= 0 &&
        e.confirmedAgeMs <= RecentlyConfirmedMs;
}
} // namespace

QList<ArpOnlyHost> ArpOnlyHosts(const SweepResult &result, const QList<NeighbourEntry> &neighbours,
                                const QString &localAddress)
{
    QSet<QString> answered;
    for (const SweepAnswer &a : result.answers)
        answered.insert(a.addressText());
    const QString prefix = result.network.chopped(1); // "192.0.2."
    QList<ArpOnlyHost> hosts;
    QSet<QString> seen;
    for (const NeighbourEntry &e : neighbours) {
        if (!Confirmed(e) || !e.address.startsWith(prefix))
            continue;
        bool ok = false;
        const int host = e.address.mid(prefix.size()).toInt(&ok);
        if (!ok || host < 1 || host > 254 || answered.contains(e.address) || e.address == localAddress)
            continue;
        if (e.mac.isEmpty() || e.mac == QLatin1String(NoMacText) || seen.contains(e.address))
            continue;
        seen.insert(e.address);
        hosts.append({e.address, e.mac});
    }
    std::sort(hosts.begin(), hosts.end(), [](const ArpOnlyHost &a, const ArpOnlyHost &b) {
        return NetworkToHostOrder(TextToAddress(a.address)) < NetworkToHostOrder(TextToAddress(b.address));
    });
    return hosts;
}
