// The desktop notification against a private session bus (dbus-daemon in a scratch directory,
// reached through a Unix socket there) with a notification service of the test's own.
#include "history/DesktopNotification.h"

#include "QtPrinters.h"
#include "QtTestApp.h"
#include "TestText.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace history;

namespace {

// What a notification server sees of a Notify call.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList received; // "app|summary|body|timeout"

public Q_SLOTS:
    Q_SCRIPTABLE uint Notify(const QString &app, uint replaces, const QString &icon, const QString &summary,
                             const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(replaces);
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        Q_UNUSED(hints);
        received.append(QStringList{app, summary, body, QString::number(timeout)}.join(u'|'));
        return uint(received.size());
    }
};

// A session bus of the test's own, ended with the test.
struct PrivateBus
{
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(s("dbus-daemon"));
        if (daemon.isEmpty() || !dir.isValid())
            return;
        process.start(daemon,
                      {s("--session"), s("--nofork"), s("--print-address=1"), s("--address=unix:dir=") + dir.path()});
        if (!process.waitForStarted(5000))
            return;
        for (int i = 0; i < 50 && !process.canReadLine(); ++i)
            process.waitForReadyRead(100);
        address = QString::fromUtf8(process.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(s("qrvn-test-server"));
        QDBusConnection::disconnectFromBus(s("qrvn-test-client"));
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(5000);
    }
    QTemporaryDir dir;
    QProcess process;
    QString address;
};

} // namespace

TEST(DesktopNotification, SendsNotifyAndReportsWhatCannotBeShown)
{
    EnsureQtApp();
    PrivateBus bus;
    if (bus.address.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed or did not start";
    QDBusConnection server = QDBusConnection::connectToBus(bus.address, s("qrvn-test-server"));
    QDBusConnection client = QDBusConnection::connectToBus(bus.address, s("qrvn-test-client"));
    ASSERT_TRUE(server.isConnected() && client.isConnected());
    QObject context;
    QStringList errors;
    const auto failed = [&errors](const QString &error) { errors.append(error); };

    // No notification service on the bus: said, not silently lost.
    SendDesktopNotification(client, s("A new device on 192.0.2.0"), s("192.0.2.7"), &context, failed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 10000));
    EXPECT_TRUE(errors.first().startsWith(s("Cannot show a desktop notification: "))) << errors.first().toStdString();

    FakeNotifications service;
    ASSERT_TRUE(
        server.registerObject(s("/org/freedesktop/Notifications"), &service, QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(server.registerService(s("org.freedesktop.Notifications")));
    errors.clear();
    SendDesktopNotification(client, s("2 new devices on 192.0.2.0"),
                            s("192.0.2.7  00-1A-2B-3C-4D-5E  Vendor A  cam.example\n192.0.2.9"), &context, failed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !service.received.isEmpty(); }, 10000));
    EXPECT_EQ(service.received,
              QStringList{s("Quorvane|2 new devices on 192.0.2.0|192.0.2.7  00-1A-2B-3C-4D-5E  Vendor A  "
                            "cam.example\n192.0.2.9|-1")});
    QTest::qWait(100);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    // A bus that cannot be reached: said at once, after the call returned.
    const QDBusConnection none = QDBusConnection::connectToBus(s("unix:path=") + bus.dir.path() + s("/none"),
                                                               s("qrvn-test-none"));
    SendDesktopNotification(none, s("x"), s("y"), &context, failed);
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 5000));
    EXPECT_TRUE(errors.first().contains(s("no session bus"))) << errors.first().toStdString();
    QDBusConnection::disconnectFromBus(s("qrvn-test-none"));
}

#include "DesktopNotificationTest.moc"
