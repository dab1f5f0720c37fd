#include "history/PasswordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestText.h"

using namespace history;

namespace {

// The password file in the scratch directory (never the real ~/.pgpass), and libpq's defaults
// fixed, for every test.
class PasswordFile : public ScratchDirTest
{
protected:
    void SetUp() override
    {
        ScratchDirTest::SetUp();
        remember("PGPASSFILE", pathOf(s("pgpass")));
        remember("PGUSER", s("fromenv"));
        remember("PGHOST", QString());
        remember("PGPORT", QString());
    }
    void TearDown() override
    {
        for (const auto &[name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    QString file() const { return pathOf(s("pgpass")); }

    static mode_t modeOf(const QString &path)
    {
        struct stat info = {};
        return lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : mode_t(-1);
    }

private:
    void remember(const char *name, const QString &value)
    {
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value.toLocal8Bit());
    }

    QList<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

} // namespace

TEST_F(PasswordFile, TextKeptWithoutPasswordAndEntryWritten)
{
    struct Case
    {
        const char *typed;
        const char *kept;
        const char *entry; // the password file after storing; nullptr: no file
    };
    const Case cases[] = {
        {"postgresql://scanner:s3cret@db.example:6543/inv", "postgresql://scanner@db.example:6543/inv",
         "db.example:6543:inv:scanner:s3cret\n"},
        // ':' and '\' escaped in the file; the URL's percent-encoding undone first.
        {"postgres://scan%3Aner:p%3Aw%5Cd%40x%2F@db.example/inv?sslmode=require",
         "postgres://scan%3Aner@db.example/inv?sslmode=require", "db.example:5432:inv:scan\\:ner:p\\:w\\\\d@x/\n"},
        // A password parameter, first, last or alone; the user from PGUSER.
        {"postgresql://db.example/inv?password=pw&sslmode=require", "postgresql://db.example/inv?sslmode=require",
         "db.example:5432:inv:fromenv:pw\n"},
        {"postgresql://db.example/inv?sslmode=require&password=pw", "postgresql://db.example/inv?sslmode=require",
         "db.example:5432:inv:fromenv:pw\n"},
        {"postgresql://scanner@/inv?host=/run/pg%3Asock&password=pw&connect_timeout=5",
         "postgresql://scanner@/inv?host=/run/pg%3Asock&connect_timeout=5", "/run/pg\\:sock:5432:inv:scanner:pw\n"},
        // No user, no host, no database: libpq's defaults.
        {"postgresql://:pw@/", "postgresql:///", "localhost:5432:quorvane:fromenv:pw\n"},
        // The parameter wins over the user information, as when connecting; neither is kept.
        {"postgresql://scanner:first@db.example/inv?password=second", "postgresql://scanner@db.example/inv",
         "db.example:5432:inv:scanner:second\n"},
        // A percent-encoded parameter name is still the password.
        {"postgresql://scanner@db.example/inv?pass%77ord=pw", "postgresql://scanner@db.example/inv",
         "db.example:5432:inv:scanner:pw\n"},
        // An unencoded "/" makes the URL unreadable: the text is kept without the password all
        // the same, and nothing is stored for a database that cannot be used.
        {"postgresql://scanner:pa/ss@db.example/inv", "postgresql://scanner@db.example/inv", nullptr},
        {"postgresql://scanner@db.example:6543/inv", "postgresql://scanner@db.example:6543/inv", nullptr},
        {"/var/lib/quorvane/history:1.sqlite", "/var/lib/quorvane/history:1.sqlite", nullptr},
        {"", "", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        QFile::remove(file());
        EXPECT_EQ(DatabaseTextWithoutPassword(s(c.typed)), s(c.kept));
        const QString error = StoreDatabasePassword(s(c.typed));
        EXPECT_EQ(error, QString());
        if (c.entry)
            EXPECT_EQ(ReadBytes(file()), QByteArray(c.entry));
        else
            EXPECT_FALSE(QFileInfo::exists(file()));
    }

    // A line break would end the entry early: refused, nothing written.
    QFile::remove(file());
    EXPECT_TRUE(StoreDatabasePassword(s("postgresql://scanner:a%0Ab@db.example/inv")).contains(s("line break")));
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(PasswordFile, PasswordPutBackIntoTheText)
{
    const QList<std::tuple<const char *, const char *, const char *>> cases = {
        {"postgresql://scanner@db.example:6543/inv", "p@ss:/w",
         "postgresql://scanner:p%40ss%3A%2Fw@db.example:6543/inv"},
        {"postgresql://scanner:old@db.example/inv?password=older", "new", "postgresql://scanner:new@db.example/inv"},
        {"postgresql://db.example/inv", "pw", "postgresql://:pw@db.example/inv"},
        {"postgresql://scanner:old@db.example/inv", "", "postgresql://scanner@db.example/inv"},
        {"/var/lib/quorvane/history.sqlite", "pw", "/var/lib/quorvane/history.sqlite"},
    };
    for (const auto &[text, password, expected] : cases) {
        SCOPED_TRACE(text);
        const QString result = DatabaseTextWithPassword(s(text), s(password));
        EXPECT_EQ(result, s(expected));
        if (result.startsWith(s("postgresql://"))) {
            EXPECT_EQ(ParseDatabaseLocation(result).location.password, s(password));
        }
    }
}

TEST_F(PasswordFile, SameEntryReplacedOtherLinesKeptByteForByte)
{
    // A comment, a CRLF line, a wildcard entry, one differing only in case (libpq compares
    // exactly), the entry itself twice (libpq takes the first), and a last line without newline.
    const QByteArray before = "# kept\r\n"
                              "*:*:*:scanner:wild\n"
                              "DB.example:6543:inv:scanner:other\n"
                              "db.example:6543:inv:scanner:old\n"
                              "db.example:6543:inv:scanner:shadowed\n"
                              "host\\:a:1:d:u:p";
    WriteBytes(file(), before);
    ASSERT_TRUE(QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(StoreDatabasePassword(s("postgresql://scanner:n%3Aew@db.example:6543/inv")), QString());
    QByteArray after = before;
    after.replace("scanner:old", "scanner:n\\:ew");
    EXPECT_EQ(ReadBytes(file()), after);
    EXPECT_EQ(modeOf(file()), mode_t(0600));

    // A new entry goes at the end, after a newline of its own.
    EXPECT_EQ(StoreDatabasePassword(s("postgresql://scanner:pw@/inv?host=/run/pg%3Asock")), QString());
    EXPECT_EQ(ReadBytes(file()), after + "\n/run/pg\\:sock:5432:inv:scanner:pw\n");
    // An escaped entry is found again.
    EXPECT_EQ(StoreDatabasePassword(s("postgresql://scanner:pw2@/inv?host=/run/pg%3Asock")), QString());
    EXPECT_EQ(ReadBytes(file()), after + "\n/run/pg\\:sock:5432:inv:scanner:pw2\n");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 1) << "no temporary file left";
}

TEST_F(PasswordFile, NewFileIsTheOwnersOnlyWhateverTheUmask)
{
    const mode_t old = umask(0);
    const QString error = StoreDatabasePassword(s("postgresql://scanner:pw@db.example/inv"));
    umask(old);
    EXPECT_EQ(error, QString());
    EXPECT_EQ(modeOf(file()), mode_t(0600));
    // An owner-only file that libpq accepts (0400) is replaced by a 0600 one.
    ASSERT_TRUE(QFile::setPermissions(file(), QFile::ReadOwner));
    EXPECT_EQ(StoreDatabasePassword(s("postgresql://scanner:pw2@db.example/inv")), QString());
    EXPECT_EQ(ReadBytes(file()), QByteArray("db.example:5432:inv:scanner:pw2\n"));
    EXPECT_EQ(modeOf(file()), mode_t(0600));
}

TEST_F(PasswordFile, UnsafeOrUnusableFileIsLeftAlone)
{
    const QString url = s("postgresql://scanner:T0pSecret@db.example/inv");
    const QByteArray content = "db.example:5432:inv:scanner:old\n";
    struct Case
    {
        const char *name;
        std::function<void()> make;
        const char *expected; // in the message
    };
    const Case cases[] = {
        {"readable by the group",
         [&] {
             WriteBytes(file(), content);
             ASSERT_EQ(chmod(QFile::encodeName(file()).constData(), 0640), 0);
         },
         "may be read by others"},
        {"readable by all",
         [&] {
             WriteBytes(file(), content);
             ASSERT_EQ(chmod(QFile::encodeName(file()).constData(), 0604), 0);
         },
         "may be read by others"},
        {"a directory", [&] { ASSERT_TRUE(QDir().mkdir(file())); }, "is not a regular file"},
        {"a symbolic link",
         [&] {
             WriteBytes(pathOf(s("target")), content);
             ASSERT_EQ(chmod(QFile::encodeName(pathOf(s("target"))).constData(), 0600), 0);
             ASSERT_TRUE(QFile::link(pathOf(s("target")), file()));
         },
         "is not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(file()).removeRecursively();
        QFile::remove(file());
        c.make();
        const QFileInfo before(file());
        const mode_t mode = modeOf(file());
        const QString error = StoreDatabasePassword(url);
        EXPECT_TRUE(error.contains(s(c.expected))) << error.toStdString();
        EXPECT_TRUE(error.contains(file())) << error.toStdString();
        EXPECT_FALSE(error.contains(s("T0pSecret")));
        EXPECT_EQ(modeOf(file()), mode);
        if (before.isFile()) {
            EXPECT_EQ(ReadBytes(file()), content);
        }
        EXPECT_EQ(QFileInfo(file()).isSymLink(), before.isSymLink());
    }

    // A folder that does not exist: nothing is made.
    qputenv("PGPASSFILE", QFile::encodeName(pathOf(s("missing/pgpass"))));
    const QString error = StoreDatabasePassword(url);
    EXPECT_TRUE(error.contains(pathOf(s("missing/pgpass")))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(pathOf(s("missing"))));
}

TEST_F(PasswordFile, UserFromTheAccountWithoutPgUser)
{
    qunsetenv("PGUSER");
    // The test runs on one thread: no other lookup can overwrite the record meanwhile.
    const passwd *account = getpwuid(geteuid()); // NOLINT(concurrency-mt-unsafe)
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(PasswordFileEntry(
                  DatabaseLocation{.kind = DatabaseLocation::Postgres, .password = s("pw"), .database = s("inv")}),
              s("localhost:5432:inv:%1:pw").arg(QString::fromLocal8Bit(account->pw_name)));
}
