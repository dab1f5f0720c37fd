#include "names/DnsMessage.h"
#include "names/Mdns.h"

#include "DnsTestServer.h"

#include <gtest/gtest.h>

using namespace names;

using namespace dnstest;

namespace {

constexpr quint16 Id = 0x5A17;
constexpr quint32 Host = 0xC0000207; // 192.0.2.7

// A response as a multicast DNS responder sends it to a unicast query: authoritative, no
// recursion, the question repeated.
QByteArray response(const QList<QByteArray> &questions, const QList<QByteArray> &records, quint16 id = Id,
                    quint16 flags = 0x8400)
{
    QByteArray out = u16(id) + u16(flags) + u16(quint16(questions.size())) + u16(quint16(records.size())) + u16(0) +
                     u16(0);
    for (const QByteArray &q : questions)
        out += q;
    for (const QByteArray &r : records)
        out += r;
    return out;
}

QByteArray ptrQuestion(const QByteArray &owner)
{
    return name(owner) + u16(DnsTypePtr) + u16(0x8001);
}

const QByteArray Reverse = "7.2.0.192.in-addr.arpa";

// The answer to the reverse query for 192.0.2.7, its owner a pointer to the question.
QByteArray reverseAnswer(const QByteArray &targetAsStored, quint16 id = Id)
{
    return response({ptrQuestion(Reverse)}, {record(pointer(12), DnsTypePtr, targetAsStored)}, id);
}

} // namespace

TEST(DnsMessage, QueriesAreEncodedAsAsked)
{
    const QByteArray reverse = MdnsReverseQuery(0xBEEF, Host);
    EXPECT_EQ(reverse.toHex(' '), QByteArray(QByteArray::fromHex("BEEF 0000 0001 0000 0000 0000") + name(Reverse) +
                                             QByteArray::fromHex("000C 8001"))
                                      .toHex(' '));
    const QByteArray services = MdnsServicesQuery(0x0102);
    EXPECT_EQ(services.mid(12), QByteArray(name("_services._dns-sd._udp.local") + QByteArray::fromHex("000C 8001")));
    EXPECT_EQ(MdnsDeviceInfoQuery(7, QStringLiteral("box.local")).mid(12),
              QByteArray(name("box._device-info._tcp.local") + QByteArray::fromHex("0010 8001")));

    // Names that cannot be encoded give no query rather than a malformed one.
    EXPECT_TRUE(EncodeDnsQuery(1, {{"a..b", DnsTypePtr, DnsClassIn}}).isEmpty());
    EXPECT_TRUE(EncodeDnsQuery(1, {{QByteArray(64, 'x') + ".local", DnsTypePtr, DnsClassIn}}).isEmpty());
    QByteArray longName;
    for (int i = 0; i < 5; ++i)
        longName += QByteArray(60, 'y') + '.';
    EXPECT_TRUE(EncodeDnsQuery(1, {{longName + "local", DnsTypePtr, DnsClassIn}}).isEmpty());
    EXPECT_TRUE(MdnsDeviceInfoQuery(1, QStringLiteral("a.b.local")).isEmpty());
    EXPECT_EQ(ReverseAddressName(0x0A000001), QByteArray("1.0.0.10.in-addr.arpa"));
}

TEST(DnsMessage, OnlyTheResponseToOurQueryCounts)
{
    const QByteArray good = reverseAnswer(name("box.local"));
    QByteArray query = good;
    query[2] = char(query[2] & 0x7F);
    QByteArray refused = good;
    refused[3] = char(0x05);
    QByteArray otherOpcode = good;
    otherOpcode[2] = char(0x80 | 0x28); // opcode 5 (update)

    struct Case
    {
        const char *what;
        QByteArray message;
        bool accepted;
    } cases[] = {
        {"our answer", good, true},
        {"another identifier", reverseAnswer(name("box.local"), Id + 1), false},
        {"a query", query, false},
        {"a refusal", refused, false},
        {"another operation", otherOpcode, false},
        {"header only, 11 bytes", good.left(11), false},
        {"over the size limit", good + QByteArray(DnsMessageLimit, '\0'), false},
    };
    for (const Case &c : cases) {
        const std::optional<DnsMessage> m = ParseDnsResponse(c.message, Id);
        EXPECT_EQ(m.has_value(), c.accepted) << c.what;
        if (m && c.accepted) {
            EXPECT_EQ(MdnsHostName(*m, Host), QStringLiteral("box.local")) << c.what;
        }
    }
}

TEST(DnsMessage, CompressedNamesAreFollowedBackwardOnly)
{
    const int afterQuestion = 12 + int(ptrQuestion(Reverse).size());
    // "box" then a pointer to the "local" of an earlier name: the services question.
    const QByteArray services = ptrQuestion("_services._dns-sd._udp.local");
    const int localInQuestion = 12 + int(name("_services._dns-sd._udp").size()) - 1;

    struct Case
    {
        const char *what;
        QByteArray message;
        const char *hostName; // nullptr: no name
        bool truncated;
    } cases[] = {
        {"pointer into the question",
         response({services}, {record(name(Reverse), DnsTypePtr,
                                      "\x03"
                                      "box" +
                                          pointer(quint16(localInQuestion)))}),
         "box.local", false},
        {"pointer to itself",
         response({ptrQuestion(Reverse)}, {record(pointer(quint16(afterQuestion)), DnsTypePtr, name("box.local"))}),
         nullptr, true},
        {"pointer forward",
         response({ptrQuestion(Reverse)}, {record(pointer(quint16(afterQuestion + 2)), DnsTypePtr, name("box.local"))}),
         nullptr, true},
        {"pointer past the end", reverseAnswer(pointer(0x3FFF)), nullptr, true},
        {"pointer cut in half", reverseAnswer(QByteArray(1, char(0xC0))), nullptr, true},
        {"extended label type", reverseAnswer(QByteArray(1, char(0x41)) + QByteArray(65, 'a') + '\0'), nullptr, true},
    };
    for (const Case &c : cases) {
        const std::optional<DnsMessage> m = ParseDnsResponse(c.message, Id);
        ASSERT_TRUE(m.has_value()) << c.what;
        EXPECT_EQ(MdnsHostName(*m, Host), QString::fromLatin1(c.hostName)) << c.what;
        EXPECT_EQ(m->truncated, c.truncated) << c.what;
    }
}

TEST(DnsMessage, TwoNamesPointingAtEachOtherEndTheReading)
{
    // At 12: "a" and a pointer to 16; at 16: "b" and a pointer back to 12. Read from 16 the
    // name would go round for ever.
    QByteArray message = QByteArray::fromHex("0000") + QByteArray(10, '\0');
    message += "\x01"
               "a" +
               pointer(16);
    message += "\x01"
               "b" +
               pointer(12);
    for (const qsizetype start : {qsizetype(12), qsizetype(16)}) {
        qsizetype pos = start;
        QByteArray decoded = "unchanged";
        EXPECT_FALSE(DecodeDnsName(message, pos, decoded)) << start;
        EXPECT_EQ(pos, start);
        EXPECT_EQ(decoded, QByteArray("unchanged"));
    }
}

TEST(DnsMessage, NamesOver255BytesAreRejectedEvenThroughPointers)
{
    // Four names of 63-byte labels, each ending with a pointer to the one before: the last
    // reads as 4 * 64 + 1 = 257 bytes on the wire.
    QByteArray message(12, '\0');
    const QByteArray label = char(63) + QByteArray(63, 'x');
    qsizetype previous = message.size();
    message += label + '\0';
    for (int i = 0; i < 3; ++i) {
        const qsizetype here = message.size();
        message += label + pointer(quint16(previous));
        previous = here;
    }
    qsizetype pos = previous;
    QByteArray decoded;
    EXPECT_FALSE(DecodeDnsName(message, pos, decoded));
    pos = 12 + 65 + 66; // the third name: 3 labels, 193 bytes
    EXPECT_TRUE(DecodeDnsName(message, pos, decoded));
    EXPECT_EQ(decoded.size(), 3 * 63 + 2);
}

TEST(DnsMessage, TruncatedAnswersKeepTheRecordsBefore)
{
    const QByteArray first = record(pointer(12), DnsTypePtr, name("box.local"));
    const QByteArray second = record(name("box.local"), DnsTypeA, u32(Host));
    const QByteArray whole = response({ptrQuestion(Reverse)}, {first, second});
    const int secondStart = int(whole.size() - second.size());
    // Each cut inside the second record keeps the first and reports the message as cut.
    for (int cut = secondStart; cut < whole.size(); ++cut) {
        const std::optional<DnsMessage> m = ParseDnsResponse(whole.left(cut), Id);
        ASSERT_TRUE(m.has_value()) << cut;
        EXPECT_TRUE(m->truncated) << cut;
        ASSERT_EQ(m->records.size(), 1) << cut;
        EXPECT_EQ(MdnsHostName(*m, Host), QStringLiteral("box.local")) << cut;
    }
    const std::optional<DnsMessage> m = ParseDnsResponse(whole, Id);
    ASSERT_TRUE(m.has_value());
    EXPECT_FALSE(m->truncated);
    ASSERT_EQ(m->records.size(), 2);
    EXPECT_EQ(m->records[1].ipv4, Host);
}

TEST(DnsMessage, RecordDataStaysInsideItsDeclaredLength)
{
    // The PTR's data declares 4 bytes but its name needs 11: the following bytes must not
    // complete it.
    const QByteArray target = name("box.local");
    QByteArray shortPtr = pointer(12) + u16(DnsTypePtr) + u16(1) + u32(120) + u16(4) + target;
    const std::optional<DnsMessage> m = ParseDnsResponse(response({ptrQuestion(Reverse)}, {shortPtr}), Id);
    ASSERT_TRUE(m.has_value());
    EXPECT_TRUE(m->truncated);
    EXPECT_TRUE(m->records.isEmpty());

    struct Case
    {
        const char *what;
        quint16 type;
        QByteArray data;
    } broken[] = {
        {"A of 3 bytes", DnsTypeA, QByteArray("\x01\x02\x03", 3)},
        {"SRV without target", DnsTypeSrv, u16(0) + u16(0) + u16(631)},
        {"TXT string past its record", DnsTypeTxt, QByteArray("\x09model=", 7)},
    };
    for (const Case &c : broken) {
        const std::optional<DnsMessage> b = ParseDnsResponse(response({}, {record(name("box.local"), c.type, c.data)}),
                                                             Id);
        ASSERT_TRUE(b.has_value()) << c.what;
        EXPECT_TRUE(b->truncated) << c.what;
        EXPECT_TRUE(b->records.isEmpty()) << c.what;
    }
}

TEST(DnsMessage, SrvTxtAndARecordsAreRead)
{
    const QByteArray srv = record(name("Office._ipp._tcp.local"), DnsTypeSrv,
                                  u16(0) + u16(0) + u16(631) + name("printer.local"));
    const QByteArray txt = record(name("printer._device-info._tcp.local"), DnsTypeTxt,
                                  QByteArray("\x05txtvers=1", 10).left(6) + QByteArray("\x0cmodel=Laser1", 13) +
                                      QByteArray(1, '\0'));
    const QByteArray a = record(name("printer.local"), DnsTypeA, u32(Host));
    const QByteArray other = record(name("printer.local"), 28, QByteArray(16, '\x01')); // AAAA: skipped
    // The cache-flush bit of the class is not part of the class.
    QByteArray flushed = a;
    flushed[int(name("printer.local").size()) + 2] = char(0x80);
    const std::optional<DnsMessage> m = ParseDnsResponse(response({}, {srv, txt, other, flushed}), Id);
    ASSERT_TRUE(m.has_value());
    ASSERT_EQ(m->records.size(), 4);
    EXPECT_FALSE(m->truncated);
    EXPECT_EQ(m->records[0].port, 631);
    EXPECT_EQ(m->records[0].target, QByteArray("printer.local"));
    EXPECT_EQ(m->records[1].texts, (QList<QByteArray>{"txtve", "model=Laser1", ""}));
    EXPECT_EQ(m->records[2].type, 28);
    EXPECT_EQ(m->records[3].cls, DnsClassIn);
    EXPECT_EQ(m->records[3].ipv4, Host);
    EXPECT_EQ(MdnsDeviceModel(*m), QStringLiteral("Laser1"));
}

TEST(DnsMessage, AHostNamesOnlyItsOwnAddress)
{
    struct Case
    {
        const char *what;
        QByteArray message;
        const char *expected;
    } cases[] = {
        {"its own", reverseAnswer(name("box.local")), "box.local"},
        {"upper-case owner", response({}, {record(name("7.2.0.192.IN-ADDR.ARPA"), DnsTypePtr, name("box.local"))}),
         "box.local"},
        {"another address", response({}, {record(name("8.2.0.192.in-addr.arpa"), DnsTypePtr, name("evil.local"))}), ""},
        {"not a PTR", response({}, {record(name(Reverse), DnsTypeA, u32(Host))}), ""},
        {"controls dropped", reverseAnswer(name("bo\x07x\x1b.local")), "box.local"},
        {"empty target", reverseAnswer(QByteArray(1, '\0')), ""},
    };
    for (const Case &c : cases) {
        const std::optional<DnsMessage> m = ParseDnsResponse(c.message, Id);
        ASSERT_TRUE(m.has_value()) << c.what;
        EXPECT_EQ(MdnsHostName(*m, Host), QString::fromLatin1(c.expected)) << c.what;
    }
}

TEST(DnsMessage, ServiceTypesComeFromTheEnumerationOnly)
{
    const QByteArray enumeration = name("_services._dns-sd._udp.local");
    const auto service = [&](const QByteArray &target) { return record(enumeration, DnsTypePtr, name(target)); };
    const std::optional<DnsMessage> m = ParseDnsResponse(
        response({ptrQuestion("_services._dns-sd._udp.local")},
                 {service("_ipp._tcp.local"), service("_SSH._TCP.local"), service("_ipp._tcp.local"),
                  service("_sip._udp.local"), service("_ipp._sctp.local"), service("ipp._tcp.local"),
                  service("_ipp._tcp.example"), service("_averyveryverylongname._tcp.local"),
                  service("Office._ipp._tcp.local"),
                  record(name("_other._dns-sd._udp.local"), DnsTypePtr, name("_http._tcp.local"))}),
        Id);
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(MdnsServiceTypes(*m), (QStringList{"_ipp._tcp", "_ssh._tcp", "_sip._udp"}));
}
