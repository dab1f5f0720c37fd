// The program's command line stopped by a signal, run as a process in the loopback-only test
// namespace: the sweep ends, the hosts found until then are written, and the exit status says so.
#include "../unit/LoopbackNamespace.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <signal.h>

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(CommandLineProcess, ASignalStopsTheScanAndWhatItFoundIsWritten)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "runs the program: only inside the loopback-only test namespace";
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // A copy of its own, so that its settings and its scan lock stay in a scratch directory.
        QTemporaryDir dir;
        const QString program = dir.filePath(s("quorvane"));
        ASSERT_TRUE(dir.isValid() && QFile::copy(s(QRVN_BINARY), program));
        QProcessEnvironment env;
        env.insert(s("PATH"), s("/usr/bin:/bin"));
        env.insert(s("HOME"), dir.path());
        QProcess cli;
        cli.setProcessEnvironment(env);
        cli.setWorkingDirectory(dir.path());
        cli.start(program, {s("--scan"), s("127.1.0.0/16"), s("--format"), s("json")});
        ASSERT_TRUE(cli.waitForStarted(10000));
        // Well into the sweep: 65,534 addresses take over six seconds at the default rate.
        cli.waitForFinished(1500);
        ASSERT_EQ(cli.state(), QProcess::Running) << cli.readAllStandardError().toStdString();
        ::kill(pid_t(cli.processId()), signal);
        ASSERT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 4) << cli.readAllStandardError().toStdString();
        QStringList found;
        for (const QJsonValue h :
             QJsonDocument::fromJson(cli.readAllStandardOutput()).object().value(s("hosts")).toArray())
            found.append(h.toObject().value(s("address")).toString());
        ASSERT_FALSE(found.isEmpty());
        EXPECT_LT(found.size(), 65534);
        EXPECT_EQ(found.first(), s("127.1.0.1"));
    }
}

} // namespace
