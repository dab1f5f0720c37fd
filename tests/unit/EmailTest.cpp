/*
 * Checks the e-mail helpers. Addresses are accepted or refused by two entry points that must
 * agree, and the refusal names its kind and the offending character. The domain is cut from an
 * address, and a report's subject and CSV body are built from a host list. A sender address is
 * derived from a host name, and a whole RFC 5322 message is composed with CR LF line ends.
 */
#include "sharing/Email.h"

#include "hostlist/HostList.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sharing;

// Every case goes through both ValidateEmailAddress and CheckEmailAddress, so the boolean
// validator and the detailed check must give the same verdict for each address.
TEST(Email, AddressValidator)
{
    struct Case
    {
        const char *address;
        bool valid;
    };
    // Domain labels must start with a letter ("1example", "1org" fail) and may hold inner hyphens
    // ("b--c"), and a domain needs at least two labels. Quoted local parts may hold "@", spaces,
    // escaped quotes and even be empty.
    const Case cases[] = {
        // Accepted forms.
        {"a@bc.de", true},
        {"john.smith@mail.my-host.org", true},
        {"x@a.b", true},
        {"first.last@a1.b2-c.d", true},
        {"a@b--c.de", true},
        {"!#$%&'*+-=?^_`{|}~@example.org", true},
        {"\"john smith\"@example.org", true},
        {"\"a@b\"@example.org", true},
        {"\"a\\\"b\"@example.org", true}, // a backslash takes the next byte into the quotes
        {"\"a\\\\\"@example.org", true},
        {"\"a\".b.\"c\"@example.org", true},
        {"\"\"@example.org", true},
        {"\"a\nb\"@example.org", true},    // only CR ends quoted text
        {"jos\xc3\xa9@example.org", true}, // bytes from 0x80 are atom characters
        // Rejected.
        {"", false},
        {"eMail", false},
        {"a@localhost", false},
        {"a@1example.org", false},
        {"a@example.1org", false},
        {"a@-example.org", false},
        {"a@example.org.", false},
        {"a@example.org-", false},
        {"a@example..org", false},
        {"a..b@example.org", false},
        {".a@example.org", false},
        {"a.@example.org", false},
        {"@example.org", false},
        {"a@", false},
        {"a b@example.org", false},
        {"a(b)@example.org", false},
        {"a@b@example.org", false},
        {"a@exa_mple.org", false},
        {"\"a\rb\"@example.org", false},
        {"\"ab@example.org", false},   // quote never closed
        {"\"a\"b@example.org", false}, // a quoted word followed by an atom
        {"a\x7f@example.org", false},
        {"a\x01@example.org", false},
        {"a@ex\xc3\xa4mple.org", false},
    };
    for (const Case &c : cases) {
        // fromUtf8 turns each multi-byte sequence into one character before validation, and
        // streaming the raw address into the failure message tells which case broke.
        EXPECT_EQ(ValidateEmailAddress(QString::fromUtf8(c.address)), c.valid) << c.address;
        EXPECT_EQ(CheckEmailAddress(QString::fromUtf8(c.address)).problem == EmailAddressProblem::None, c.valid)
            << c.address;
    }
}

// Where the whole address or its end is at fault (empty, no "@", trailing dot or hyphen, single
// label), the reported character is empty.
TEST(Email, TheRefusalSaysWhereTheAddressWentWrong)
{
    using P = EmailAddressProblem;
    // The expected character is UTF-8 text, so a character outside the Basic Multilingual Plane,
    // which is two UTF-16 units in a QString, must be reported whole rather than as its first
    // unit.
    const struct
    {
        const char *address;
        P problem;
        const char *character;
    } cases[] = {
        {"", P::Empty, ""},
        {"eMail", P::NoAt, ""},
        {"\"ab@example.org", P::NoAt, ""}, // the quote never closes: "@" is inside it
        {"a..b@example.org", P::LocalPart, "."},
        {"a b@example.org", P::LocalPart, " "},
        {"\"a\"b@example.org", P::LocalPart, "b"},
        {"jos\xc3\xa9 x@example.org", P::LocalPart, " "}, // the character, not the byte, after "é"
        {"a@1example.org", P::DomainLabelStart, "1"},
        {"a@example..org", P::DomainLabelStart, "."},
        {"a@b@example.org", P::DomainCharacter, "@"},
        {"a@exa_mple.org", P::DomainCharacter, "_"},
        {"a@ex\xc3\xa4mple.org", P::DomainCharacter, "\xc3\xa4"},
        {"a@ex\xf0\x9f\x98\x80.org", P::DomainCharacter, "\xf0\x9f\x98\x80"},
        {"a@", P::DomainEnd, ""},
        {"a@example.org.", P::DomainEnd, ""},
        {"a@example.org-", P::DomainEnd, ""},
        {"a@localhost", P::OneLabelDomain, ""},
    };
    for (const auto &c : cases) {
        const EmailAddressCheck check = CheckEmailAddress(QString::fromUtf8(c.address));
        // Both problems are compared as int so that a failure prints plain numbers without a
        // printer for the enum.
        EXPECT_EQ(int(check.problem), int(c.problem)) << c.address;
        EXPECT_EQ(check.character, QString::fromUtf8(c.character)) << c.address;
    }
}

TEST(Email, DomainIsTheTextAfterTheLastAt)
{
    EXPECT_EQ(EmailDomain(QStringLiteral("a@mail.example.org")), QStringLiteral("mail.example.org"));
    // Only the last "@" splits, so an "@" inside a quoted local part does not move the domain;
    // with no "@" at all the result is a null string.
    EXPECT_EQ(EmailDomain(QStringLiteral("\"a@b\"@example.org")), QStringLiteral("example.org"));
    EXPECT_EQ(EmailDomain(QStringLiteral("no-at")), QString());
}

// The body starts with "qRVN," plus the version, then the title line, then one CSV line per row of
// group 0 only; the "Printers" row never appears. Cells holding a comma or space are quoted, empty
// cells keep their commas, and short rows give short lines.
TEST(Email, SubjectAndBodyLinesFromTheFirstGroup)
{
    HostListModel list;
    // A list with no groups gives no lines at all, not even the header line.
    EXPECT_TRUE(EmailBodyLines(list, QStringLiteral("t"), QStringLiteral("1.2.3.4")).isEmpty());

    list.addGroup(QStringLiteral("Device Type"));
    const QList<QStringList> rows = {
        {QStringLiteral("Gateway"), QStringLiteral("192.0.2.1"), QStringLiteral("router.lan"), QStringLiteral("1"),
         QStringLiteral("64"), QStringLiteral("Router"), QString(), QStringLiteral("22,80"),
         QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("Acme Networks"), QString(), QString(), QString()},
        {QString(), QStringLiteral("192.0.2.7"), QString(), QStringLiteral("2"), QStringLiteral("128")},
        {QStringLiteral("This PC"), QStringLiteral("192.0.2.9")},
    };
    for (const QStringList &cells : rows)
        list.appendCells(0, list.appendRow(0), cells);
    list.addGroup(QStringLiteral("Printers"));
    list.appendCells(1, list.appendRow(1), {QString(), QStringLiteral("192.0.2.50")});

    const QStringList lines = EmailBodyLines(list, QString(), QStringLiteral("1.4.3.208"));
    const QStringList expected = {
        QStringLiteral("qRVN,1.4.3.208"),
        QString(),
        QStringLiteral("Gateway,192.0.2.1,router.lan,1,64,Router,,\"22,80\",00-1A-2B-3C-4D-5E,\"Acme Networks\",,,"),
        QStringLiteral(",192.0.2.7,,2,128"),
        QStringLiteral("\"This PC\",192.0.2.9"),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(EmailBodyLines(list, QStringLiteral("Office"), QStringLiteral("1")).at(1), QStringLiteral("Office"));
    // The subject puts "v" before the version, unlike the body's first line.
    EXPECT_EQ(EmailSubject(QStringLiteral("1.4.3.208")), QStringLiteral("qRVN v1.4.3.208 Report"));
}

TEST(Email, SenderAddressIsAlwaysAValidMailbox)
{
    EXPECT_EQ(ReportSenderAddress(QStringLiteral("ws1.example.org")), QStringLiteral("qrvn-report@ws1.example.org"));
    // Each of these host names would make an invalid address (a single label, nothing, a label
    // starting with a digit, an underscore), so the fixed fallback domain is used.
    for (const char *host : {"debian", "", "1host.example.org", "bad_name.lan"})
        EXPECT_EQ(ReportSenderAddress(QString::fromLatin1(host)), QStringLiteral("qrvn-report@localhost.localdomain"))
            << host;
    EXPECT_TRUE(ValidateEmailAddress(ReportSenderAddress(QString())));
}

// The headers come in a fixed order, and CR LF inside the subject becomes two spaces, so no extra
// header line can be smuggled in. Every LF, CR LF or lone CR in a body line becomes CR LF, a
// leading dot is left as it is, and UTF-8 text is sent as 8bit.
TEST(Email, MessageIsRfc5322TextWithCrLfLines)
{
    MailMessage m;
    m.fromName = QString::fromLatin1(ReportSenderName);
    m.fromAddress = QStringLiteral("qrvn-report@ws.example.org");
    m.to = QStringLiteral("admin@example.org");
    m.subject = QStringLiteral("qRVN v1.2.3.4 Report\r\nBcc: x@evil.example");
    m.bodyLines = {QStringLiteral("qRVN,1.2.3.4"), QStringLiteral(".title"), QStringLiteral("a\nb\r\nc\rd"),
                   QString::fromUtf8("M\xc3\xbcller")};
    // An offset of 3600 seconds is what the Date header renders as "+0100".
    m.date = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone(3600));
    m.messageId = QStringLiteral("1234@ws.example.org");

    const QByteArray expected = "Date: 05 Mar 2024 14:07:09 +0100\r\n"
                                "From: QRVN Report <qrvn-report@ws.example.org>\r\n"
                                "To: admin@example.org\r\n"
                                "Subject: qRVN v1.2.3.4 Report  Bcc: x@evil.example\r\n"
                                "Message-ID: <1234@ws.example.org>\r\n"
                                "MIME-Version: 1.0\r\n"
                                "Content-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: 8bit\r\n"
                                "\r\n"
                                "qRVN,1.2.3.4\r\n"
                                ".title\r\n"
                                "a\r\nb\r\nc\r\nd\r\n"
                                "M\xc3\xbcller\r\n";
    const QByteArray message = ComposeMessage(m);
    EXPECT_EQ(message, expected);
}
