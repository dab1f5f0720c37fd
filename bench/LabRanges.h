#pragma once
#include "scan/AddressRange.h"
#include "scan/IPUtils.h"

// Whether a range lies wholly inside the lab's documentation and benchmarking networks (and, when
// asked, loopback): a benchmark sweeps nothing else.
inline bool InLabRanges(const AddressRange &range, bool loopbackToo)
{
    const auto within = [](const scan::AddressInterval &i, const char *network, int prefix) {
        const quint32 base = scan::NetworkToHostOrder(scan::TextToAddress(QString::fromLatin1(network)));
        const quint32 mask = ~quint32(0) << (32 - prefix);
        return (i.first & mask) == base && (i.last & mask) == base;
    };
    for (const scan::AddressInterval &i : range.intervals()) {
        if (!within(i, "198.18.0.0", 15) && !within(i, "192.0.2.0", 24) && !within(i, "198.51.100.0", 24) &&
            !within(i, "203.0.113.0", 24) && !(loopbackToo && within(i, "127.0.0.0", 8)))
            return false;
    }
    return true;
}
