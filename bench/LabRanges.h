#pragma once
#include "scan/AddressRange.h"
#include "scan/IPUtils.h"

#include <QStringList>

#include <cstdio>
#include <optional>

// The lab's documentation and benchmarking networks: a benchmark sweeps nothing else (loopback
// too, where it says so).
struct LabNetwork
{
    const char *network;
    int prefix;
};
inline constexpr LabNetwork LabNetworks[] = {
    {"198.18.0.0", 15}, {"192.0.2.0", 24}, {"198.51.100.0", 24}, {"203.0.113.0", 24}};
inline constexpr LabNetwork Loopback = {"127.0.0.0", 8};

// Whether a range lies wholly inside the lab's networks (and, when asked, loopback).
inline bool InLabRanges(const AddressRange &range, bool loopbackToo)
{
    const auto within = [](const scan::AddressInterval &i, const LabNetwork &n) {
        const quint32 base = scan::NetworkToHostOrder(scan::TextToAddress(QString::fromLatin1(n.network)));
        const quint32 mask = ~quint32(0) << (32 - n.prefix);
        return (i.first & mask) == base && (i.last & mask) == base;
    };
    for (const scan::AddressInterval &i : range.intervals()) {
        bool inside = loopbackToo && within(i, Loopback);
        for (const LabNetwork &n : LabNetworks)
            inside = inside || within(i, n);
        if (!inside)
            return false;
    }
    return true;
}

// A benchmark's RANGE argument, read as the network box reads it. A text the box refuses, or a
// range outside the lab's networks, is reported on stderr under `program`'s name: no value.
inline std::optional<scan::RangeCheck> LabRangeArgument(const QString &text, const char *program, bool loopbackToo)
{
    const scan::RangeCheck check = scan::CheckScanText(text);
    if (!check.ok) {
        std::fprintf(stderr, "%s\n", qPrintable(check.message));
        return std::nullopt;
    }
    if (!InLabRanges(check.range, loopbackToo)) {
        const auto text = [](const LabNetwork &n) {
            return QStringLiteral("%1/%2").arg(QLatin1String(n.network)).arg(n.prefix);
        };
        QStringList networks;
        for (const LabNetwork &n : LabNetworks)
            networks << text(n);
        const QString loopback = loopbackToo ? QStringLiteral(" and ") + text(Loopback) : QString();
        std::fprintf(stderr, "%s scans only the lab's ranges (%s)%s\n", program,
                     qPrintable(networks.join(QStringLiteral(", "))), qPrintable(loopback));
        return std::nullopt;
    }
    return check;
}
