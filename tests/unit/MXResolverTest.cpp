/*
 * Tests the MX lookup path: a TStrList of host names, reading the first IPv4 nameserver from
 * resolv.conf text, choosing a fallback server, and TMXResolver talking through an injected
 * exchange. Each resolver test builds an MxResolverConfig whose systemServer gives the server
 * address and whose exchange sends the encoded query and returns the raw reply; a Responder on
 * loopback plays the server and records what it received. The resolver is expected to accept only
 * replies whose identifier and question match its query, to join datagrams up to MxAnswerLimit,
 * and to list exchanges in answer order. The last test runs MxLookup and reads its finished
 * signal.
 */
#include "sharing/MXResolver.h"

#include "DnsTestServer.h"
#include "QtTestApp.h"
#include "common/QrvnError.h"
#include "sharing/MxMessage.h"

#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sharing;

using namespace dnstest;

namespace {

const QString kLoopback = QStringLiteral("127.0.0.1");

// An answer to `query` (its identifier and question copied) listing these exchanges.
QByteArray answerTo(const QByteArray &query, const QList<QByteArray> &exchanges)
{
    // The question section follows the 12-byte DNS header; copying it unchanged makes the answer's
    // question match the query's.
    const QByteArray q = query.mid(12);
    // Header: the query's two identifier bytes, two fixed flag bytes, then counts of one question,
    // one answer per exchange, and no authority or additional records.
    QByteArray out = query.left(2) + char(0x81) + char(0x80) + u16(1) + u16(quint16(exchanges.size())) + u16(0) +
                     u16(0) + q;
    // Preferences rise 10, 20, 30 in list order, so for {"mx-b", "mx-a"} mx-b gets 10 and mx-a 20.
    quint16 preference = 10;
    for (const QByteArray &e : exchanges) {
        out += mx(preference, name(e));
        preference += 10;
    }
    return out;
}

MxResolverConfig loopbackConfig(quint16 port, int waitMs)
{
    MxResolverConfig config;
    config.systemServer = [] { return kLoopback; };
    config.exchange = [port, waitMs](const QString &server, const QByteArray &query) {
        return UdpDnsExchange(server, port, query, waitMs);
    };
    return config;
}

} // namespace

// A new list reports zero items yet answers Get(0) with an empty string; index 1 throws until a
// second Add fills it, and -1 throws too.
TEST(StrList, StartsWithOneEmptySlotAndGrowsFromTheSecondAdd)
{
    TStrList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Get(0), QString());
    EXPECT_THROW(list.Get(1), QrvnError);

    list.Add(QStringLiteral("mx1"));
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Get(0), QStringLiteral("mx1"));
    try {
        list.Get(1);
        ADD_FAILURE() << "no error for index 1";
    } catch (const QrvnError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("List index out of bounds (1)"));
    }
    list.Add(QStringLiteral("mx2"));
    EXPECT_EQ(list.Get(1), QStringLiteral("mx2"));
    EXPECT_EQ(list.toStringList(), QStringList({QStringLiteral("mx1"), QStringLiteral("mx2")}));
    EXPECT_THROW(list.Get(-1), QrvnError);
}

// Comment lines and a misspelled keyword are ignored; leading tabs, extra spaces, trailing
// comments and CR are tolerated; an IPv6 address is skipped for the next line; no usable line
// gives an empty string.
TEST(MXResolver, NameServerIsTheFirstIpv4NameserverOfResolvConf)
{
    struct Case
    {
        const char *text;
        const char *server;
    };
    const Case cases[] = {
        {"nameserver 192.0.2.53\nnameserver 198.51.100.53\n", "192.0.2.53"},
        {"# generated\nsearch lan\n\tnameserver   203.0.113.7  # home router\r\n", "203.0.113.7"},
        {"nameserver 2001:db8::1\nnameserver 127.0.0.53\n", "127.0.0.53"},
        {"; nameserver 192.0.2.1\nnameservers 192.0.2.2\n", ""},
        {"nameserver\nnameserver not-an-address\n", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FirstNameServer(QByteArray(c.text)), QString::fromLatin1(c.server)) << c.text;
}

TEST(MXResolver, FallbackServersServeOnlyWhenTheSystemNamesNone)
{
    // A named system server wins whatever the fallback index.
    EXPECT_EQ(ChooseDnsServer(QStringLiteral("192.0.2.53"), 2), QStringLiteral("192.0.2.53"));
    QStringList chosen;
    // With no system server each index selects a different fallback; four is the expected size of
    // the fallback list.
    for (int i = 0; i < int(FallbackDnsServers.size()); ++i)
        chosen << ChooseDnsServer(QString(), i);
    EXPECT_EQ(chosen.size(), 4);
    EXPECT_EQ(chosen.removeDuplicates(), 0);

    // The whole resolver, with an exchange that only records where the query would go.
    QStringList askedServers;
    MxResolverConfig config;
    config.systemServer = [] { return QString(); };
    config.exchange = [&askedServers](const QString &server, const QByteArray &) {
        askedServers << server;
        return QByteArray();
    };
    // Each of the 20 resolvers asks exactly once; the empty reply leaves no hosts, but Get(0)
    // still answers an empty string.
    for (int i = 0; i < 20; ++i) {
        const TMXResolver resolver(QStringLiteral("example.org"), config);
        EXPECT_EQ(resolver.Count(), 0);
        EXPECT_EQ(resolver.Get(0), QString());
    }
    ASSERT_EQ(askedServers.size(), 20);
    for (const QString &s : askedServers)
        EXPECT_TRUE(chosen.contains(s)) << qPrintable(s);
}

TEST(MXResolver, ResolverWithoutConfigurationAsksNobody)
{
    // A default config has neither a system server nor an exchange, so no server is recorded and
    // no hosts result.
    const TMXResolver resolver(QStringLiteral("example.org"), MxResolverConfig());
    EXPECT_EQ(resolver.Count(), 0);
    EXPECT_TRUE(resolver.server().isEmpty());
}

TEST(MXResolver, RealExchangeWithALoopbackServer)
{
    Responder dns([](const QByteArray &query) {
        return QList<QByteArray>{answerTo(query, {"mx-b.example.org", "mx-a.example.org"})};
    });
    // The system's wait: the answer, then one further 3000 ms wait that ends the loop.
    MxResolverConfig config = loopbackConfig(dns.port(), 3000);
    const TMXResolver resolver(QStringLiteral("example.org"), config);
    EXPECT_EQ(resolver.server(), kLoopback);
    // Hosts come back in the order the answer lists them: mx-b (preference 10) before mx-a (20).
    ASSERT_EQ(resolver.Count(), 2);
    EXPECT_EQ(resolver.Get(0), QStringLiteral("mx-b.example.org"));
    EXPECT_EQ(resolver.Get(1), QStringLiteral("mx-a.example.org"));
    ASSERT_EQ(dns.queries().size(), 1);
    // The query as encoded, under an identifier of its own.
    EXPECT_EQ(dns.queries().at(0).mid(2), EncodeMxQuery(QStringLiteral("example.org"), 0).mid(2));
}

TEST(MXResolver, AForgedAnswerFindsNoHost)
{
    // The server's socket answers, so the datagrams reach the resolver: only what they say
    // decides. Each case answers four queries; the identifiers must differ between them.
    struct Case
    {
        const char *what;
        std::function<QByteArray(const QByteArray &query)> reply;
        QStringList hosts;
    };
    // Overwrites the answer's first two bytes, its identifier, leaving the rest as built from the
    // query.
    const auto withId = [](QByteArray answer, quint16 id) {
        answer.replace(0, 2, u16(id));
        return answer;
    };
    const QList<Case> cases = {
        {"the real answer",
         [](const QByteArray &q) { return answerTo(q, {"mx.example.org"}); },
         {QStringLiteral("mx.example.org")}},
        // The identifier a fixed-identifier resolver used, whatever the query carried.
        {"the old fixed identifier",
         [withId](const QByteArray &q) {
             // The query's identifier, read high byte first from its first two bytes.
             const quint16 asked = quint16(quint8(q[0]) << 8 | quint8(q[1]));
             // Picks whichever of the two fixed values differs from the asked identifier, so the
             // reply never matches the query.
             return withId(answerTo(q, {"forged.example.net"}), asked == 0x11DF ? 0x11DE : 0x11DF);
         },
         {}},
        {"another identifier",
         [withId](const QByteArray &q) {
             const quint16 asked = quint16(quint8(q[0]) << 8 | quint8(q[1]));
             // XOR with 0x0100 flips one bit of the high byte, so the identifier always differs
             // from the query's.
             return withId(answerTo(q, {"forged.example.net"}), quint16(asked ^ 0x0100));
         },
         {}},
        {"the right identifier, another question",
         [](const QByteArray &q) {
             QByteArray other = q;
             // Swaps the question name at offset 12 for one of equal encoded length, so only the
             // question differs while the identifier still matches.
             other.replace(12, int(name("example.org").size()), name("example.net"));
             return answerTo(other, {"forged.example.net"});
         },
         {}},
    };
    for (const Case &c : cases) {
        Responder dns([reply = c.reply](const QByteArray &query) { return QList<QByteArray>{reply(query)}; }, 4);
        QSet<QByteArray> ids;
        for (int i = 0; i < 4; ++i) {
            // A fresh resolver each round sends a separate query to the same server, giving four
            // identifiers to compare.
            const TMXResolver resolver(QStringLiteral("example.org"), loopbackConfig(dns.port(), 300));
            EXPECT_EQ(resolver.Hosts().toStringList(), c.hosts) << c.what;
        }
        for (const QByteArray &query : dns.queries())
            ids.insert(query.left(2));
        EXPECT_EQ(dns.queries().size(), 4) << c.what;
        // Three distinct values among four queries tolerate one repeat while still ruling out an
        // identifier that never changes.
        EXPECT_GE(ids.size(), 3) << c.what << ": one identifier for every query";
    }
}

TEST(MXResolver, DatagramsAreJoinedAndAnOversizeAnswerIsDiscarded)
{
    struct Case
    {
        const char *what;
        std::function<QList<QByteArray>(const QByteArray &)> reply;
        QStringList hosts;
    };
    const QList<Case> cases = {
        {"answer in two datagrams",
         [](const QByteArray &q) {
             // The split after 20 bytes falls inside the question section, so neither datagram
             // parses alone and only joining them gives the answer.
             const QByteArray a = answerTo(q, {"mx.example.org"});
             return QList<QByteArray>{a.left(20), a.mid(20)};
         },
         {QStringLiteral("mx.example.org")}},
        {"2049 bytes",
         [](const QByteArray &q) {
             const QByteArray a = answerTo(q, {"mx.example.org"});
             // Zero padding brings the joined total to exactly MxAnswerLimit bytes, which is still
             // accepted, and the trailing zeros do not spoil the parsed hosts.
             return QList<QByteArray>{a, QByteArray(MxAnswerLimit - a.size(), '\0')};
         },
         {QStringLiteral("mx.example.org")}},
        {"2050 bytes",
         [](const QByteArray &q) {
             const QByteArray a = answerTo(q, {"mx.example.org"});
             // One byte over MxAnswerLimit discards the whole answer, even though its first
             // datagram alone is valid.
             return QList<QByteArray>{a, QByteArray(MxAnswerLimit + 1 - a.size(), '\0')};
         },
         {}},
        {"no answer", [](const QByteArray &) { return QList<QByteArray>{}; }, {}},
    };
    for (const Case &c : cases) {
        Responder dns(c.reply);
        const TMXResolver resolver(QStringLiteral("example.org"), loopbackConfig(dns.port(), 1000));
        EXPECT_EQ(resolver.Hosts().toStringList(), c.hosts) << c.what;
    }
}

TEST(MXResolver, OnlyTheServersOwnDatagramsCount)
{
    // Before the server answers, another socket of this host sends the resolver an answer of
    // its own. The resolver's socket is connected to the server, so the stranger's datagram
    // never reaches it.
    Responder dns(Responder::ReplyFrom([](const QByteArray &query, quint16 resolverPort) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(resolverPort);
        const QByteArray forged = answerTo(query, {"forged.example.org"});
        ::sendto(fd, forged.constData(), size_t(forged.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
        ::close(fd);
        // The real answer goes out only after the forged one was sent, so a socket accepting any
        // sender would read the forgery first.
        return QList<QByteArray>{answerTo(query, {"mx.example.org"})};
    }));
    const TMXResolver resolver(QStringLiteral("example.org"), loopbackConfig(dns.port(), 1000));
    EXPECT_EQ(resolver.Hosts().toStringList(), QStringList({QStringLiteral("mx.example.org")}));
}

TEST(MXResolver, LookupReportsOnTheOwnersThread)
{
    // QSignalSpy::wait needs a Qt application to run the event loop in which the signal is
    // delivered.
    EnsureQtApp();
    Responder dns([](const QByteArray &query) { return QList<QByteArray>{answerTo(query, {"mx1.example.org"})}; });
    MxLookup lookup(loopbackConfig(dns.port(), 500));
    QSignalSpy finished(&lookup, &MxLookup::finished);
    lookup.start({QStringLiteral("example.org")});
    ASSERT_TRUE(finished.wait(15000));
    // The first emission's first argument is the MxResult, carried in a QVariant.
    const auto result = finished.at(0).at(0).value<MxResult>();
    EXPECT_EQ(result.domain, QStringLiteral("example.org"));
    EXPECT_EQ(result.server, kLoopback);
    EXPECT_EQ(result.hosts, QStringList({QStringLiteral("mx1.example.org")}));
}
