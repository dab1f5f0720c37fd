#pragma once
#include <QDBusConnection>

// Whether the desktop session this program runs in is a remote one, as logind tells it: the
// session of process `pid` (else logind's "auto" session) and its property "Remote". No bus, no
// logind, no session or no answer within `timeoutMs`: not remote.
bool IsRemoteSession(const QDBusConnection &bus, uint pid, int timeoutMs = 1000);

// The same for this process on the system bus.
bool IsRemoteSession();
