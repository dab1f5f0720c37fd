#pragma once
#include <QString>

namespace history {

// Where the scan history lives: one SQLite file (the default) or a PostgreSQL database that
// several sites' scanners share.
struct DatabaseLocation
{
    enum Kind { Sqlite, Postgres };
    Kind kind = Sqlite;
    QString path;            // Sqlite: the database file
    QString host;            // Postgres: host name, or a directory holding the server's Unix socket
    int port = -1;           // Postgres: -1 for the default
    QString user;            // Postgres: empty for the default (the login name)
    QString password;        // Postgres
    QString database;        // Postgres: "quorvane" when the text names none
    QString sslMode;         // Postgres: empty, or one of libpq's sslmode values
    int connectTimeout = 10; // Postgres: seconds

    // The location as a message names it: the path, or the URL without its password.
    QString displayName() const;
};

struct LocationResult
{
    bool ok = false;
    QString error;
    DatabaseLocation location;
};

// Reads a database text (the --database option, the settings): "postgresql://" or
// "postgres://" followed by [user[:password]@][host][:port]/[database][?parameters]
// (percent-encoded as in a URL; parameters host, port, user, password, dbname, sslmode and
// connect_timeout, as libpq names them; a host starting with "/" is a socket directory), or
// the path of an SQLite file, optionally written "sqlite:PATH". Anything else is refused with a
// message naming the accepted forms; nothing of the text reaches the server as connection
// syntax.
LocationResult ParseDatabaseLocation(const QString &text);

// The database text as a message may show it: a postgresql:// URL's password (after "user:",
// or a "password=" parameter) becomes "***". When the text cannot be read as a URL, more than
// the password may be masked, never less. Other texts come back unchanged.
QString MaskedDatabaseText(const QString &text);

// The default history file of a program directory (ending in '/').
inline QString DefaultHistoryPath(const QString &programDirectory)
{
    return programDirectory + QStringLiteral("QRVNHistory.sqlite");
}

} // namespace history
