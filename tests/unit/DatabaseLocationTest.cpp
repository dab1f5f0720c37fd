#include "history/DatabaseLocation.h"

#include <gtest/gtest.h>

using namespace history;

TEST(DatabaseLocation, ReadsFilesAndPostgresUrls)
{
    const struct
    {
        const char *text;
        DatabaseLocation::Kind kind;
        const char *path, *host;
        int port;
        const char *user, *password, *database, *sslMode;
    } cases[] = {
        {"/var/lib/quorvane/h.sqlite", DatabaseLocation::Sqlite, "/var/lib/quorvane/h.sqlite", "", -1, "", "", "", ""},
        {"sqlite:relative/h.db", DatabaseLocation::Sqlite, "relative/h.db", "", -1, "", "", "", ""},
        {"postgresql://scanner:s%40cret@db.example:5433/inventory", DatabaseLocation::Postgres, "", "db.example", 5433,
         "scanner", "s@cret", "inventory", ""},
        {"postgres://db.example", DatabaseLocation::Postgres, "", "db.example", -1, "", "", "quorvane", ""},
        {"postgresql:///hist?host=/run/postgresql&port=5432", DatabaseLocation::Postgres, "", "/run/postgresql", 5432,
         "", "", "hist", ""},
        {"postgresql://u@h/d?sslmode=verify-full&connect_timeout=3", DatabaseLocation::Postgres, "", "h", -1, "u", "",
         "d", "verify-full"},
        {"postgresql://h/?dbname=other%20db&user=a%3Bb", DatabaseLocation::Postgres, "", "h", -1, "a;b", "", "other db",
         ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const LocationResult result = ParseDatabaseLocation(QString::fromUtf8(c.text));
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        const DatabaseLocation &l = result.location;
        EXPECT_EQ(l.kind, c.kind);
        EXPECT_EQ(l.path, QString::fromUtf8(c.path));
        EXPECT_EQ(l.host, QString::fromUtf8(c.host));
        EXPECT_EQ(l.port, c.port);
        EXPECT_EQ(l.user, QString::fromUtf8(c.user));
        EXPECT_EQ(l.password, QString::fromUtf8(c.password));
        EXPECT_EQ(l.database, QString::fromUtf8(c.database));
        EXPECT_EQ(l.sslMode, QString::fromUtf8(c.sslMode));
    }
}

// Only checked values reach the driver's option text: anything else is refused with the reason.
TEST(DatabaseLocation, RefusesWhatItCannotUseSafely)
{
    const struct
    {
        const char *text;
        const char *reason;
    } cases[] = {
        {"", "the text is empty"},
        {"mysql://h/d", "unknown kind of database"},
        {"sqlite:", "no file is named"},
        {"postgresql://h/d?sslmode=require%20options%3D-cfoo", "sslmode \"require options=-cfoo\" is not one of"},
        {"postgresql://h/d?connect_timeout=5;sslmode=disable", "connect_timeout \"5;sslmode=disable\" is not a number"},
        {"postgresql://h/d?port=0", "the port \"0\" is not a number from 1 to 65535"},
        {"postgresql://h/d?options=-c%20x", "unknown parameter \"options\""},
        {"postgresql://h/a/b", "the database name contains \"/\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const LocationResult result = ParseDatabaseLocation(QString::fromUtf8(c.text));
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.error.indexOf(QString::fromUtf8(c.reason)), -1) << result.error.toStdString();
        EXPECT_NE(result.error.indexOf(QLatin1String("use a file path, or postgresql://")), -1);
    }
}

TEST(DatabaseLocation, DisplayNameLeavesOutThePassword)
{
    const LocationResult result = ParseDatabaseLocation(
        QStringLiteral("postgresql://scanner:secret@db.example:5433/inv"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.location.displayName(), QStringLiteral("postgresql://scanner@db.example:5433/inv"));
    const LocationResult socket = ParseDatabaseLocation(QStringLiteral("postgresql:///inv?host=/run/pg"));
    EXPECT_EQ(socket.location.displayName(), QStringLiteral("postgresql:///inv?host=/run/pg"));
}

// A refused text is named in the message, but never with its password: the message reaches
// standard error, logs and the error box.
TEST(DatabaseLocation, ARefusalNamesTheTextWithoutItsPassword)
{
    const struct
    {
        const char *text;
        const char *shown;
    } cases[] = {
        {"postgresql://scanner:s3cret@db.example/inv?port=0", "postgresql://scanner:***@db.example/inv?port=0"},
        {"postgres://:s3cret@h/d?sslmode=no", "postgres://:***@h/d?sslmode=no"},
        {"postgresql://scanner:s3/c@ret@h/d?port=x", "postgresql://scanner:***@h/d?port=x"},
        {"postgresql://h/d?password=s3cret&port=0", "postgresql://h/d?password=***&port=0"},
        {"postgresql://h/d?port=0&PASSWORD=s3cret", "postgresql://h/d?port=0&PASSWORD=***"},
        {"POSTGRESQL://u:s3cret@h/d?port=0", "POSTGRESQL://u:***@h/d?port=0"},
        {"postgresql://user@h/d?port=0", "postgresql://user@h/d?port=0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const LocationResult result = ParseDatabaseLocation(QString::fromUtf8(c.text));
        ASSERT_FALSE(result.ok);
        EXPECT_EQ(result.error.indexOf(QLatin1String("s3")), -1) << result.error.toStdString();
        EXPECT_NE(result.error.indexOf(QString::fromUtf8(c.shown)), -1) << result.error.toStdString();
        EXPECT_EQ(MaskedDatabaseText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown));
    }
}
