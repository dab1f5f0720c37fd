/*
 * Keeps a PostgreSQL password out of the connection text and in libpq's password file instead.
 * DatabaseTextWithoutPassword cuts the "user:password@" password and any "password=" parameter,
 * and falls back on ParseDatabaseLocation's display name if a password can still be read.
 * DatabaseTextWithPassword strips the text first and then inserts the new password
 * percent-encoded. StoreDatabasePassword parses the text and builds its line with
 * PasswordFileEntry. It then checks the existing file with lstat, replaces the first line with the
 * same four key fields or appends a new one, and writes everything to a temporary file that is
 * renamed over the old one. Each failure returns a notStored message built from the path and a
 * reason, never from the password.
 */
#include "history/PasswordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace history;

namespace {

const QRegularExpression &schemePattern()
{
    static const QRegularExpression Scheme(QStringLiteral("^postgres(?:ql)?://"),
                                           QRegularExpression::CaseInsensitiveOption);
    return Scheme;
}

// Where the authority ("user:password@host:port") of a URL ends.
qsizetype authorityEnd(const QString &text, qsizetype start)
{
    qsizetype end = text.size();
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = text.indexOf(c, start);
        if (at >= 0 && at < end)
            end = at;
    }
    return end;
}

QString withoutPasswordParameter(QString text)
{
    // Removes the parameter and its trailing '&' but keeps the separator before it. So
    // "?a=1&password=x&b=2" becomes "?a=1&b=2", and "?password=x" becomes "?".
    static const QRegularExpression Parameter(QStringLiteral("([?&])password=[^&#]*&?"),
                                              QRegularExpression::CaseInsensitiveOption);
    text.replace(Parameter, QStringLiteral("\\1"));
    // Separators left at the end or before '#' go too, so "db?a=1&password=x" ends as "db?a=1",
    // and a bare "?" disappears.
    static const QRegularExpression Dangling(QStringLiteral("[?&]+(?=#|$)"));
    text.remove(Dangling);
    return text;
}

QString escaped(QString field)
{
    // Backslashes are doubled before colons are escaped, so the backslashes added for colons are
    // not doubled again. For example, "a:b\c" becomes "a\:b\\c".
    field.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    field.replace(QLatin1Char(':'), QStringLiteral("\\:"));
    return field;
}

// The first four fields of a password file line, unescaped; fewer when the line has fewer.
QStringList keyFields(const QString &line)
{
    // Starts with one empty field and opens a new one at each unescaped ':'. The loop stops once a
    // fifth field has begun, so the password is never copied, and mid drops that fifth field. For
    // example, "h:5432:db:u:pw" gives [h, 5432, db, u].
    QStringList fields{QString()};
    for (qsizetype i = 0; i < line.size() && fields.size() <= 4; ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\') && i + 1 < line.size())
            fields.last().append(line.at(++i));
        else if (c == QLatin1Char(':'))
            fields.append(QString());
        else
            fields.last().append(c);
    }
    return fields.mid(0, 4);
}

QString loginName()
{
    // A non-empty PGUSER wins over the account name.
    const QString user = qEnvironmentVariable("PGUSER");
    if (!user.isEmpty())
        return user;
    // getpwuid_r: getpwuid's one record is shared by every thread of the program.
    passwd record{};
    passwd *entry = nullptr;
    char buffer[4096];
    // Looks up the effective user. A failed lookup, a missing record, or a record too large for
    // the buffer gives an empty name.
    if (getpwuid_r(geteuid(), &record, buffer, sizeof buffer, &entry) != 0 || !entry)
        return QString();
    return QString::fromLocal8Bit(entry->pw_name);
}

QString notStored(const QString &path, const QString &why)
{
    return QStringLiteral("The database password was not stored: the password file %1 %2. The settings keep the "
                          "database without its password.")
        .arg(path, why);
}

QString systemError()
{
    // Reads errno at the moment of the call, so it must run before any other system call can
    // change errno.
    return qt_error_string(errno);
}

} // namespace

QString history::DatabaseTextWithoutPassword(const QString &text)
{
    const QRegularExpressionMatch scheme = schemePattern().match(text);
    if (!scheme.hasMatch())
        return text;
    QString stripped = text;
    // start is the index just past "://".
    const qsizetype start = scheme.capturedEnd();
    const bool valid = QUrl(text, QUrl::StrictMode).isValid();
    // In a valid URL the user information ends at the authority's last "@"; a careless text may
    // hold an unencoded "@", "/" or "?" in its password, so there everything up to the last "@"
    // goes, as in messages.
    const qsizetype end = valid ? authorityEnd(text, start) : text.size();
    // Searches backwards from just before the end of the authority. When the URL is not valid, the
    // end of the text is used, so the last '@' anywhere counts.
    const qsizetype at = stripped.lastIndexOf(QLatin1Char('@'), end - 1);
    const qsizetype colon = stripped.indexOf(QLatin1Char(':'), start);
    if (at > start && colon >= 0 && colon < at)
        // With no user name left, the "@" goes too.
        stripped.remove(colon, at - colon + (colon == start ? 1 : 0));
    stripped = withoutPasswordParameter(stripped);
    // Whatever spelling of a password the text may still hold (a percent-encoded key): the
    // location as messages show it holds none.
    const LocationResult left = ParseDatabaseLocation(stripped);
    if (left.ok && !left.location.password.isEmpty())
        return left.location.displayName();
    return stripped;
}

QString history::DatabaseTextWithPassword(const QString &text, const QString &password)
{
    const QRegularExpressionMatch scheme = schemePattern().match(text);
    if (!scheme.hasMatch())
        return text;
    // Any password already in the text is cut first, so the result holds only the new one.
    QString result = DatabaseTextWithoutPassword(text);
    if (password.isEmpty())
        return result;
    // Percent-encoding keeps a ':', '@' or '/' in the password from ending the user information.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(password));
    const qsizetype start = scheme.capturedEnd();
    const qsizetype at = result.lastIndexOf(QLatin1Char('@'), authorityEnd(result, start) - 1);
    if (at >= start)
        result.insert(at, QLatin1Char(':') + encoded);
    else
        result.insert(start, QLatin1Char(':') + encoded + QLatin1Char('@'));
    return result;
}

QString history::PasswordFilePath()
{
    const QString given = qEnvironmentVariable("PGPASSFILE");
    if (!given.isEmpty())
        return given;
    return QDir::home().filePath(QStringLiteral(".pgpass"));
}

QString history::PasswordFileEntry(const DatabaseLocation &location)
{
    // As libpq looks the entry up: the defaults it fills in, and its own socket folder as
    // "localhost".
    QString host = location.host;
    if (host.isEmpty())
        host = qEnvironmentVariable("PGHOST");
    if (host.isEmpty() || host == QLatin1String("/var/run/postgresql"))
        host = QStringLiteral("localhost");
    QString port = location.port > 0 ? QString::number(location.port) : qEnvironmentVariable("PGPORT");
    if (port.isEmpty())
        port = QStringLiteral("5432");
    const QString user = location.user.isEmpty() ? loginName() : location.user;
    // Five escaped fields joined by ':', in the order the password file expects.
    return QStringList{escaped(host), escaped(port), escaped(location.database), escaped(user),
                       escaped(location.password)}
        .join(QLatin1Char(':'));
}

QString history::StoreDatabasePassword(const QString &text, const QString &path)
{
    const LocationResult parsed = ParseDatabaseLocation(text);
    // Nothing to store gives the same empty result as success.
    if (!parsed.ok || parsed.location.kind != DatabaseLocation::Postgres || parsed.location.password.isEmpty())
        return QString();
    // A line break would split the entry over two lines of the file.
    if (parsed.location.password.contains(QLatin1Char('\n')) || parsed.location.password.contains(QLatin1Char('\r')))
        return QStringLiteral("The database password was not stored: a password with a line break cannot be kept in "
                              "the password file %1.")
            .arg(path);
    const QString entry = PasswordFileEntry(parsed.location);
    // The key is compared unescaped, so the same server written with different escaping still
    // matches.
    const QStringList key = keyFields(entry);

    const QByteArray name = QFile::encodeName(path);
    QByteArray old;
    struct stat info = {};
    // lstat does not follow links, so a symbolic link at the path fails the regular-file test and
    // is refused. When there is no file (ENOENT), old stays empty and a new file is written.
    if (lstat(name.constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return notStored(path, QStringLiteral("is not a regular file; it was left alone"));
        // Any permission bit for group or others refuses the file.
        if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            return notStored(path, QStringLiteral("may be read by others (make it mode 0600: chmod 600 %1); it was "
                                                  "left alone")
                                       .arg(path));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return notStored(path, QStringLiteral("cannot be read (%1)").arg(file.errorString()));
        old = file.readAll();
    } else if (errno != ENOENT) {
        return notStored(path, QStringLiteral("cannot be examined (%1)").arg(systemError()));
    }

    // Every other line stays byte for byte; the first entry for the same server, database and
    // user (the one libpq would take) gets the new password.
    QList<QByteArray> lines = old.split('\n');
    // Splitting "a\nb\n" gives [a, b, ""], and the trailing empty item is dropped. Empty content
    // splits to [""] and so becomes an empty list.
    const bool endsWithNewline = old.isEmpty() || old.endsWith('\n');
    if (endsWithNewline)
        lines.removeLast();
    bool replaced = false;
    for (QByteArray &line : lines) {
        // Comment lines are never matched or changed.
        if (line.startsWith('#'))
            continue;
        // A trailing CR is ignored only for the comparison; the line itself stays as it was.
        const QString text = QString::fromUtf8(line.endsWith('\r') ? line.chopped(1) : line);
        if (keyFields(text) == key) {
            line = entry.toUtf8();
            replaced = true;
            break;
        }
    }
    if (!replaced)
        lines.append(entry.toUtf8());
    // A final newline is written when the old file had one or a line was appended. For example,
    // "x" with no match becomes "x\nENTRY\n".
    const QByteArray content = lines.join('\n') + (endsWithNewline || !replaced ? "\n" : "");

    // The temporary file sits next to the target, so the rename stays within one file system.
    QByteArray temporary = name + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return notStored(path, QStringLiteral("cannot be written (%1)").arg(systemError()));
    // Restricted to the owner before any byte is written.
    bool ok = fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    // Short writes continue from where they stopped, and EINTR retries. A zero or failed write
    // ends the loop with ok false.
    for (qsizetype done = 0; ok && done < content.size();) {
        const ssize_t n = write(fd, content.constData() + done, size_t(content.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? n : 0;
    }
    // The data reaches the disk before the name is switched to it.
    ok = ok && fsync(fd) == 0;
    // The error is taken before close, which could change errno.
    const QString writeError = ok ? QString() : systemError();
    // close runs even after a failure, so the descriptor is always released.
    ok = (close(fd) == 0) && ok;
    if (ok && rename(temporary.constData(), name.constData()) != 0)
        ok = false;
    // On any failure the temporary file is removed and the original stays as it was.
    if (!ok) {
        const QString why = writeError.isEmpty() ? systemError() : writeError;
        unlink(temporary.constData());
        return notStored(path, QStringLiteral("cannot be written (%1); it was left as it was").arg(why));
    }
    return QString();
}
