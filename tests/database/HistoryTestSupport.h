#pragma once
// What the history tests share: the two kinds of database (a temporary SQLite file, a fresh
// database on a real PostgreSQL server), and scans built from short host lists.
#include "history/DatabaseLocation.h"
#include "history/HistoryDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace historytest {

inline QCoreApplication *EnsureQtApp()
{
    if (QCoreApplication *existing = QCoreApplication::instance())
        return existing;
    static int argc = 1;
    static char name[] = "database_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return app;
}

// The socket directory of the PostgreSQL server the tests use: the one ctest started for all of
// them (QRVN_TEST_PG_HOST), else one this process starts on first use and stops at its end.
// Empty, with `why` set, when no server can run here.
inline QString PgSocketDir(QString *why)
{
    const QString given = qEnvironmentVariable("QRVN_TEST_PG_HOST");
    if (!given.isEmpty())
        return given;
    struct OwnServer
    {
        QString dir;
        QString error;
        OwnServer()
        {
            const QString candidate = QDir::tempPath() + QStringLiteral("/qrvn-pg-") +
                                      QString::number(QCoreApplication::applicationPid());
            QProcess start;
            start.start(QStringLiteral(QRVN_PG_SERVER_SCRIPT), {QStringLiteral("start"), candidate});
            if (!start.waitForFinished(120000) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
                error = QString::fromLocal8Bit(start.readAllStandardError()).trimmed();
                QProcess::execute(QStringLiteral(QRVN_PG_SERVER_SCRIPT), {QStringLiteral("stop"), candidate});
                return;
            }
            dir = candidate;
        }
        ~OwnServer()
        {
            if (!dir.isEmpty())
                QProcess::execute(QStringLiteral(QRVN_PG_SERVER_SCRIPT), {QStringLiteral("stop"), dir});
        }
    };
    EnsureQtApp();
    static OwnServer server;
    if (why)
        *why = server.error;
    return server.dir;
}

enum class Backend { Sqlite, Postgres };

inline std::string BackendName(const testing::TestParamInfo<Backend> &info)
{
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

// A database of its own for one test: a file in a temporary directory, or a new database on
// the server, dropped at the end.
class ScratchDatabase
{
public:
    explicit ScratchDatabase(Backend backend) : m_backend(backend)
    {
        EnsureQtApp();
        if (backend == Backend::Sqlite) {
            m_location.kind = history::DatabaseLocation::Sqlite;
            m_location.path = m_dir.filePath(QStringLiteral("history.sqlite"));
            return;
        }
        m_socketDir = PgSocketDir(&m_unavailable);
        if (m_socketDir.isEmpty()) {
            if (m_unavailable.isEmpty())
                m_unavailable = QStringLiteral("the PostgreSQL server did not start");
            return;
        }
        m_name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128);
        admin([this](QSqlQuery &q) { return q.exec(QStringLiteral("CREATE DATABASE ") + m_name); });
        m_location.kind = history::DatabaseLocation::Postgres;
        m_location.host = m_socketDir;
        m_location.user = QStringLiteral("quorvane");
        m_location.database = m_name;
    }
    ~ScratchDatabase()
    {
        if (!m_name.isEmpty())
            admin([this](QSqlQuery &q) {
                return q.exec(QStringLiteral("DROP DATABASE IF EXISTS ") + m_name + QStringLiteral(" WITH (FORCE)"));
            });
    }

    // Why the test cannot run here (no PostgreSQL server), or empty.
    QString unavailable() const { return m_unavailable; }
    const history::DatabaseLocation &location() const { return m_location; }
    QString path() const { return m_location.path; }
    Backend backend() const { return m_backend; }

    // A second database on the same server, for tests that need two (empty for SQLite).
    QString socketDir() const { return m_socketDir; }

private:
    template <typename F>
    void admin(F work)
    {
        const QString connection = QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(m_socketDir);
            db.setUserName(QStringLiteral("quorvane"));
            db.setDatabaseName(QStringLiteral("quorvane"));
            if (!db.open()) {
                m_unavailable = QStringLiteral("cannot connect to the test server: ") + db.lastError().text();
            } else {
                QSqlQuery q(db);
                if (!work(q))
                    m_unavailable = QStringLiteral("test server: ") + q.lastError().text();
            }
        }
        QSqlDatabase::removeDatabase(connection);
    }

    Backend m_backend;
    QTemporaryDir m_dir;
    history::DatabaseLocation m_location;
    QString m_socketDir;
    QString m_name;
    QString m_unavailable;
};

// A host for a scan: "192.0.2.10" with MAC text (may be empty) and optional name and vendor.
inline history::HostObservation Host(const QString &address, const QString &mac = {}, const QString &name = {},
                                     const QString &vendor = {})
{
    history::HostObservation host;
    host.address = address;
    host.mac = mac;
    host.name = name;
    host.nameSource = name.isEmpty() ? QString() : QStringLiteral("DNS");
    host.vendor = vendor;
    host.foundBy = QStringLiteral("echo");
    return host;
}

inline history::ScanRecord Scan(const QDateTime &time, QVector<history::HostObservation> hosts,
                                const QString &network = QStringLiteral("192.0.2.0"), const QString &site = {})
{
    history::ScanRecord scan;
    scan.site = site;
    scan.network = network;
    scan.time = time;
    scan.hosts = std::move(hosts);
    return scan;
}

// A fixed clock: day `n` at noon UTC.
inline QDateTime Day(int n)
{
    return QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC).addDays(n);
}

// One integer from a query on the database's own connection (same thread).
inline qint64 Count(const HistoryDatabase &db, const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(db.connectionName(), false));
    if (!q.exec(sql) || !q.next())
        return -1;
    return q.value(0).toLongLong();
}

} // namespace historytest

// Without a server a PostgreSQL case is skipped with the reason, except under ctest, which
// starts the server for the tests (QRVN_TEST_PG_HOST): there a missing server is a failure.
#define SKIP_WITHOUT_SERVER(scratch)                                                                                   \
    do {                                                                                                               \
        if (!(scratch).unavailable().isEmpty()) {                                                                      \
            if (qEnvironmentVariableIsSet("QRVN_TEST_PG_HOST"))                                                        \
                FAIL() << (scratch).unavailable().toStdString();                                                       \
            GTEST_SKIP() << (scratch).unavailable().toStdString();                                                     \
        }                                                                                                              \
    } while (false)
