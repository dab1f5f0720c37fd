// The echo-reply matcher on crafted packets, as each kind of socket delivers them.
#include "scan/IcmpReply.h"

#include "net/Interfaces.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

using namespace net;
using namespace scan;

namespace {

using Kind = IcmpMatch::Kind;

// Fixed identifier and sequence that the probe signature expects; the cases use Id + 1, Seq + 1,
// Seq - 1 and Seq + 7 to build near-misses that must be rejected.
constexpr quint16 Id = 0x1234;
constexpr quint16 Seq = 0x4242;
// The cookie opens every echo's data and is what the probe signature carries; Padding follows it,
// so the data is 8 + 24 = 32 bytes, and a reply whose data is Padding alone has lost its cookie.
const QByteArray Cookie = QByteArray::fromHex("c0ffee0011223344");
const QByteArray Padding(24, 'p');

// Gives the address in network byte order, as inet_pton stores it, so it can be copied straight
// into header bytes 12 to 19 and compared with match senders; text that does not parse leaves the
// zeroed address.
quint32 Ip(const char *text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

// Us is also the eth0 address in the own-stack test, so an error from Us there counts as this
// computer's own.
const quint32 Us = Ip("192.0.2.100");
const quint32 Target = Ip("192.0.2.7");
const quint32 Router = Ip("192.0.2.1");

// Builds an 8-byte ICMP header before `data`: type, code, checksum bytes left zero, then id and
// sequence big-endian, e.g. id 0x1234 gives b[4] = 0x12 and b[5] = 0x34; the matching cases below
// still expect a match with that zero checksum.
QByteArray Icmp(quint8 type, quint8 code, quint16 id, quint16 sequence, const QByteArray &data)
{
    QByteArray b(8, '\0');
    b[0] = char(type);
    b[1] = char(code);
    b[4] = char(id >> 8);
    b[5] = char(id & 0xFF);
    b[6] = char(sequence >> 8);
    b[7] = char(sequence & 0xFF);
    return b + data;
}

// An IPv4 header (with `optionWords` words of options) in front of the payload.
QByteArray Ipv4(quint32 source, quint32 destination, const QByteArray &payload, quint8 protocol = IPPROTO_ICMP,
                int optionWords = 0, quint8 version = 4)
{
    // The first byte holds the version in its high nibble and the header length in 32-bit words,
    // e.g. two option words give 0x47 and a 28-byte header; total length, id and checksum stay
    // zero, TTL is 64.
    QByteArray b(20 + 4 * optionWords, '\0');
    b[0] = char((version << 4) | (5 + optionWords));
    b[8] = 64;
    b[9] = char(protocol);
    std::memcpy(b.data() + 12, &source, 4);
    std::memcpy(b.data() + 16, &destination, 4);
    return b + payload;
}

// Request and Reply differ only in type, 8 and 0, so a request seen on loopback looks like a reply
// in every other field.
const QByteArray Request = Icmp(8, 0, Id, Seq, Cookie + Padding);
const QByteArray Reply = Icmp(0, 0, Id, Seq, Cookie + Padding);

// What recvmsg(MSG_ERRQUEUE) puts into the control buffer for IP_RECVERR.
QByteArray RecvErr(quint8 origin, quint8 type, quint8 code, std::optional<quint32> offender, int family = AF_INET)
{
    // Lays out the error the way the kernel reports it: the sock_extended_err, then the offender's
    // sockaddr_in right after it when `offender` is given; a family other than AF_INET lets a case
    // check that such an offender is ignored.
    sock_extended_err ee{};
    ee.ee_errno = EHOSTUNREACH;
    ee.ee_origin = origin;
    ee.ee_type = type;
    ee.ee_code = code;
    QByteArray data(reinterpret_cast<const char *>(&ee), sizeof ee);
    if (offender) {
        sockaddr_in sin{};
        sin.sin_family = sa_family_t(family);
        sin.sin_addr.s_addr = *offender;
        data += QByteArray(reinterpret_cast<const char *>(&sin), sizeof sin);
    }
    // The buffer is CMSG_SPACE long, padded for alignment, while cmsg_len is the unpadded
    // CMSG_LEN; the payload goes at offset CMSG_LEN(0), where CMSG_DATA points.
    QByteArray control(CMSG_SPACE(size_t(data.size())), '\0');
    cmsghdr header{};
    header.cmsg_len = CMSG_LEN(size_t(data.size()));
    header.cmsg_level = SOL_IP;
    header.cmsg_type = IP_RECVERR;
    std::memcpy(control.data(), &header, sizeof header);
    std::memcpy(control.data() + CMSG_LEN(0), data.constData(), size_t(data.size()));
    return control;
}

// An IP_TTL message with a zero value, placed before an IP_RECVERR one so a case can check that
// the matcher walks past messages of other types.
QByteArray OtherControlMessage()
{
    QByteArray control(CMSG_SPACE(sizeof(int)), '\0');
    cmsghdr header{};
    header.cmsg_len = CMSG_LEN(sizeof(int));
    header.cmsg_level = SOL_IP;
    header.cmsg_type = IP_TTL;
    std::memcpy(control.data(), &header, sizeof header);
    return control;
}

// Writes `length` over the first eight bytes, where cmsg_len lies, to build control buffers whose
// declared length is zero, past the end, or near the 64-bit maximum.
QByteArray WithCmsgLength(QByteArray control, quint64 length)
{
    std::memcpy(control.data(), &length, sizeof length);
    return control;
}

// With checkId false an identifier that differs from Id still matches, as the "identifier not
// checked" case shows; sequence, cookie and destination are compared either way.
EchoSignature Probe(bool checkId)
{
    EchoSignature p;
    p.destination = Target;
    p.id = Id;
    p.checkId = checkId;
    p.sequence = Seq;
    p.cookie = Cookie;
    return p;
}

// Raw input keeps the IP header and carries no sender; ping input is bare ICMP with the sender the
// socket reports, Target by default; queued input is the quoted request plus its control buffer.
ReceivedIcmp Raw(const QByteArray &bytes)
{
    return ReceivedIcmp{IcmpInput::RawSocket, bytes, {}, 0};
}

ReceivedIcmp Ping(const QByteArray &bytes, quint32 from = Target)
{
    return ReceivedIcmp{IcmpInput::PingSocket, bytes, {}, from};
}

ReceivedIcmp Queued(const QByteArray &quoted, const QByteArray &control)
{
    return ReceivedIcmp{IcmpInput::ErrorQueue, quoted, control, 0};
}

// The views in ReceivedIcmp need their bytes alive: each case keeps its own.
struct Case
{
    const char *name;
    IcmpInput input;
    QByteArray data;
    QByteArray control;
    bool checkId;
    Kind kind;
    // Sender, type and code are compared only when the kind is not NotOurs, so rows that expect
    // NotOurs leave these defaults.
    quint32 sender = 0;
    int type = -1;
    int code = -1;
};

TEST(IcmpReplyTest, RecognisesOnlyAnswersToTheProbe)
{
    // A router's time-exceeded to Us that quotes our whole request to Target, inside the request's
    // own IP header.
    const QByteArray routerSays = Ipv4(Router, Us, Icmp(11, 0, 0, 0, Ipv4(Us, Target, Request)));
    const auto raw = IcmpInput::RawSocket;
    const auto ping = IcmpInput::PingSocket;
    const auto queue = IcmpInput::ErrorQueue;
    // Rows whose queued error has no IPv4 offender expect Target as sender, falling back to the
    // probed address; header byte 0x44 claims 16 bytes, below the 20 minimum, and 0x4F claims 60
    // bytes of a 24-byte packet.
    const Case cases[] = {
        {"raw echo reply", raw, Ipv4(Target, Us, Reply), {}, true, Kind::EchoReply, Target, 0, 0},
        {"raw reply with IP options", raw, Ipv4(Target, Us, Reply, IPPROTO_ICMP, 2), {}, true, Kind::EchoReply, Target, 0, 0},
        {"raw reply, another sequence", raw, Ipv4(Target, Us, Icmp(0, 0, Id, Seq + 1, Cookie)), {}, true, Kind::NotOurs},
        {"raw reply, another identifier", raw, Ipv4(Target, Us, Icmp(0, 0, Id + 1, Seq, Cookie)), {}, true, Kind::NotOurs},
        {"raw reply, identifier not checked", raw, Ipv4(Target, Us, Icmp(0, 0, Id + 1, Seq, Cookie)), {}, false,
         Kind::EchoReply, Target, 0, 0},
        {"raw reply, another cookie", raw, Ipv4(Target, Us, Icmp(0, 0, Id, Seq, QByteArray(8, 'x'))), {}, true, Kind::NotOurs},
        {"raw reply, no data", raw, Ipv4(Target, Us, Icmp(0, 0, Id, Seq, {})), {}, true, Kind::NotOurs},
        {"raw request (our own, seen on loopback)", raw, Ipv4(Us, Target, Request), {}, true, Kind::NotOurs},
        {"raw time exceeded from the router", raw, routerSays, {}, true, Kind::Error, Router, 11, 0},
        {"raw unreachable quoting 8 bytes", raw, Ipv4(Router, Us, Icmp(3, 1, 0, 0, Ipv4(Us, Target, Request.left(8)))), {},
         true, Kind::Error, Router, 3, 1},
        {"raw error about another destination", raw,
         Ipv4(Router, Us, Icmp(3, 1, 0, 0, Ipv4(Us, Router, Request))), {}, true, Kind::NotOurs},
        {"raw error quoting another sequence", raw,
         Ipv4(Router, Us, Icmp(11, 0, 0, 0, Ipv4(Us, Target, Icmp(8, 0, Id, Seq - 1, Cookie)))), {}, true, Kind::NotOurs},
        {"raw error quoting a reply", raw, Ipv4(Router, Us, Icmp(11, 0, 0, 0, Ipv4(Us, Target, Reply))), {}, true,
         Kind::NotOurs},
        {"raw error quoting a UDP datagram", raw,
         Ipv4(Router, Us, Icmp(3, 3, 0, 0, Ipv4(Us, Target, Request, IPPROTO_UDP))), {}, true, Kind::NotOurs},
        {"raw redirect", raw, Ipv4(Router, Us, Icmp(5, 1, 0, 0, Ipv4(Us, Target, Request))), {}, true, Kind::NotOurs},
        {"raw IPv6 version", raw, Ipv4(Target, Us, Reply, IPPROTO_ICMP, 0, 6), {}, true, Kind::NotOurs},
        {"raw UDP", raw, Ipv4(Target, Us, Reply, IPPROTO_UDP), {}, true, Kind::NotOurs},
        {"raw header length below 20", raw,
         [] { QByteArray b = Ipv4(Target, Us, Reply); b[0] = char(0x44); return b; }(), {}, true, Kind::NotOurs},
        {"raw header length past the end", raw,
         [] { QByteArray b = Ipv4(Target, Us, Reply).left(24); b[0] = char(0x4F); return b; }(), {}, true, Kind::NotOurs},
        {"ping echo reply", ping, Reply, {}, false, Kind::EchoReply, Target, 0, 0},
        {"ping reply, another cookie", ping, Icmp(0, 0, Id, Seq, Padding), {}, false, Kind::NotOurs},
        {"ping reply, another sequence", ping, Icmp(0, 0, Id, Seq + 7, Cookie), {}, false, Kind::NotOurs},
        {"ping: a request", ping, Request, {}, false, Kind::NotOurs},
        {"queued time exceeded", queue, Request, RecvErr(SO_EE_ORIGIN_ICMP, 11, 0, Router), false, Kind::Error, Router, 11, 0},
        {"queued error quoting 8 bytes", queue, Request.left(8), RecvErr(SO_EE_ORIGIN_ICMP, 3, 1, Router), false,
         Kind::Error, Router, 3, 1},
        {"queued error without offender", queue, Request, RecvErr(SO_EE_ORIGIN_ICMP, 3, 1, std::nullopt), false,
         Kind::Error, Target, 3, 1},
        {"queued error, offender not IPv4", queue, Request, RecvErr(SO_EE_ORIGIN_ICMP, 3, 1, Router, AF_UNSPEC), false,
         Kind::Error, Target, 3, 1},
        {"queued error after another message", queue, Request,
         OtherControlMessage() + RecvErr(SO_EE_ORIGIN_ICMP, 3, 0, Router), false, Kind::Error, Router, 3, 0},
        {"queued local error", queue, Request, RecvErr(SO_EE_ORIGIN_LOCAL, 0, 0, std::nullopt), false, Kind::NotOurs},
        {"queued error about another request", queue, Icmp(8, 0, Id, Seq + 1, Cookie),
         RecvErr(SO_EE_ORIGIN_ICMP, 11, 0, Router), false, Kind::NotOurs},
        {"queued error, no control message", queue, Request, {}, false, Kind::NotOurs},
        {"queued error, message length 0", queue, Request,
         WithCmsgLength(RecvErr(SO_EE_ORIGIN_ICMP, 11, 0, Router), 0), false, Kind::NotOurs},
        {"queued error, message length past the end", queue, Request,
         WithCmsgLength(RecvErr(SO_EE_ORIGIN_ICMP, 11, 0, Router), 4096), false, Kind::NotOurs},
        {"queued error, message length too large for any buffer", queue, Request,
         WithCmsgLength(RecvErr(SO_EE_ORIGIN_ICMP, 11, 0, Router), ~0ull), false, Kind::NotOurs},
    };
    for (const Case &c : cases) {
        // Only ping input supplies a sender address here; raw and queued inputs must take the
        // sender from the packet or the control message.
        const ReceivedIcmp received{c.input, c.data, c.control, c.input == ping ? Target : 0};
        const IcmpMatch m = MatchIcmpReply(received, Probe(c.checkId));
        EXPECT_EQ(m.kind, c.kind) << c.name;
        // Sender, type and code mean nothing on a NotOurs result, so they are checked only on a
        // match.
        if (c.kind != Kind::NotOurs) {
            EXPECT_EQ(m.sender, c.sender) << c.name;
            EXPECT_EQ(m.type, c.type) << c.name;
            EXPECT_EQ(m.code, c.code) << c.name;
        }
    }
}

// Every cut of a good answer is either still whole enough to hold what the match needs, or
// not ours; nothing is read past the cut (the sanitizer builds would see it).
TEST(IcmpReplyTest, TruncatedAnswersAreNotOurs)
{
    const QByteArray rawReply = Ipv4(Target, Us, Reply);
    const QByteArray rawError = Ipv4(Router, Us, Icmp(11, 0, 0, 0, Ipv4(Us, Target, Request)));
    const QByteArray control = RecvErr(SO_EE_ORIGIN_ICMP, 11, 0, Router);
    const struct
    {
        const char *name;
        QByteArray whole;
        // Worked lengths: raw reply 20 + 8 + 8 = 36; raw error 20 + 8 + 20 + 8 = 56; ping reply 8
        // + 8 = 16; queued quote 8, the request's ICMP header alone.
        qsizetype needed; // the shortest cut that still matches
        // Raw is passed as it stands; Ping and Queued are wrapped so the cut bytes fill the right
        // argument.
        std::function<ReceivedIcmp(const QByteArray &)> make;
        Kind kind;
    } cases[] = {
        {"raw reply", rawReply, 20 + 8 + Cookie.size(), Raw, Kind::EchoReply},
        // The quote must hold the request's IP header and 8 ICMP bytes; the cookie is optional.
        {"raw error", rawError, 20 + 8 + 20 + 8, Raw, Kind::Error},
        {"ping reply", Reply, 8 + Cookie.size(), [](const QByteArray &b) { return Ping(b); }, Kind::EchoReply},
        {"queued quote", Request, 8, [&](const QByteArray &b) { return Queued(b, control); }, Kind::Error},
        // The control message's own length must fit in what arrived.
        {"queued control", control, qsizetype(CMSG_LEN(sizeof(sock_extended_err) + sizeof(sockaddr_in))),
         [](const QByteArray &b) { return Queued(Request, b); }, Kind::Error},
    };
    for (const auto &c : cases) {
        // Every length from 0 up to the whole packet, both ends included, so the one-byte-short
        // cut is tried as well.
        for (qsizetype length = 0; length <= c.whole.size(); ++length) {
            // A copy of exactly `length` bytes, so that a read past it leaves the allocation.
            const QByteArray cut(c.whole.constData(), length);
            // Probe(true) serves every case, since Request and Reply carry Id and so pass the
            // identifier check too.
            const IcmpMatch m = MatchIcmpReply(c.make(cut), Probe(true));
            // E.g. for the raw reply, cuts of 0 to 35 bytes must give NotOurs and 36 up to the
            // full length EchoReply.
            EXPECT_EQ(m.kind, length >= c.needed ? c.kind : Kind::NotOurs) << c.name << " cut at " << length;
        }
    }
}

TEST(IcmpReplyTest, OwnStackErrorsComeFromOurOwnAddressesAboutAnother)
{
    InterfaceList own;
    own.addresses = {{QStringLiteral("lo"), QStringLiteral("127.0.0.1"), true},
                     {QStringLiteral("eth0"), QStringLiteral("192.0.2.100"), false}};
    // From the rows, an error counts as the own stack's only when its sender is a listed address
    // and differs from the destination; the router's, the destination's own, and an error from Us
    // about Us all stay false.
    const struct
    {
        const char *name;
        IcmpMatch match;
        quint32 destination;
        bool own;
    } cases[] = {
        {"our address says the neighbour is unreachable", {Kind::Error, Us, 3, 1}, Target, true},
        {"loopback says so", {Kind::Error, Ip("127.0.0.1"), 3, 1}, Target, true},
        {"the router says so", {Kind::Error, Router, 3, 1}, Target, false},
        {"the router's time exceeded", {Kind::Error, Router, 11, 0}, Target, false},
        {"the destination itself", {Kind::Error, Target, 3, 3}, Target, false},
        {"we probed ourselves", {Kind::Error, Us, 3, 3}, Us, false},
        {"an echo reply", {Kind::EchoReply, Us, 0, 0}, Target, false},
        {"not ours at all", {Kind::NotOurs, Us, 3, 1}, Target, false},
    };
    // Echo replies and NotOurs matches are never own-stack errors, whatever their sender field
    // holds.
    for (const auto &c : cases)
        EXPECT_EQ(IsOwnStackError(c.match, c.destination, own), c.own) << c.name;
    // With an empty list no sender can be ours, so even an error from Us about Target is not
    // counted as the own stack's.
    EXPECT_FALSE(IsOwnStackError({Kind::Error, Us, 3, 1}, Target, InterfaceList())) << "no interfaces listed";
}

} // namespace
