// The remote-session check against a logind that answers on a private bus.
#include "settings/RemoteSession.h"

#include "QtTestApp.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

class FakeSession : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool Remote READ remote)

public:
    explicit FakeSession(bool remote) : m_remote(remote) {}
    bool remote() const { return m_remote; }

private:
    bool m_remote;
};

// logind's manager: sessions by process, and the "auto" session.
class FakeManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    QString byPid;   // path for any process, empty: "no session for this process"
    QString autoPath; // path of the "auto" session, empty: none
    QList<uint> askedPids;

public Q_SLOTS:
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        askedPids.append(pid);
        if (byPid.isEmpty())
            sendErrorReply(s("org.freedesktop.login1.NoSessionForPID"), s("no session"));
        return QDBusObjectPath(byPid.isEmpty() ? s("/") : byPid);
    }
    QDBusObjectPath GetSession(const QString &id)
    {
        if (id != s("auto") || autoPath.isEmpty())
            sendErrorReply(s("org.freedesktop.login1.NoSuchSession"), s("no such session"));
        return QDBusObjectPath(autoPath.isEmpty() ? s("/") : autoPath);
    }
};

struct Bus
{
    QProcess daemon;
    QString address;
    ~Bus()
    {
        daemon.kill();
        daemon.waitForFinished(5000);
    }
};

} // namespace

TEST(RemoteSession, AsLogindTellsIt)
{
    EnsureQtApp();
    const QString daemon = QStandardPaths::findExecutable(s("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    Bus bus;
    bus.daemon.start(daemon, {s("--session"), s("--nofork"), s("--print-address=1"), s("--address=unix:tmpdir=/tmp")});
    ASSERT_TRUE(bus.daemon.waitForStarted(5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.daemon.canReadLine() || bus.daemon.waitForReadyRead(100); }, 5000));
    bus.address = QString::fromUtf8(bus.daemon.readLine()).trimmed();
    ASSERT_FALSE(bus.address.isEmpty());

    // logind answers from its own thread: the check waits for it on this one.
    QThread service;
    service.start();
    FakeManager manager;
    FakeSession remote(true);
    FakeSession local(false);
    for (QObject *o : {static_cast<QObject *>(&manager), static_cast<QObject *>(&remote), static_cast<QObject *>(&local)})
        o->moveToThread(&service);
    {
        QDBusConnection logind = QDBusConnection::connectToBus(bus.address, s("qrvn-logind"));
        QDBusConnection client = QDBusConnection::connectToBus(bus.address, s("qrvn-client"));
        ASSERT_TRUE(logind.isConnected() && client.isConnected());
        ASSERT_TRUE(logind.registerObject(s("/org/freedesktop/login1"), &manager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(logind.registerObject(s("/org/freedesktop/login1/session/_31"), &remote,
                                          QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(logind.registerObject(s("/org/freedesktop/login1/session/_32"), &local,
                                          QDBusConnection::ExportAllProperties));

        // Before logind is on the bus: not remote.
        EXPECT_FALSE(IsRemoteSession(client, 4242, 2000));
        ASSERT_TRUE(logind.registerService(s("org.freedesktop.login1")));

        struct Case
        {
            const char *byPid;
            const char *autoPath;
            bool remote;
        };
        const QList<Case> cases = {
            {"/org/freedesktop/login1/session/_31", "", true},
            {"/org/freedesktop/login1/session/_32", "/org/freedesktop/login1/session/_31", false},
            // No session for this process: logind's "auto" session decides.
            {"", "/org/freedesktop/login1/session/_31", true},
            {"", "/org/freedesktop/login1/session/_32", false},
            {"", "", false},
            // A session object that does not answer.
            {"/org/freedesktop/login1/session/_99", "", false},
        };
        for (const Case &c : cases) {
            QMetaObject::invokeMethod(
                &manager, [&] { manager.byPid = s(c.byPid); manager.autoPath = s(c.autoPath); },
                Qt::BlockingQueuedConnection);
            EXPECT_EQ(IsRemoteSession(client, 4242, 2000), c.remote) << c.byPid << " / " << c.autoPath;
        }
        QList<uint> asked;
        QMetaObject::invokeMethod(&manager, [&] { asked = manager.askedPids; }, Qt::BlockingQueuedConnection);
        ASSERT_FALSE(asked.isEmpty());
        EXPECT_EQ(asked.first(), 4242u);
        logind.unregisterService(s("org.freedesktop.login1"));
        logind.unregisterObject(s("/org/freedesktop/login1"));
        logind.unregisterObject(s("/org/freedesktop/login1/session/_31"));
        logind.unregisterObject(s("/org/freedesktop/login1/session/_32"));
    }
    QDBusConnection::disconnectFromBus(s("qrvn-logind"));
    QDBusConnection::disconnectFromBus(s("qrvn-client"));
    // The objects go back to this thread before their thread ends.
    for (QObject *o : {static_cast<QObject *>(&manager), static_cast<QObject *>(&remote), static_cast<QObject *>(&local)})
        QMetaObject::invokeMethod(o, [o] { o->moveToThread(QCoreApplication::instance()->thread()); },
                                  Qt::BlockingQueuedConnection);
    service.quit();
    service.wait(5000);
}

TEST(RemoteSession, WithoutABusItIsNotRemote)
{
    EnsureQtApp();
    QDBusConnection none = QDBusConnection::connectToBus(s("unix:path=/nonexistent/qrvn-bus"), s("qrvn-no-logind"));
    EXPECT_FALSE(IsRemoteSession(none, 1, 500));
    QDBusConnection::disconnectFromBus(s("qrvn-no-logind"));
}

#include "RemoteSessionTest.moc"
