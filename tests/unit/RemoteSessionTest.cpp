// The remote-session check against a logind that answers on a private bus.
#include "settings/RemoteSession.h"

#include "QtTestApp.h"
#include "TestText.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

using namespace settings;

namespace {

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
    QString byPid;    // path for any process, empty: "no session for this process"
    QString autoPath; // path of the "auto" session, empty: none
    int delayMs = 0;  // how long it takes to answer GetSessionByPID (a slow system bus)
    QList<uint> askedPids;

public Q_SLOTS:
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        askedPids.append(pid);
        if (byPid.isEmpty())
            sendErrorReply(s("org.freedesktop.login1.NoSessionForPID"), s("no session"));
        else if (delayMs > 0) {
            setDelayedReply(true);
            const QDBusMessage reply = message().createReply(QVariant::fromValue(QDBusObjectPath(byPid)));
            QTimer::singleShot(delayMs, this, [bus = connection(), reply] { bus.send(reply); });
        }
        return QDBusObjectPath(byPid.isEmpty() ? s("/") : byPid);
    }
    QDBusObjectPath GetSession(const QString &id)
    {
        if (id != s("auto") || autoPath.isEmpty())
            sendErrorReply(s("org.freedesktop.login1.NoSuchSession"), s("no such session"));
        return QDBusObjectPath(autoPath.isEmpty() ? s("/") : autoPath);
    }
};

// Asks, and turns the event loop until the answer comes (or well past every time-out).
std::optional<bool> Ask(const QDBusConnection &bus, uint pid, int timeoutMs)
{
    QObject context;
    std::optional<bool> answer;
    int answers = 0;
    AskIsRemoteSession(
        bus, pid, &context,
        [&](bool remote) {
            answer = remote;
            ++answers;
        },
        timeoutMs);
    EXPECT_FALSE(answer.has_value()) << "answered inside the call";
    // No answer at all shows as an empty optional to the caller.
    static_cast<void>(QTest::qWaitFor([&] { return answer.has_value(); }, 4 * timeoutMs));
    QTest::qWait(20);
    EXPECT_LE(answers, 1);
    return answer;
}

// A private bus with logind on it, answering from its own thread.
class RemoteSessionBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureQtApp();
        const QString daemon = QStandardPaths::findExecutable(s("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        m_daemon.start(daemon,
                       {s("--session"), s("--nofork"), s("--print-address=1"), s("--address=unix:tmpdir=/tmp")});
        ASSERT_TRUE(m_daemon.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_daemon.canReadLine() || m_daemon.waitForReadyRead(100); }, 5000));
        const QString address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());

        m_service.start();
        for (QObject *o : objects())
            o->moveToThread(&m_service);
        logind = QDBusConnection::connectToBus(address, s("qrvn-logind"));
        client = QDBusConnection::connectToBus(address, s("qrvn-client"));
        ASSERT_TRUE(logind.isConnected() && client.isConnected());
        ASSERT_TRUE(logind.registerObject(s("/org/freedesktop/login1"), &manager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(logind.registerObject(s("/org/freedesktop/login1/session/_31"), &remote,
                                          QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(logind.registerObject(s("/org/freedesktop/login1/session/_32"), &local,
                                          QDBusConnection::ExportAllProperties));
        m_registered = true;
    }

    void TearDown() override
    {
        if (m_registered) {
            logind.unregisterService(s("org.freedesktop.login1"));
            logind.unregisterObject(s("/org/freedesktop/login1"));
            logind.unregisterObject(s("/org/freedesktop/login1/session/_31"));
            logind.unregisterObject(s("/org/freedesktop/login1/session/_32"));
        }
        logind = QDBusConnection(QString());
        client = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(s("qrvn-logind"));
        QDBusConnection::disconnectFromBus(s("qrvn-client"));
        // The objects go back to this thread before their thread ends.
        if (m_service.isRunning()) {
            for (QObject *o : objects())
                QMetaObject::invokeMethod(
                    o, [o] { o->moveToThread(QCoreApplication::instance()->thread()); }, Qt::BlockingQueuedConnection);
            m_service.quit();
            m_service.wait(5000);
        }
        m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    // Changes the manager on its own thread.
    void setManager(const std::function<void(FakeManager &)> &change)
    {
        QMetaObject::invokeMethod(
            &manager, [&] { change(manager); }, Qt::BlockingQueuedConnection);
    }

    QList<QObject *> objects() { return {&manager, &remote, &local}; }

    FakeManager manager;
    FakeSession remote{true};
    FakeSession local{false};
    QDBusConnection logind{QString()};
    QDBusConnection client{QString()};

private:
    QProcess m_daemon;
    QThread m_service;
    bool m_registered = false;
};

} // namespace

TEST_F(RemoteSessionBus, AsLogindTellsIt)
{
    // Before logind is on the bus: not remote.
    EXPECT_EQ(Ask(client, 4242, 2000), std::optional(false));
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
        setManager([&](FakeManager &m) {
            m.byPid = s(c.byPid);
            m.autoPath = s(c.autoPath);
        });
        EXPECT_EQ(Ask(client, 4242, 2000), std::optional(c.remote)) << c.byPid << " / " << c.autoPath;
    }
    QList<uint> asked;
    setManager([&](FakeManager &m) { asked = m.askedPids; });
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.first(), 4242u);
}

TEST_F(RemoteSessionBus, ALateLogindNeverHoldsTheCaller)
{
    ASSERT_TRUE(logind.registerService(s("org.freedesktop.login1")));
    setManager([](FakeManager &m) {
        m.byPid = s("/org/freedesktop/login1/session/_31");
        m.delayMs = 1500;
    });
    QObject context;
    std::optional<bool> answer;
    QElapsedTimer clock;
    clock.start();
    AskIsRemoteSession(
        client, 4242, &context, [&](bool remote) { answer = remote; }, 5000);
    // The question is on its way; the caller's thread is free at once.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_EQ(answer, std::optional(true));

    // An answer later than the time-out is no answer: not remote, after the time-out.
    clock.restart();
    answer.reset();
    AskIsRemoteSession(
        client, 4242, &context, [&](bool remote) { answer = remote; }, 300);
    EXPECT_LT(clock.elapsed(), 250);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_EQ(answer, std::optional(false));
    EXPECT_LT(clock.elapsed(), 1400);

    // A context that goes before the answer hears nothing.
    bool heard = false;
    {
        QObject shortLived;
        AskIsRemoteSession(
            client, 4242, &shortLived, [&](bool) { heard = true; }, 5000);
    }
    QTest::qWait(1800);
    EXPECT_FALSE(heard);
}

TEST(RemoteSession, WithoutABusItIsNotRemote)
{
    EnsureQtApp();
    QDBusConnection none = QDBusConnection::connectToBus(s("unix:path=/nonexistent/qrvn-bus"), s("qrvn-no-logind"));
    EXPECT_EQ(Ask(none, 1, 500), std::optional(false));
    QDBusConnection::disconnectFromBus(s("qrvn-no-logind"));
}

#include "RemoteSessionTest.moc"
