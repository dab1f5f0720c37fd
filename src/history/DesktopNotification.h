#pragma once
#include <QDBusConnection>
#include <QString>

#include <functional>

class QObject;

namespace history {

// A desktop notification through the freedesktop Notifications service
// (org.freedesktop.Notifications, Notify) on `bus`, as application "Quorvane". Returns at once;
// `failed` is called on `context`'s thread with a message when the bus cannot be reached or the
// service refuses or does not answer, and never after `context` is gone.
void SendDesktopNotification(const QDBusConnection &bus, const QString &summary, const QString &body, QObject *context,
                             std::function<void(const QString &error)> failed);

} // namespace history
