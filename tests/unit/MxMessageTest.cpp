/*
 * Tests the MX message code against the DNS wire format. EncodeMxQuery builds a query for one name
 * and identifier, and NewMxQueryId draws identifiers. DecodeMxAnswer returns exchange host names
 * only from a response that has the asked identifier, no error code, and a single question
 * matching the asked name, type and class. Answers are built with the dnstest helpers and some are
 * then altered byte by byte. Malformed or hostile answers stop decoding at the first bad record
 * while keeping the hosts already read, and answers over MxAnswerLimit yield nothing.
 */
#include "sharing/MxMessage.h"

#include "DnsTestServer.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace sharing;

using namespace dnstest;

namespace {

// Turns C strings into a list to compare with decoded hosts.
QStringList hosts(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *n : names)
        out << QString::fromLatin1(n);
    return out;
}

// The identifier of the answers the test builds (dnstest::answer's default).
constexpr quint16 Id = 0x11DF;

// Decodes the answer as if the query had been sent with Id for `domain`.
QStringList decode(const QByteArray &answer, const char *domain)
{
    return DecodeMxAnswer(answer, Id, QString::fromLatin1(domain));
}

} // namespace

TEST(MxMessage, QueryForTwoLabelsIs29Bytes)
{
    const QByteArray query = EncodeMxQuery(QStringLiteral("example.com"), Id);
    const QByteArray expected = QByteArray::fromHex("11DF"
                                                    "0100"
                                                    "0001"
                                                    "0000"
                                                    "0000"
                                                    "0000"
                                                    "07") +
                                "example" + char(3) + "com" +
                                QByteArray::fromHex("00"
                                                    "000F"
                                                    "0001");
    // 12 header bytes, then 13 for "example.com" (length 7, "example", length 3, "com",
    // terminating zero), then 4 bytes of type and class: 29 in all.
    EXPECT_EQ(query.size(), 29);
    EXPECT_EQ(query.toHex(' '), expected.toHex(' '));
    // The given identifier lands unchanged in the first two bytes.
    EXPECT_EQ(EncodeMxQuery(QStringLiteral("example.com"), 0xBEEF).left(2), QByteArray::fromHex("BEEF"));
}

TEST(MxMessage, EveryQueryGetsItsOwnIdentifier)
{
    QSet<quint16> ids;
    for (int i = 0; i < 64; ++i)
        ids.insert(NewMxQueryId());
    // 64 draws from 65536 values: a repeat is possible, a fixed identifier is not.
    EXPECT_GT(ids.size(), 60);
}

TEST(MxMessage, OnlyTheAnswerToTheQuestionAskedCounts)
{
    const QByteArray domain = "mail.example.org";
    const QList<QByteArray> records = {mx(10, name("mx1.example.org"))};
    const QByteArray good = answer(domain, records);
    // afterName is the offset of the question's type field: 12 header bytes plus the 18-byte
    // encoded name, so type takes bytes 30-31 and class bytes 32-33.
    const int afterName = 12 + int(name(domain).size());
    QByteArray twoQuestions = good;
    // Byte 5 is the low byte of the question count.
    twoQuestions[5] = 2;
    QByteArray notAResponse = good;
    // Overwrites the first flags byte; the case list below calls the result a query rather than a
    // response.
    notAResponse[2] = char(0x01);
    // Only the low byte of type (afterName + 1) or of class (afterName + 3) changes, so the
    // question name still matches.
    QByteArray typeA = good;
    typeA[afterName + 1] = 1;
    QByteArray classChaos = good;
    classChaos[afterName + 3] = 3;

    struct Case
    {
        const char *what;
        QByteArray answer;
        const char *asked;
        bool accepted;
    };
    const QList<Case> cases = {
        {"the question asked", good, "mail.example.org", true},
        {"the question in other letter cases", answer("MAIL.Example.oRG", records), "mail.example.org", true},
        {"asked in capitals", good, "Mail.EXAMPLE.org", true},
        {"another identifier", answer(domain, records, 0x11DE), "mail.example.org", false},
        {"another name", answer("mail.example.net", records), "mail.example.org", false},
        {"a name that only begins like it", answer("mail.example.org.evil", records), "mail.example.org", false},
        {"a shorter name", answer("example.org", records), "mail.example.org", false},
        {"type A", typeA, "mail.example.org", false},
        {"class CH", classChaos, "mail.example.org", false},
        {"two questions", twoQuestions, "mail.example.org", false},
        {"a query, not a response", notAResponse, "mail.example.org", false},
    };
    for (const Case &c : cases) {
        // The asked domain may differ from the answer's name only in letter case; a name that
        // shares only a prefix or a suffix is refused.
        const QStringList hosts = decode(c.answer, c.asked);
        EXPECT_EQ(hosts, c.accepted ? QStringList{QStringLiteral("mx1.example.org")} : QStringList()) << c.what;
    }
}

TEST(MxMessage, QueryKeepsCaseAndRefusesNamesDnsCannotCarry)
{
    // Letter case is sent as given; the 18 bytes after the header are the three labels and the
    // terminating zero.
    EXPECT_EQ(EncodeMxQuery(QStringLiteral("Mail.Example.ORG"), Id).mid(12, 18), QByteArray("\x04Mail\x07"
                                                                                            "Example\x03ORG",
                                                                                            17) +
                                                                                     '\0');
    const QString label63(63, QLatin1Char('a'));
    // A 63-byte label is the longest allowed: 12 + (1 + 63 + 1 + 3 + 1) + 4 = 85 = 18 + 63 + 4.
    EXPECT_EQ(EncodeMxQuery(label63 + QStringLiteral(".org"), Id).size(), 18 + 63 + 4);

    // RFC 1035 section 2.3.4: labels of 1 to 63 bytes, names up to 255 bytes.
    const QStringList bad = {QString(),
                             QStringLiteral("example..org"),
                             QStringLiteral(".example.org"),
                             QStringLiteral("example.org."),
                             QString(label63 + QLatin1Char('a') + QStringLiteral(".org")),
                             QStringList(5, label63).join(QLatin1Char('.'))};
    // Each name here gives an empty query: an empty name, an empty label, a leading or trailing
    // dot, a 64-byte label, or five 63-byte labels making 5 * 64 + 1 = 321 bytes.
    for (const QString &name : bad)
        EXPECT_TRUE(EncodeMxQuery(name, Id).isEmpty()) << qPrintable(name);
}

TEST(MxMessage, AnswersDecodeToExchangeHostsInAnswerOrder)
{
    const QByteArray domain = "mail.example.org";
    const QByteArray mx1 = mx(10, name("mx1.example.org"));
    const QByteArray mx2 = mx(20, name("mx2.example.org"));
    // A record of another type, owned by the question name through pointer(12), which decoding
    // skips.
    const QByteArray cname = record(pointer(12), 5, name("other.example.org"));
    // Past the header (12) and the question (18 + 4 bytes).
    const int afterQuestion = 12 + int(name(domain).size()) + 4;

    struct Case
    {
        const char *what;
        QByteArray answer;
        QStringList hosts;
    };
    // Exchanges come back in answer order, not preference order, and compression pointers are
    // followed. The pointer into mx1 targets afterQuestion + 12 + 2 + 4 = 52: the record starts at
    // 34, then come its 2-byte owner, 10 fixed bytes, the 2-byte preference and the 4-byte
    // "\x03mx1" label, which lands on "example.org".
    const QList<Case> cases = {
        {"two MX records", answer(domain, {mx1, mx2}), hosts({"mx1.example.org", "mx2.example.org"})},
        {"another identifier", answer(domain, {mx1, mx2}, 0x1234), {}},
        {"response code 3 (name error)", answer(domain, {mx1}, 0x11DF, 3), {}},
        {"a CNAME, then two MX", answer(domain, {cname, mx1, mx2}), hosts({"mx1.example.org", "mx2.example.org"})},
        {"preference 20 before 10", answer(domain, {mx(20, name("b.example.org")), mx(10, name("a.example.org"))}),
         hosts({"b.example.org", "a.example.org"})},
        {"exchange ending in a pointer to the question",
         answer(domain, {mx(10, QByteArray("\x04smtp") + pointer(12)), mx2}),
         hosts({"smtp.mail.example.org", "mx2.example.org"})},
        {"pointer into an earlier exchange",
         answer(domain, {mx1, mx(20, QByteArray("\x03"
                                                "mx2") +
                                         pointer(afterQuestion + 12 + 2 + 4))}),
         hosts({"mx1.example.org", "mx2.example.org"})},
        {"owner name written out", answer(domain, {mx(10, name("mx1.example.org"), name(domain))}),
         hosts({"mx1.example.org"})},
        {"no answer records", answer(domain, {}), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decode(c.answer, "mail.example.org"), c.hosts) << c.what;
}

TEST(MxMessage, HostileAnswersEndTheDecodingAndKeepEarlierHosts)
{
    const QByteArray domain = "mail.example.org";
    const QByteArray mx1 = mx(10, name("mx1.example.org"));
    const QByteArray good = answer(domain, {mx1});
    const int secondRecord = int(good.size()); // where a record after mx1 starts
    // The second exchange starts after the record's 2-byte owner pointer, the 10 bytes of type,
    // class, TTL and length, and the 2-byte preference.
    const int secondExchange = secondRecord + 2 + 10 + 2;
    const QByteArray withTwo = answer(domain, {mx1, mx(20, name("mx2.example.org"))});

    struct Case
    {
        const char *what;
        QByteArray answer;
        QStringList hosts;
    };
    QByteArray countTooHigh = good;
    // Byte 7 is the low byte of the answer count.
    countTooHigh[7] = 3; // says three records, holds one

    // The length byte claims 63 bytes, but only 10 follow before the message ends.
    QByteArray longLabel = answer(domain, {mx1, mx(20, QByteArray(1, char(0x3F)) + QByteArray(10, 'x'))});

    // A loop made of pointers that each point backwards, through labels that overlap: the
    // exchange points to T+8 -> T; label 3 -> pointer at T+4 -> T+2; label 5 -> pointer at T+8.
    const QByteArray withText = answer(domain, {mx1, record(pointer(12), 16, QByteArray(10, '?'))});
    // The 10-byte placeholder data ends the message, so t is its offset; overlap below is also 10
    // bytes (4 + 2 + 2 + 2), so it sits at the same offset t in overlapLoop.
    const quint16 t = quint16(withText.size() - 10);
    const QByteArray overlap = QByteArray("\x03"
                                          "a"
                                          "\x05"
                                          "b") +
                               pointer(t + 2) + "cd" + pointer(t);
    const QByteArray overlapLoop = answer(domain, {mx1, record(pointer(12), 16, overlap), mx(20, pointer(t + 8))});

    // Cutting a message inside the header or question yields nothing, while cutting or corrupting
    // a later record ends decoding there and keeps the hosts read before it. A forward pointer in
    // the first record ends decoding at once, so mx1 after it is lost too.
    const QList<Case> cases = {
        {"11 bytes", good.left(11), {}},
        {"header only, the question cut", good.left(14), {}},
        {"second record cut inside its exchange", withTwo.left(withTwo.size() - 5), hosts({"mx1.example.org"})},
        {"second record cut inside its fixed fields", withTwo.left(secondRecord + 6), hosts({"mx1.example.org"})},
        {"answer count beyond the records", countTooHigh, hosts({"mx1.example.org"})},
        {"pointer to itself", answer(domain, {mx1, mx(20, pointer(quint16(secondExchange)))}),
         hosts({"mx1.example.org"})},
        {"label, then a pointer back to its start",
         answer(domain, {mx1, mx(20, QByteArray("\x01"
                                                "a") +
                                         pointer(quint16(secondExchange)))}),
         hosts({"mx1.example.org"})},
        {"pointer forwards", answer(domain, {mx(10, pointer(quint16(good.size() + 10))), mx1}), {}},
        {"pointer past the end", answer(domain, {mx1, mx(20, pointer(0x3FFF))}), hosts({"mx1.example.org"})},
        {"label longer than the rest", longLabel, hosts({"mx1.example.org"})},
        {"other record's data longer than the rest",
         answer(domain, {mx1, record(pointer(12), 16, QByteArray(4, 't'))}).chopped(2), hosts({"mx1.example.org"})},
        {"overlapping pointer loop", overlapLoop, hosts({"mx1.example.org"})},
        {"extended label type",
         answer(domain, {mx1, mx(20, QByteArray(1, char(0x41)) + QByteArray(0x41, 'x') + name("example.org"))}),
         hosts({"mx1.example.org"})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decode(c.answer, "mail.example.org"), c.hosts) << c.what;
}

TEST(MxMessage, AnswerSizeLimits)
{
    const QByteArray good = answer("example.org", {mx(10, name("mx.example.org"))});
    // Zeros that pad the answer to exactly MxAnswerLimit bytes still let it decode; one byte more
    // rejects the whole answer, as does an empty one.
    EXPECT_EQ(decode(QByteArray(good + QByteArray(MxAnswerLimit - good.size(), '\0')), "example.org"),
              hosts({"mx.example.org"}));
    EXPECT_EQ(decode(QByteArray(good + QByteArray(MxAnswerLimit + 1 - good.size(), '\0')), "example.org"),
              QStringList());
    EXPECT_EQ(decode(QByteArray(), "example.org"), QStringList());
}

TEST(MxMessage, NamesOver255BytesEndTheDecoding)
{
    // Four 63-byte labels and "x": 4 * 64 + 2 + 1 = 259 bytes on the wire.
    QByteArray longName;
    for (int i = 0; i < 4; ++i)
        longName += char(63) + QByteArray(63, 'a');
    longName += QByteArray("\x01x", 2) + '\0';
    // The second exchange's name runs past 255 bytes, so decoding stops there and only the first
    // host remains.
    const QByteArray msg = answer("example.org", {mx(10, name("ok.example.org")), mx(20, longName)});
    EXPECT_EQ(decode(msg, "example.org"), hosts({"ok.example.org"}));
}
