/*
 * Sends one desktop notification over D-Bus without blocking, and reports problems only through
 * the failed callback. When the bus is not connected, the failure is queued on context rather than
 * called directly, so on both paths the callback runs after this function has returned. Otherwise
 * the call is sent asynchronously. A watcher owned by context waits for the reply, calls failed on
 * an error reply, and then deletes itself.
 */
#include "history/DesktopNotification.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

void history::SendDesktopNotification(const QDBusConnection &bus, const QString &summary, const QString &body,
                                      QObject *context, std::function<void(const QString &error)> failed)
{
    const QString what = QCoreApplication::translate("DesktopNotification", "Cannot show a desktop notification");
    if (!bus.isConnected()) {
        const QString reason = bus.lastError().message();
        // Queued on context, so failed never runs inside this call, and the call is dropped if
        // context is destroyed before the event is delivered.
        QMetaObject::invokeMethod(
            context,
            [failed, what, reason] {
                failed(what + QStringLiteral(": ") +
                       QCoreApplication::translate("DesktopNotification", "no session bus (%1).").arg(reason));
            },
            Qt::QueuedConnection);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's)
    call << QStringLiteral("Quorvane") << uint(0) << QStringLiteral("quorvane") << summary << body << QStringList()
         << QVariantMap() << int(-1);
    // The watcher is parented to context, so the watcher and its connection go away with context.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, failed = std::move(failed), what] {
        // The uint reply is the notification id; only whether it is an error matters here.
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError())
            failed(what + QStringLiteral(": ") + reply.error().message());
        // deleteLater is used, not delete, because this code runs inside the watcher's own
        // finished signal.
        watcher->deleteLater();
    });
}
