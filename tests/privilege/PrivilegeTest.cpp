// The program as installed (cap_net_raw+p) run by an ordinary user, in the loopback-only test
// namespace, with ping sockets refused so that only the raw socket can serve: it must open it
// before anything else runs, and hold the capability in no set afterwards.
#include "../unit/Sysctl.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr unsigned NobodyId = 65534;
constexpr quint64 NetRawBit = quint64(1) << 13; // CAP_NET_RAW

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

bool InLoopbackOnlyNamespace()
{
    struct if_nameindex *names = if_nameindex();
    if (!names)
        return false;
    int count = 0;
    bool onlyLo = true;
    for (const struct if_nameindex *n = names; n->if_index != 0; ++n, ++count)
        onlyLo = onlyLo && std::strcmp(n->if_name, "lo") == 0;
    if_freenameindex(names);
    return onlyLo && count == 1;
}


// The capability lines of every thread of a process: "CapPrm" -> values, one per thread.
QMultiHash<QString, quint64> Capabilities(qint64 pid)
{
    QMultiHash<QString, quint64> caps;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks.filePath(task + QStringLiteral("/status")));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() == 2 && parts[0].startsWith("Cap"))
                caps.insert(QString::fromLatin1(parts[0].chopped(1)), parts[1].toULongLong(nullptr, 16));
        }
    }
    return caps;
}

// A copy of the program with cap_net_raw+p, in a directory the ordinary user owns, as a
// portable install would be.
class InstalledCopy
{
public:
    InstalledCopy()
    {
        if (geteuid() != 0 || QStandardPaths::findExecutable(s("setcap")).isEmpty() ||
            QStandardPaths::findExecutable(s("setpriv")).isEmpty()) {
            skip = "needs root, setcap and setpriv";
            return;
        }
        if (!InLoopbackOnlyNamespace()) {
            skip = "runs the program: only inside the loopback-only test namespace";
            return;
        }
        program = dir.filePath(s("quorvane"));
        if (!dir.isValid() || !QFile::copy(s(QRVN_BINARY), program) ||
            ::chown(QFile::encodeName(dir.path()).constData(), NobodyId, NobodyId) != 0 ||
            ::chmod(QFile::encodeName(dir.path()).constData(), 0755) != 0)
            return;
        ok = QProcess::execute(s("setcap"), {s("cap_net_raw+p"), program}) == 0;
    }

    // Starts the copy as the ordinary user.
    void start(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env) const
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(s("setpriv"), QStringList{s("--reuid=%1").arg(NobodyId), s("--regid=%1").arg(NobodyId),
                                                s("--clear-groups"), s("--"), program} +
                                        arguments);
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env;
        env.insert(s("PATH"), s("/usr/bin:/bin"));
        env.insert(s("HOME"), dir.path());
        return env;
    }

    QTemporaryDir dir;
    QString program;
    const char *skip = nullptr;
    bool ok = false;
};

// A raw ICMP socket of the ordinary user in this namespace: the program's own, opened up front.
bool NobodyHasRawIcmpSocket()
{
    QFile raw(s("/proc/net/raw"));
    if (!raw.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : raw.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // sl local rem st tx:rx tr tm->when retrnsmt uid ...; the local port is the protocol.
        if (f.size() > 7 && f[1].endsWith(":0001") && f[7] == QByteArray::number(NobodyId))
            return true;
    }
    return false;
}

TEST(PrivilegeTest, WindowHoldsNoCapabilityAndAUsersPluginRunsWithoutIt)
{
    InstalledCopy copy;
    if (copy.skip)
        GTEST_SKIP() << copy.skip;
    ASSERT_TRUE(copy.ok) << "could not install a copy with cap_net_raw+p";
    const Sysctl noPingSockets(s("/proc/sys/net/ipv4/ping_group_range"), "1 0");
    ASSERT_TRUE(noPingSockets.ok);

    const QString report = copy.dir.filePath(s("capprobe.txt"));
    QProcessEnvironment env = copy.environment();
    env.insert(s("QT_QPA_PLATFORM"), s("offscreen"));
    env.insert(s("QT_PLUGIN_PATH"), s(QRVN_PLUGIN_PATH));
    env.insert(s("QRVN_CAPPROBE_OUT"), report);
    QProcess window;
    copy.start(window, {s("-plugin"), s("qrvncapprobe")}, env);
    ASSERT_TRUE(window.waitForStarted(10000));

    QElapsedTimer clock;
    clock.start();
    QByteArray written;
    while (clock.elapsed() < 20000 && window.state() == QProcess::Running) {
        QFile f(report);
        if (f.open(QIODevice::ReadOnly))
            written = f.readAll();
        if (written.endsWith("end\n"))
            break;
        QThread::msleep(50);
    }
    // Give the window time to finish its start-up threads, then look at every thread of it.
    QThread::msleep(500);
    ASSERT_EQ(window.state(), QProcess::Running) << window.readAllStandardError().toStdString();
    const QMultiHash<QString, quint64> caps = Capabilities(window.processId());
    const bool rawSocket = NobodyHasRawIcmpSocket();
    window.kill();
    window.waitForFinished(10000);

    ASSERT_TRUE(written.endsWith("end\n"))
        << "the plugin did not run: " << written.toStdString() << window.readAllStandardError().toStdString();
    // The plugin saw no CAP_NET_RAW in any set of any thread, could not raise it, and could not
    // open a raw socket.
    for (const QByteArray &line : written.split('\n')) {
        if (!line.startsWith("Cap"))
            continue;
        const quint64 value = line.simplified().split(' ').value(1).toULongLong(nullptr, 16);
        EXPECT_EQ(value & NetRawBit, 0u) << line.toStdString();
    }
    EXPECT_TRUE(written.contains("raise refused\n")) << written.toStdString();
    EXPECT_FALSE(written.contains("raw opened\n")) << written.toStdString();
    // Seen from outside: no set of any thread holds it, and the raw socket was opened before.
    ASSERT_FALSE(caps.isEmpty());
    for (const QString &set : {s("CapPrm"), s("CapEff"), s("CapInh"), s("CapAmb")}) {
        for (const quint64 value : caps.values(set))
            EXPECT_EQ(value & NetRawBit, 0u) << set.toStdString();
    }
    EXPECT_TRUE(rawSocket) << "the program holds no raw ICMP socket";
}

TEST(PrivilegeTest, CommandLineScansWithTheSocketItOpenedFirstAndHoldsNoCapability)
{
    InstalledCopy copy;
    if (copy.skip)
        GTEST_SKIP() << copy.skip;
    ASSERT_TRUE(copy.ok) << "could not install a copy with cap_net_raw+p";
    const Sysctl noPingSockets(s("/proc/sys/net/ipv4/ping_group_range"), "1 0");
    ASSERT_TRUE(noPingSockets.ok);

    // One address that never answers keeps the sweep running for its 2000 ms time-out.
    const QString nft = QStandardPaths::findExecutable(s("nft"));
    if (nft.isEmpty())
        GTEST_SKIP() << "needs nft";
    const QString table = s("qrvn_privilege_%1").arg(QCoreApplication::applicationPid());
    QProcess add;
    add.start(nft, {s("-f"), s("-")});
    add.write(s("table ip %1 {\n chain in {\n type filter hook input priority 0; policy accept;\n"
                " ip daddr 127.0.0.254 icmp type echo-request drop\n }\n}\n")
                  .arg(table)
                  .toUtf8());
    add.closeWriteChannel();
    ASSERT_TRUE(add.waitForFinished(10000) && add.exitCode() == 0) << add.readAllStandardError().toStdString();
    struct DropTable
    {
        QString nft, table;
        ~DropTable()
        {
            QProcess::execute(nft, {QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("ip"), table});
        }
    } dropTable{nft, table};

    QProcess cli;
    copy.start(cli, {s("--scan"), s("127.0.0.0"), s("--format"), s("json")}, copy.environment());
    ASSERT_TRUE(cli.waitForStarted(10000));
    // Well into the sweep, long after start-up.
    cli.waitForFinished(1000);
    ASSERT_EQ(cli.state(), QProcess::Running) << cli.readAllStandardError().toStdString();
    const QMultiHash<QString, quint64> caps = Capabilities(cli.processId());
    ASSERT_TRUE(cli.state() == QProcess::NotRunning || cli.waitForFinished(20000));
    QStringList found;
    for (const QJsonValue h : QJsonDocument::fromJson(cli.readAllStandardOutput()).object().value(s("hosts")).toArray())
        found.append(h.toObject().value(s("address")).toString());
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    // Every loopback address answered through the raw socket the program opened before it gave
    // the capability up: no other socket could have been opened afterwards.
    EXPECT_EQ(found.size(), 253) << found.join(u' ').toStdString();
    EXPECT_FALSE(found.contains(s("127.0.0.254")));
    ASSERT_FALSE(caps.isEmpty());
    for (const QString &set : {s("CapPrm"), s("CapEff"), s("CapInh"), s("CapAmb")}) {
        for (const quint64 value : caps.values(set))
            EXPECT_EQ(value & NetRawBit, 0u) << set.toStdString();
    }
}

} // namespace
