#pragma once
// Fake LANs for tests of the sweep's users: hosts that answer echo at once, without a packet.
#include "scan/NetworkScan.h"

#include "FakeSweep.h"

#include <QSet>
#include <QStringList>

#include <memory>
#include <mutex>

// A host's answer to one echo: at once with round trip `timeMs`, or a timeout.
inline scan::EchoResult FakeEchoAnswer(bool replied, int timeMs = 1)
{
    scan::EchoResult r;
    r.replied = replied;
    r.timeMs = replied ? timeMs : -1;
    r.error = replied ? scan::EchoError::None : scan::EchoError::Timeout;
    return r;
}

// Echo allowed through the unprivileged datagram socket.
inline scan::IcmpPermission FakeEchoPermission()
{
    scan::IcmpPermission p;
    p.allowed = true;
    p.kind = scan::IcmpSocketKind::Datagram;
    return p;
}

// The hosts in `alive` answer echo, nobody else does. The list is read when a sweep starts:
// tests change it only between scans.
inline scan::ScanProbe FakeEchoProbe(const std::shared_ptr<QStringList> &alive)
{
    scan::ScanProbe probe;
    probe.checkPermission = [] { return FakeEchoPermission(); };
    probe.makeSweep = SweepOf([alive] {
        const QStringList now = *alive;
        return scan::EchoProbe([now](const QString &address) { return FakeEchoAnswer(now.contains(address)); });
    });
    return probe;
}

// A LAN whose answering hosts may change while a sweep runs: probes run on the sweep's threads.
struct FakeLan
{
    std::mutex mutex;
    QSet<QString> alive;

    void setAlive(const QStringList &addresses)
    {
        const std::lock_guard lock(mutex);
        alive = QSet<QString>(addresses.begin(), addresses.end());
    }

    scan::EchoResult probe(const QString &address)
    {
        const std::lock_guard lock(mutex);
        return FakeEchoAnswer(alive.contains(address));
    }

    // The sweep's probe, answering from this LAN (which it keeps alive).
    static scan::ScanProbe probeOf(const std::shared_ptr<FakeLan> &lan)
    {
        scan::ScanProbe probe;
        probe.checkPermission = [] { return FakeEchoPermission(); };
        probe.makeSweep = SweepOf([lan] { return scan::EchoProbe([lan](const QString &a) { return lan->probe(a); }); });
        return probe;
    }
};
