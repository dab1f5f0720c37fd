/*
 * Builds the multicast search datagram and reads the HTTP-style head of one search answer. The
 * answer's location becomes a description URL only when it points back at the host that answered.
 */
#include "names/Ssdp.h"

#include <QList>
#include <QUrl>

using namespace names;

QByteArray names::SsdpSearchMessage(int waitSeconds)
{
    // MX is clamped to 1..5 seconds, so 0 becomes 1 and 9 becomes 5.
    return "M-SEARCH * HTTP/1.1\r\n"
           "HOST: 239.255.255.250:1900\r\n"
           "MAN: \"ssdp:discover\"\r\n"
           "MX: " +
           QByteArray::number(qBound(1, waitSeconds, 5)) +
           "\r\n"
           "ST: upnp:rootdevice\r\n"
           "\r\n";
}

std::optional<SsdpAnswer> names::ParseSsdpAnswer(QByteArrayView datagram)
{
    if (datagram.isEmpty() || datagram.size() > SsdpAnswerLimit)
        return std::nullopt;
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < datagram.size()) {
        qsizetype end = datagram.indexOf('\n', start);
        if (end < 0)
            end = datagram.size();
        QByteArrayView line = datagram.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        // The head ends at the first blank line after some line has been collected, and each line
        // loses its trailing CR.
        if (line.isEmpty() && !lines.isEmpty())
            break; // the end of the head
        lines << line;
        start = end + 1;
    }
    if (lines.isEmpty())
        return std::nullopt;
    const QList<QByteArray> status = lines.first().toByteArray().split(' ');
    // The status line is split on spaces: "HTTP/1.1 200 OK" passes, while a 404 answer or a
    // "NOTIFY * HTTP/1.1" request line does not.
    if (status.size() < 2 || !status[0].startsWith("HTTP/1.") || status[1] != "200")
        return std::nullopt;

    SsdpAnswer answer;
    bool seen[4] = {false, false, false, false};
    QString *fields[4] = {&answer.location, &answer.st, &answer.usn, &answer.server};
    static const QByteArray names[4] = {"location", "st", "usn", "server"};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
        // Header names are lowercased before the match, and only the first occurrence of each of
        // the four fields counts; a later duplicate is skipped without being checked.
        for (int f = 0; f < 4; ++f) {
            if (name != names[f] || seen[f])
                continue;
            // An overlong value, or one with control bytes, rejects the whole answer, not just
            // this field.
            if (value.size() > SsdpValueLimit)
                return std::nullopt;
            for (const char c : value)
                if (quint8(c) < 0x20 || c == 0x7F)
                    return std::nullopt;
            seen[f] = true;
            *fields[f] = QString::fromUtf8(value);
        }
    }
    if (answer.location.isEmpty())
        return std::nullopt;
    return answer;
}

QString names::DescriptionUrl(const SsdpAnswer &answer, const QString &address)
{
    const QUrl url(answer.location, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host() != address || !url.userInfo().isEmpty())
        return {};
    // Built anew from its parts, so that the transfer cannot read another host out of it.
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    QString built = QStringLiteral("http://%1:%2%3").arg(address).arg(url.port(80)).arg(path);
    if (url.hasQuery())
        built += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    return built;
}
