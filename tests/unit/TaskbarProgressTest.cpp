// The taskbar progress as the desktop's launcher sees it on a session bus.
#include "scan/TaskbarProgress.h"

#include "QtTestApp.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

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

TEST(TaskbarProgress, SendsLauncherEntryUpdatesOnTheSessionBus)
{
    EnsureQtApp();
    const QString daemon = QStandardPaths::findExecutable(s("dbus-daemon"));
    if (daemon.isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QProcess bus;
    bus.start(daemon, {s("--session"), s("--nofork"), s("--print-address=1"), s("--address=unix:tmpdir=/tmp")});
    ASSERT_TRUE(bus.waitForStarted(5000));
    struct StopBus
    {
        QProcess &p;
        ~StopBus()
        {
            p.kill();
            p.waitForFinished(5000);
        }
    } stop{bus};
    ASSERT_TRUE(QTest::qWaitFor([&] { return bus.canReadLine() || bus.waitForReadyRead(100); }, 5000));
    const QString address = QString::fromUtf8(bus.readLine()).trimmed();
    ASSERT_FALSE(address.isEmpty());

    {
        QDBusConnection listenerBus = QDBusConnection::connectToBus(address, s("qrvn-listener"));
        QDBusConnection senderBus = QDBusConnection::connectToBus(address, s("qrvn-sender"));
        ASSERT_TRUE(listenerBus.isConnected());
        ASSERT_TRUE(senderBus.isConnected());
        LauncherListener listener;
        ASSERT_TRUE(listenerBus.connect(QString(), QString(), s("com.canonical.Unity.LauncherEntry"), s("Update"),
                                        &listener, SLOT(update(QDBusMessage))));
        TaskbarProgress progress(senderBus);
        ASSERT_TRUE(progress.isConnected());
        progress.setMaximum(254);
        progress.setPosition(127);
        progress.setPosition(127); // nothing new to show: not sent again
        progress.setPosition(254);
        progress.hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return listener.updates.size() >= 4; }, 5000));
        QTest::qWait(100);
        ASSERT_EQ(listener.updates.size(), 4);
        const QList<QPair<double, bool>> expected = {{0.0, true}, {0.5, true}, {1.0, true}, {1.0, false}};
        for (int i = 0; i < 4; ++i) {
            const LauncherListener::Update &u = listener.updates.at(i);
            EXPECT_EQ(u.path, s("/com/quorvane/LauncherEntry")) << i;
            EXPECT_EQ(u.uri, s("application://quorvane.desktop")) << i;
            EXPECT_DOUBLE_EQ(u.progress, expected.at(i).first) << i;
            EXPECT_EQ(u.visible, expected.at(i).second) << i;
        }
    }
    QDBusConnection::disconnectFromBus(s("qrvn-listener"));
    QDBusConnection::disconnectFromBus(s("qrvn-sender"));
}

QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(message);
}

TEST(TaskbarProgress, WithoutABusDoesNothingQuietly)
{
    EnsureQtApp();
    QDBusConnection none = QDBusConnection::connectToBus(s("unix:path=/nonexistent/qrvn-bus"), s("qrvn-none"));
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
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
    qInstallMessageHandler(previous);
    QDBusConnection::disconnectFromBus(s("qrvn-none"));
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(u'\n').toStdString();
}

} // namespace

#include "TaskbarProgressTest.moc"
