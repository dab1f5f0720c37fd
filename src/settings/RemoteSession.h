#pragma once
#include <QDBusConnection>

#include <functional>

class QObject;

namespace settings {

// Whether the desktop session this program runs in is a remote one, as logind tells it: the
// session of process `pid` (else logind's "auto" session) and its property "Remote". The calls
// are asynchronous, so that a slow bus never holds the caller's thread: `answer` runs later on
// `context`'s thread, once, unless `context` is gone by then. No bus, no logind, no session or no
// answer within `timeoutMs` for a call: not remote.
void AskIsRemoteSession(const QDBusConnection &bus, uint pid, QObject *context, std::function<void(bool remote)> answer,
                        int timeoutMs = 1000);

// The same for this process on the system bus.
void AskIsRemoteSession(QObject *context, std::function<void(bool remote)> answer);

} // namespace settings
