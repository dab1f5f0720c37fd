#pragma once
// A LAN for window tests where the hosts in `alive` answer echo at once and nobody else does.
#include "scan/NetworkScan.h"

#include <QStringList>

#include <memory>

// The list is read when a sweep starts: tests change it only between scans.
inline ScanProbe FakeEchoProbe(const std::shared_ptr<QStringList> &alive)
{
    ScanProbe probe;
    probe.checkPermission = [] {
        IcmpPermission p;
        p.allowed = true;
        p.kind = IcmpSocketKind::Datagram;
        return p;
    };
    probe.makeProbe = [alive] {
        const QStringList now = *alive;
        return EchoProbe([now](const QString &address) {
            EchoResult r;
            r.replied = now.contains(address);
            r.timeMs = r.replied ? 1 : -1;
            r.error = r.replied ? EchoError::None : EchoError::Timeout;
            return r;
        });
    };
    return probe;
}
