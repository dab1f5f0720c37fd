#pragma once
#include "history/DatabaseLocation.h"

#include <QString>

// The password of a PostgreSQL history is kept where libpq looks for it by itself: its password
// file (PGPASSFILE, else ~/.pgpass; lines "hostname:port:database:username:password"). The
// settings file keeps the URL without it, so no password is ever written in the clear there.

namespace history {

// The database text without its password (the "user:password@" part and any "password="
// parameter); other texts come back unchanged. When the text cannot be read as a URL, more
// than the password may go, never less.
QString DatabaseTextWithoutPassword(const QString &text);

// A postgresql:// text with `password` as its password (an empty one: without a password);
// other texts come back unchanged.
QString DatabaseTextWithPassword(const QString &text, const QString &password);

// PGPASSFILE if set, else .pgpass in the home folder.
QString PasswordFilePath();

// The password file's line for a location: host (empty: "localhost"), port (none: 5432),
// database, user (none: PGUSER or the login name) and password, ':' and '\' escaped with '\'.
QString PasswordFileEntry(const DatabaseLocation &location);

// Puts the password of a postgresql:// text into the password file at `path`: an entry for the
// same host, port, database and user is replaced, every other line kept as it is; the file is
// replaced atomically and made readable by its owner only. A file that is not a regular file,
// or that others may read, is left alone. Returns an empty text when done or when the text
// holds no password, else a message (which never holds the password).
QString StoreDatabasePassword(const QString &text, const QString &path = PasswordFilePath());

} // namespace history
