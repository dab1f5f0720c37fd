#include "history/DatabaseLocation.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace history;

namespace {

const QString FormsHint = QStringLiteral(
    "use a file path, or postgresql://user@host:port/database (a socket directory as ?host=/path)");

LocationResult Refuse(const QString &text, const QString &why)
{
    // The result stays not ok, so callers get only the error message.
    LocationResult result;
    result.error =
        QStringLiteral("Cannot use the database \"%1\": %2; %3.").arg(MaskedDatabaseText(text), why, FormsHint);
    return result;
}

bool ParsePort(const QString &text, int &port)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt fails on empty or non-numeric text. "5432" gives 5432, while "0" and "70000" are
    // refused; on refusal, port keeps its old value.
    if (!ok || value < 1 || value > 65535)
        return false;
    port = value;
    return true;
}

} // namespace

QString DatabaseLocation::displayName() const
{
    if (kind == Sqlite)
        return path;
    // For messages only: the parts as they are, never the password.
    const bool socket = host.startsWith(QLatin1Char('/'));
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += user + QLatin1Char('@');
    if (!socket)
        text += host;
    // A port of -1, meaning the default, is left out.
    if (port > 0)
        text += QLatin1Char(':') + QString::number(port);
    text += QLatin1Char('/') + database;
    if (socket)
        text += QStringLiteral("?host=") + host;
    return text;
}

QString history::MaskedDatabaseText(const QString &text)
{
    static const QRegularExpression Scheme(QStringLiteral("^postgres(?:ql)?://"),
                                           QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch scheme = Scheme.match(text);
    // Any text that does not start with either scheme, in any letter case, comes back unchanged. A
    // file path is one example.
    if (!scheme.hasMatch())
        return text;
    QString masked = text;
    // The user information ends at the last "@": a password may hold an unencoded "@", "/" or
    // "?" that a careless text leaves in, so everything from the first ":" up to there goes.
    const qsizetype start = scheme.capturedEnd();
    const qsizetype at = masked.lastIndexOf(QLatin1Char('@'));
    const qsizetype colon = masked.indexOf(QLatin1Char(':'), start);
    if (at > start && colon >= 0 && colon < at)
        masked.replace(colon + 1, at - colon - 1, QStringLiteral("***"));
    static const QRegularExpression Parameter(QStringLiteral("([?&]password=)[^&]*"),
                                              QRegularExpression::CaseInsensitiveOption);
    // The "\1" keeps "?password=" or "&password=" and replaces the value up to the next "&". For
    // example, "&password=x&user=a" becomes "&password=***&user=a".
    masked.replace(Parameter, QStringLiteral("\\1***"));
    return masked;
}

LocationResult history::ParseDatabaseLocation(const QString &text)
{
    // Only this check trims the text; a path below keeps the text exactly as given.
    if (text.trimmed().isEmpty())
        return Refuse(text, QStringLiteral("the text is empty"));
    if (text.contains(QChar(0)))
        return Refuse(text, QStringLiteral("it contains a NUL character"));

    const bool postgres = text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive) ||
                          text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
    if (!postgres) {
        if (text.contains(QLatin1String("://")))
            return Refuse(text, QStringLiteral("unknown kind of database"));
        LocationResult result;
        result.ok = true;
        result.location.kind = DatabaseLocation::Sqlite;
        // "sqlite:" is 7 characters long, and this prefix is matched case-sensitively, unlike the
        // postgres schemes. "sqlite:/data/h.sqlite" gives "/data/h.sqlite"; "sqlite:" alone gives
        // an empty path, which is refused below.
        result.location.path = text.startsWith(QLatin1String("sqlite:")) ? text.mid(7) : text;
        if (result.location.path.isEmpty())
            return Refuse(text, QStringLiteral("no file is named"));
        return result;
    }

    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        // Qt's reason quotes the text, password and all.
        return Refuse(text, QStringLiteral("it is not a valid URL (percent-encode \"@\", \"/\", \":\" and \"?\" in "
                                           "the user name and password)"));
    DatabaseLocation location;
    location.kind = DatabaseLocation::Postgres;
    location.host = url.host(QUrl::FullyDecoded);
    location.port = url.port(-1);
    location.user = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
    QString path = url.path(QUrl::FullyDecoded);
    // The leading "/" only separates the path from the host part: "/scans" gives "scans". Any
    // further "/" is refused.
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.contains(QLatin1Char('/')))
        return Refuse(text, QStringLiteral("the database name contains \"/\""));
    location.database = path;

    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == QLatin1String("host")) {
            location.host = value;
        } else if (key == QLatin1String("port")) {
            if (!ParsePort(value, location.port))
                return Refuse(text, QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(value));
        } else if (key == QLatin1String("user")) {
            location.user = value;
        } else if (key == QLatin1String("password")) {
            location.password = value;
        } else if (key == QLatin1String("dbname")) {
            location.database = value;
        } else if (key == QLatin1String("sslmode")) {
            static const QStringList Modes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                              QStringLiteral("prefer"),    QStringLiteral("require"),
                                              QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
            // The mode must match one of the listed names exactly, including letter case.
            if (!Modes.contains(value))
                return Refuse(text, QStringLiteral("sslmode \"%1\" is not one of %2").arg(value, Modes.join(u", ")));
            location.sslMode = value;
        } else if (key == QLatin1String("connect_timeout")) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            if (!ok || seconds < 1 || seconds > 3600)
                return Refuse(
                    text,
                    QStringLiteral("connect_timeout \"%1\" is not a number of seconds from 1 to 3600").arg(value));
            location.connectTimeout = seconds;
        } else {
            return Refuse(text, QStringLiteral("unknown parameter \"%1\"").arg(key));
        }
    }
    if (location.database.isEmpty())
        location.database = QStringLiteral("quorvane");
    LocationResult result;
    result.ok = true;
    result.location = location;
    return result;
}
