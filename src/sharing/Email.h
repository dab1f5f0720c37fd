#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class HostListModel;

// The e-mail of the host list: the address check, the report's subject and body lines, and
// the message text handed to the SMTP client.

namespace sharing {

// The display name of the report's From header.
inline constexpr char ReportSenderName[] = "QRVN Report";

// The address validator: a state machine read byte by byte (UTF-8) over a local part of atoms
// and double-quoted words joined by ".", an "@", and a domain of at least two labels, each
// starting with a letter, holding letters, digits and inner hyphens. Empty text is invalid.
bool ValidateEmailAddress(const QString &address);

// Where the validator stopped, so that the user can be told what to mend.
enum class EmailAddressProblem {
    None, // valid
    Empty,
    NoAt,             // the text ends before an "@" and a domain
    LocalPart,        // a character the part before "@" cannot hold there
    DomainLabelStart, // a domain label that does not begin with a letter
    DomainCharacter,  // a character other than a letter, digit, "." or inner "-" in the domain
    DomainEnd,        // the domain is empty or ends in "." or "-"
    OneLabelDomain,   // the domain has no "."
};
struct EmailAddressCheck
{
    EmailAddressProblem problem = EmailAddressProblem::None;
    QString character; // the character refused, where one was
};
// The same state machine as ValidateEmailAddress, telling why it refused.
EmailAddressCheck CheckEmailAddress(const QString &address);

// The recipient's domain: the text after the last "@" (a quoted local part may hold "@").
QString EmailDomain(const QString &address);

// "qRVN v<version> Report".
QString EmailSubject(const QString &programVersion);

// "qRVN,<version>", the report title (empty when none), then the comma text of each host row of
// the list's first group, in list order. No lines when the list has no group.
QStringList EmailBodyLines(const HostListModel &list, const QString &reportTitle, const QString &programVersion);

// The envelope sender and From address: qrvn-report@<host name> when the host name is a valid
// mail domain (it holds a "."), otherwise qrvn-report@localhost.localdomain.
QString ReportSenderAddress(const QString &hostName);

struct MailMessage
{
    QString fromName;
    QString fromAddress;
    QString to;
    QString subject;
    QStringList bodyLines;
    QDateTime date;
    QString messageId; // without the angle brackets
};

// The message as RFC 5322 text: Date, From, To, Subject, Message-ID and MIME headers, an empty
// line, and the body lines in UTF-8. Every line ends in CR LF (RFC 5322 section 2.3); a CR or
// LF inside a body line breaks it there, and inside a header field becomes a space.
QByteArray ComposeMessage(const MailMessage &message);

} // namespace sharing
