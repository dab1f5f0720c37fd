// A server that asks for a password, and a history whose password is only in libpq's password
// file: the settings keep the database without it, and the history still connects.
#include "HistoryTestSupport.h"

#include "history/PasswordFile.h"

#include <QUrl>

using namespace history;

using namespace historytest;

namespace {

// The cluster lets this role in only with its password (tests/support/pg-server.sh).
const QString KeeperRole = QStringLiteral("qrvn_keeper");

// Runs statements as the cluster's superuser (trusted on the socket); the first failure's text,
// or empty.
QString AsSuperuser(const QString &socketDir, const QStringList &statements)
{
    const QString connection = QStringLiteral("keeper-admin");
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        db.setHostName(socketDir);
        db.setUserName(QStringLiteral("quorvane"));
        db.setDatabaseName(QStringLiteral("quorvane"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            for (const QString &sql : statements) {
                if (!q.exec(sql)) {
                    error = sql + QStringLiteral(": ") + q.lastError().text();
                    break;
                }
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return error;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const QString &value)
        : m_name(name), m_was(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value.toLocal8Bit());
    }
    ~ScopedVariable()
    {
        if (m_was)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_was;
    QByteArray m_old;
};

} // namespace

TEST(HistoryPasswordFile, ConnectsWithThePasswordOnlyInThePasswordFile)
{
    EnsureQtApp();
    QString why;
    const QString socketDir = PgSocketDir(&why);
    if (socketDir.isEmpty()) {
        if (qEnvironmentVariableIsSet("QRVN_TEST_PG_HOST"))
            FAIL() << why.toStdString();
        GTEST_SKIP() << why.toStdString();
    }
    // ':' and '\' are escaped in the password file, '@' and '/' encoded in the URL.
    const QString password = QStringLiteral("k:e\\y@/") + QUuid::createUuid().toString(QUuid::Id128);
    const QStringList drop = {QStringLiteral("DROP DATABASE IF EXISTS ") + KeeperRole + QStringLiteral(" WITH (FORCE)"),
                              QStringLiteral("DROP ROLE IF EXISTS ") + KeeperRole};
    ASSERT_EQ(
        AsSuperuser(socketDir,
                    drop + QStringList{QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD '%2'").arg(KeeperRole, password),
                                       QStringLiteral("CREATE DATABASE %1 OWNER %1").arg(KeeperRole)}),
        QString());

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ScopedVariable passwordFile("PGPASSFILE", dir.filePath(QStringLiteral("pgpass")));
    const QString typed = QStringLiteral("postgresql://%1:%2@/%1?host=%3")
                              .arg(KeeperRole, QString::fromLatin1(QUrl::toPercentEncoding(password)), socketDir);
    const QString kept = DatabaseTextWithoutPassword(typed);
    ASSERT_FALSE(kept.contains(QString::fromLatin1(QUrl::toPercentEncoding(password))));
    const LocationResult keptLocation = ParseDatabaseLocation(kept);
    ASSERT_TRUE(keptLocation.ok) << keptLocation.error.toStdString();
    EXPECT_TRUE(keptLocation.location.password.isEmpty());

    {
        // The server does ask: without the password file the kept text does not connect.
        HistoryDatabase db(keptLocation.location);
        const OpenResult refused = db.open();
        EXPECT_FALSE(refused.ok);
        EXPECT_FALSE(refused.error.contains(password));
    }
    ASSERT_EQ(StoreDatabasePassword(typed), QString());
    {
        HistoryDatabase db(keptLocation.location);
        const OpenResult opened = db.open();
        EXPECT_TRUE(opened.ok) << opened.error.toStdString();
        EXPECT_EQ(db.schemaVersion(), HistorySchemaSteps().last().version);
    }
    {
        // The URL's own password still works for a run (--database) without the file.
        ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("pgpass"))));
        HistoryDatabase db(ParseDatabaseLocation(typed).location);
        const OpenResult opened = db.open();
        EXPECT_TRUE(opened.ok) << opened.error.toStdString();
    }
    EXPECT_EQ(AsSuperuser(socketDir, drop), QString());
}
