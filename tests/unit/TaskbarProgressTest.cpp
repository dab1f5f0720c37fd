// The taskbar progress as the desktop's launcher sees it on a session bus.
#include "common/TaskbarProgress.h"

#include "QtTestApp.h"
#include "TestText.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LauncherListener : public QObject
{
    Q_OBJECT

public:
    struct Update
    {
        QString path, uri;
        double progress = -1;
        bool visible = false;
    };
    QList<Update> updates;

public Q_SLOTS:
    void update(const QDBusMessage &message)
    {
        Update u;
        u.path = message.path();
        const QList<QVariant> args = message.arguments();
        if (args.size() == 2) {
            u.uri = args.at(0).toString();
            const QVariantMap properties = qdbus_cast<QVariantMap>(args.at(1));
            u.progress = properties.value(s("progress"), -1.0).toDouble();
            u.visible = properties.value(s("progress-visible")).toBool();
        }
        updates.append(u);
    }
};

// A private session bus and the named connections a test opens to it. Everything is taken
// down in TearDown, which runs also after a failed assertion, so that a named connection to a
// dead bus cannot outlive one run and spoil the next in the same process.
class TaskbarProgressBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureQtApp();
        const QString daemon = QStandardPaths::findExecutable(s("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        m_bus.start(daemon, {s("--session"), s("--nofork"), s("--print-address=1"), s("--address=unix:tmpdir=/tmp")});
        ASSERT_TRUE(m_bus.waitForStarted(5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_bus.canReadLine() || m_bus.waitForReadyRead(100); }, 5000));
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());
    }

    void TearDown() override
    {
        for (const QString &name : std::as_const(m_names))
            QDBusConnection::disconnectFromBus(name);
        if (m_bus.state() != QProcess::NotRunning) {
            m_bus.kill();
            m_bus.waitForFinished(5000);
        }
    }

    QDBusConnection connect(const QString &name)
    {
        m_names.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QProcess m_bus;
    QString m_address;
    QStringList m_names;
};

TEST_F(TaskbarProgressBus, SendsLauncherEntryUpdatesOnTheSessionBus)
{
    QDBusConnection listenerBus = connect(s("qrvn-listener"));
    QDBusConnection senderBus = connect(s("qrvn-sender"));
    ASSERT_TRUE(listenerBus.isConnected());
    ASSERT_TRUE(senderBus.isConnected());
    LauncherListener listener;
    ASSERT_TRUE(listenerBus.connect(QString(), QString(), s("com.canonical.Unity.LauncherEntry"), s("Update"),
                                    &listener, SLOT(update(QDBusMessage))));
    // The listener's match rule reaches the bus daemon asynchronously: until a signal of the
    // sender's gets through, the updates could pass unseen.
    const QString path = s("/com/quorvane/LauncherEntry");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            senderBus.send(
                QDBusMessage::createSignal(s("/ready"), s("com.canonical.Unity.LauncherEntry"), s("Update")));
            return QTest::qWaitFor([&] { return !listener.updates.isEmpty(); }, 100);
        },
        5000));
    const auto updates = [&] {
        QList<LauncherListener::Update> ours;
        for (const LauncherListener::Update &u : std::as_const(listener.updates))
            if (u.path == path)
                ours.append(u);
        return ours;
    };
    TaskbarProgress progress(senderBus);
    ASSERT_TRUE(progress.isConnected());
    progress.setMaximum(254);
    progress.setPosition(127);
    progress.setPosition(127); // nothing new to show: not sent again
    progress.setPosition(254);
    progress.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return updates().size() >= 4; }, 5000));
    QTest::qWait(100);
    const QList<LauncherListener::Update> received = updates();
    ASSERT_EQ(received.size(), 4);
    const QList<QPair<double, bool>> expected = {{0.0, true}, {0.5, true}, {1.0, true}, {1.0, false}};
    for (int i = 0; i < 4; ++i) {
        const LauncherListener::Update &u = received.at(i);
        EXPECT_EQ(u.uri, s("application://quorvane.desktop")) << i;
        EXPECT_DOUBLE_EQ(u.progress, expected.at(i).first) << i;
        EXPECT_EQ(u.visible, expected.at(i).second) << i;
    }
}

QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(message);
}

// Collects warnings for one test; the handler and the named connection are undone in
// TearDown, also after a failed assertion.
class TaskbarProgressNoBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureQtApp();
        g_warnings.clear();
        m_previous = qInstallMessageHandler(collectWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        QDBusConnection::disconnectFromBus(s("qrvn-none"));
    }

private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(TaskbarProgressNoBus, DoesNothingQuietly)
{
    QDBusConnection none = QDBusConnection::connectToBus(s("unix:path=/nonexistent/qrvn-bus"), s("qrvn-none"));
    {
        TaskbarProgress progress(none);
        EXPECT_FALSE(progress.isConnected());
        progress.setMaximum(254);
        for (int i = 0; i <= 254; ++i)
            progress.setPosition(i);
        EXPECT_DOUBLE_EQ(progress.fraction(), 1.0);
        progress.hide();
        EXPECT_FALSE(progress.isVisible());
    }
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(u'\n').toStdString();
}

} // namespace

#include "TaskbarProgressTest.moc"
