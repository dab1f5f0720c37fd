/*
 * Asks logind whether this program's desktop session is remote, without blocking: each question is
 * an asynchronous D-Bus call, and its reply drives the next step. The chain is GetSessionByPID for
 * the process, then GetSession for "auto" if that gives no session path, and finally the session's
 * "Remote" property through org.freedesktop.DBus.Properties.Get. Every step runs on the context
 * object, so answer is called at most once and never after the context is destroyed. Any error,
 * time-out or unexpected reply ends in answer(false).
 */
#include "settings/RemoteSession.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

using namespace settings;


namespace {

const QString Service = QStringLiteral("org.freedesktop.login1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");

using Answer = std::function<void(bool)>;

// One question to logind and the step that takes its reply. The watcher belongs to `context`:
// when the context goes, so do the steps still waiting.
void Call(const QDBusConnection &bus, const QDBusMessage &call, int timeoutMs, QObject *context,
          std::function<void(const QDBusMessage &reply)> next)
{
    // Parenting the watcher to context deletes any pending steps along with it. Connecting with
    // context as receiver runs next on context's thread.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, next = std::move(next)] {
        // Uses deleteLater rather than delete because the watcher is still in use while its own
        // finished signal is handled, and its reply is read after this line.
        watcher->deleteLater();
        next(watcher->reply());
    });
}

QString SessionPathOf(const QDBusMessage &reply)
{
    // An error reply, such as a time-out, or a reply without exactly one argument gives an empty
    // path, which the callers treat as no session.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    return qdbus_cast<QDBusObjectPath>(reply.arguments().first()).path();
}

void AskRemoteProperty(const QDBusConnection &bus, const QString &path, int timeoutMs, QObject *context, Answer answer)
{
    QDBusMessage get = QDBusMessage::createMethodCall(Service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    // Properties.Get takes the interface name and the property name, and replies with a single
    // variant.
    get << SessionInterface << QStringLiteral("Remote");
    Call(bus, get, timeoutMs, context, [answer = std::move(answer)](const QDBusMessage &reply) {
        answer(reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
               qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toBool());
    });
}

} // namespace

void settings::AskIsRemoteSession(const QDBusConnection &bus, uint pid, QObject *context, Answer answer, int timeoutMs)
{
    // Without a context or an answer, nothing is asked and nothing is called back.
    if (!context || !answer)
        return;
    if (!bus.isConnected()) {
        // Still later, never inside the call: the caller sees one behaviour.
        QMetaObject::invokeMethod(
            context, [answer = std::move(answer)] { answer(false); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage byPid = QDBusMessage::createMethodCall(Service, ManagerPath, ManagerInterface,
                                                        QStringLiteral("GetSessionByPID"));
    byPid << pid;
    // The bus, context and time-out are copied into the step because this function has returned
    // long before the reply arrives. Answer is moved along so that exactly one branch calls it.
    Call(bus, byPid, timeoutMs, context,
         [bus, context, timeoutMs, answer = std::move(answer)](const QDBusMessage &reply) mutable {
             const QString path = SessionPathOf(reply);
             if (!path.isEmpty()) {
                 AskRemoteProperty(bus, path, timeoutMs, context, std::move(answer));
                 return;
             }
             // No session for this process (a terminal, a service): logind's "auto" session.
             QDBusMessage automatic = QDBusMessage::createMethodCall(Service, ManagerPath, ManagerInterface,
                                                                     QStringLiteral("GetSession"));
             automatic << QStringLiteral("auto");
             Call(bus, automatic, timeoutMs, context,
                  [bus, context, timeoutMs, answer = std::move(answer)](const QDBusMessage &autoReply) mutable {
                      const QString autoPath = SessionPathOf(autoReply);
                      // Neither the process's session nor the auto session is known to logind, so
                      // the session counts as not remote.
                      if (autoPath.isEmpty())
                          answer(false);
                      else
                          AskRemoteProperty(bus, autoPath, timeoutMs, context, std::move(answer));
                  });
         });
}

void settings::AskIsRemoteSession(QObject *context, Answer answer)
{
    // The default time-out applies to each of the up to three calls in the chain.
    AskIsRemoteSession(QDBusConnection::systemBus(), uint(QCoreApplication::applicationPid()), context,
                       std::move(answer));
}
