#include "settings/RemoteSession.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString Service = QStringLiteral("org.freedesktop.login1");
const QString ManagerPath = QStringLiteral("/org/freedesktop/login1");
const QString ManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString SessionInterface = QStringLiteral("org.freedesktop.login1.Session");

QString sessionPath(const QDBusConnection &bus, const QString &method, const QVariant &argument, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, ManagerPath, ManagerInterface, method);
    call << argument;
    const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return {};
    return qdbus_cast<QDBusObjectPath>(reply.arguments().first()).path();
}

} // namespace

bool IsRemoteSession(const QDBusConnection &bus, uint pid, int timeoutMs)
{
    if (!bus.isConnected())
        return false;
    QString path = sessionPath(bus, QStringLiteral("GetSessionByPID"), QVariant::fromValue(pid), timeoutMs);
    if (path.isEmpty())
        path = sessionPath(bus, QStringLiteral("GetSession"), QStringLiteral("auto"), timeoutMs);
    if (path.isEmpty())
        return false;
    QDBusMessage get =
        QDBusMessage::createMethodCall(Service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << SessionInterface << QStringLiteral("Remote");
    const QDBusMessage reply = bus.call(get, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1)
        return false;
    return qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toBool();
}

bool IsRemoteSession()
{
    return IsRemoteSession(QDBusConnection::systemBus(), uint(QCoreApplication::applicationPid()));
}
