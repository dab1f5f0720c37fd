/*
 * Checks e-mail addresses and builds the report mail. CheckEmailAddress runs a byte-by-byte state
 * machine over the UTF-8 text and reports the first problem along with the character it stopped
 * at; ValidateEmailAddress and ReportSenderAddress rely only on its verdict. EmailSubject and
 * EmailBodyLines produce the report's text, and ComposeMessage joins headers and body into CR LF
 * terminated bytes. No state is kept between calls.
 */
#include "sharing/Email.h"

#include "common/CommaText.h"
#include "hostlist/HostList.h"

#include <QRegularExpression>

using namespace sharing;

namespace {

// Begin: nothing read yet. Atom: inside an unquoted word. QuotedText and QuotedChar: inside quotes
// and just after a backslash there. QuoteEnd: after the closing quote. LocalDot: after a "." in
// the local part. DomainStart: a label's first byte is due. Subdomain: inside a label. Hyphen:
// after one or more hyphens in a label.
enum class State { Begin, Atom, QuotedText, QuotedChar, QuoteEnd, LocalDot, DomainStart, Subdomain, Hyphen };

bool isAtomChar(quint8 b)
{
    // Every byte from 0x80 up passes, so the UTF-8 bytes of non-ASCII letters are accepted in an
    // unquoted local part.
    if (b < 0x21 || b == 0x7F)
        return false;
    switch (b) {
    case '"':
    case '(':
    case ')':
    case ',':
    case '.':
    case '/':
    case ':':
    case ';':
    case '<':
    case '>':
    case '@':
    case '[':
    case '\\':
    case ']':
        return false;
    default:
        return true;
    }
}

bool isLetter(quint8 b)
{
    // ASCII only, so a non-ASCII domain is refused at the first byte of its first non-ASCII
    // character.
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

bool isLetterOrDigit(quint8 b)
{
    return isLetter(b) || (b >= '0' && b <= '9');
}

// Replaces every line break inside a header field's text with a space.
QString oneLine(const QString &text)
{
    QString out = text;
    // CR and LF are replaced separately, so a CR LF pair becomes two spaces.
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

} // namespace

EmailAddressCheck sharing::CheckEmailAddress(const QString &address)
{
    const QByteArray bytes = address.toUtf8();
    if (bytes.isEmpty())
        return {EmailAddressProblem::Empty, {}};
    State state = State::Begin;
    // Starts at 1 because the first domain label has no "." before it; each "." in Subdomain adds
    // one.
    int labels = 1;
    // The character (not the byte) the machine stopped at, as the user typed it.
    const auto refused = [&](EmailAddressProblem problem, qsizetype at) {
        // Turns a byte offset into a character index. For "aé<", 'é' takes two bytes, so '<' is at
        // byte 3; bytes.left(3) decodes to "aé", which gives index 2 and the reported character
        // "<".
        const qsizetype index = QString::fromUtf8(bytes.left(at)).size();
        const qsizetype length = index < address.size() && address.at(index).isHighSurrogate() ? 2 : 1;
        return EmailAddressCheck{problem, address.mid(index, length)};
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint8 b = quint8(bytes[i]);
        // The rows of each state are tried in this order; a byte no row takes rejects.
        switch (state) {
        case State::Begin:
        case State::LocalDot:
            // '.' is not an atom character, so a local part cannot begin with "." or hold "..".
            if (isAtomChar(b))
                state = State::Atom;
            else if (b == '"')
                state = State::QuotedText;
            else
                return refused(EmailAddressProblem::LocalPart, i);
            break;
        case State::Atom:
            if (b == '@')
                state = State::DomainStart;
            else if (b == '.')
                state = State::LocalDot;
            else if (!isAtomChar(b))
                return refused(EmailAddressProblem::LocalPart, i);
            break;
        // Every other byte stays inside the quote, non-ASCII bytes included.
        case State::QuotedText:
            if (b == '\\')
                state = State::QuotedChar;
            else if (b == '"')
                state = State::QuoteEnd;
            else if (b == '\r')
                return refused(EmailAddressProblem::LocalPart, i);
            break;
        case State::QuotedChar:
            state = State::QuotedText;
            break;
        // Only "@" or "." may follow a closing quote, so a quoted word cannot run straight into an
        // atom.
        case State::QuoteEnd:
            if (b == '@')
                state = State::DomainStart;
            else if (b == '.')
                state = State::LocalDot;
            else
                return refused(EmailAddressProblem::LocalPart, i);
            break;
        case State::DomainStart:
            // Also catches an empty label: "a@x..com" is refused at the second ".".
            if (!isLetter(b))
                return refused(EmailAddressProblem::DomainLabelStart, i);
            state = State::Subdomain;
            break;
        case State::Subdomain:
            if (b == '.') {
                state = State::DomainStart;
                ++labels;
            } else if (b == '-') {
                state = State::Hyphen;
            } else if (!isLetterOrDigit(b)) {
                return refused(EmailAddressProblem::DomainCharacter, i);
            }
            break;
        case State::Hyphen:
            // A label cannot end in "-", because "." is refused here with DomainCharacter.
            if (b == '-')
                state = State::Hyphen;
            else if (isLetterOrDigit(b))
                state = State::Subdomain;
            else
                return refused(EmailAddressProblem::DomainCharacter, i);
            break;
        }
    }
    switch (state) {
    case State::Subdomain:
        return {labels >= 2 ? EmailAddressProblem::None : EmailAddressProblem::OneLabelDomain, {}};
    case State::DomainStart:
    case State::Hyphen:
        return {EmailAddressProblem::DomainEnd, {}};
    default:
        return {EmailAddressProblem::NoAt, {}};
    }
}

bool sharing::ValidateEmailAddress(const QString &address)
{
    return CheckEmailAddress(address).problem == EmailAddressProblem::None;
}

QString sharing::EmailDomain(const QString &address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    // With no "@" the result is empty; an address ending in "@" also yields empty.
    return at < 0 ? QString() : address.mid(at + 1);
}

QString sharing::EmailSubject(const QString &programVersion)
{
    return QStringLiteral("qRVN v") + programVersion + QStringLiteral(" Report");
}

QStringList sharing::EmailBodyLines(const HostListModel &list, const QString &reportTitle,
                                    const QString &programVersion)
{
    QStringList lines;
    if (list.groupCount() == 0)
        return lines;
    lines << QStringLiteral("qRVN,") + programVersion << reportTitle;
    for (const hostlist::HostRow &row : list.group(0).rows)
        lines << common::ToCommaText(row);
    return lines;
}

QString sharing::ReportSenderAddress(const QString &hostName)
{
    const QString local = QStringLiteral("qrvn-report@");
    const QString candidate = local + hostName;
    // Host names that the machine refuses also fall back, for example "box_1.lan" (underscore) or
    // "my.2nd" (a label starting with a digit).
    if (ValidateEmailAddress(candidate))
        return candidate;
    return local + QStringLiteral("localhost.localdomain");
}

QByteArray sharing::ComposeMessage(const MailMessage &m)
{
    const QByteArray crlf("\r\n");
    QByteArray out;
    // Line breaks are flattened, and the value is written as raw UTF-8 bytes.
    const auto header = [&](const char *name, const QString &value) {
        out += name;
        out += ": ";
        out += oneLine(value).toUtf8();
        out += crlf;
    };
    // RFC 5322 section 3.3: day and month names are English whatever the locale.
    header("Date", m.date.toString(Qt::RFC2822Date));
    header("From", m.fromName + QStringLiteral(" <") + m.fromAddress + QLatin1Char('>'));
    header("To", m.to);
    header("Subject", m.subject);
    header("Message-ID", QLatin1Char('<') + m.messageId + QLatin1Char('>'));
    header("MIME-Version", QStringLiteral("1.0"));
    header("Content-Type", QStringLiteral("text/plain; charset=UTF-8"));
    header("Content-Transfer-Encoding", QStringLiteral("8bit"));
    // This empty line separates the headers from the body.
    out += crlf;
    // "\r\n" is tried first so that a CR LF pair splits only once. "a\r\nb" gives "a","b";
    // matching "\r" alone first would give "a","","b".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    for (const QString &line : m.bodyLines) {
        for (const QString &piece : line.split(lineBreak)) {
            out += piece.toUtf8();
            out += crlf;
        }
    }
    return out;
}
