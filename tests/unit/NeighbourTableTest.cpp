/*
 * Tests the neighbour-table parser against netlink byte streams built here the way the kernel
 * packs them: RTM_NEWNEIGH messages with an aligned ndmsg and attributes, NLMSG_DONE and
 * NLMSG_ERROR records. ParseNeighbourMessages keeps entries by family, MAC and sequence and
 * converts cache ages with a given clock rate. It stops with an error text on any malformed
 * length. A last test dumps the real system table.
 */
#include "net/NeighbourTable.h"

#include "net/HardwareAddress.h"

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

#include "QtPrinters.h"

using namespace net;

namespace {

// Sequence number of the request being answered; messages carrying another one are left out by the
// parser.
constexpr quint32 Seq = 4242;

// Builds netlink messages the way the kernel lays them out.
class Messages
{
public:
    // Appends one neighbour message: the ndmsg padded to alignment, then each non-empty attribute
    // in the order destination, link-layer address, cache info. An empty vector omits that
    // attribute, which is how the tests build entries lacking it.
    Messages &neighbour(int family, quint16 state, const std::vector<unsigned char> &dst,
                        const std::vector<unsigned char> &lladdr, quint32 seq = Seq,
                        const std::vector<unsigned char> &cacheInfo = {})
    {
        QByteArray body(NLMSG_ALIGN(sizeof(ndmsg)), '\0');
        ndmsg nd{};
        nd.ndm_family = static_cast<unsigned char>(family);
        // Fixed interface index, checked back as interfaceIndex 2.
        nd.ndm_ifindex = 2;
        nd.ndm_state = state;
        std::memcpy(body.data(), &nd, sizeof nd);
        if (!dst.empty())
            attribute(body, NDA_DST, dst);
        if (!lladdr.empty())
            attribute(body, NDA_LLADDR, lladdr);
        if (!cacheInfo.empty())
            attribute(body, NDA_CACHEINFO, cacheInfo);
        return message(RTM_NEWNEIGH, body, seq);
    }
    // A four-byte zero body for the closing DONE.
    Messages &done(quint32 seq = Seq) { return message(NLMSG_DONE, QByteArray(4, '\0'), seq); }
    Messages &error(int code)
    {
        nlmsgerr e{};
        e.error = code;
        // Error messages always carry Seq, the sequence the tests parse for.
        return message(NLMSG_ERROR, QByteArray(reinterpret_cast<const char *>(&e), sizeof e), Seq);
    }
    QByteArray bytes;

private:
    static void attribute(QByteArray &body, quint16 type, const std::vector<unsigned char> &payload)
    {
        rtattr a{};
        // rta_len counts header plus payload, and RTA_SPACE pads that to four-byte alignment. A
        // 6-byte MAC gives length 10 inside 12 bytes of space.
        a.rta_len = static_cast<unsigned short>(RTA_LENGTH(payload.size()));
        a.rta_type = type;
        QByteArray raw(RTA_SPACE(payload.size()), '\0');
        std::memcpy(raw.data(), &a, sizeof a);
        std::memcpy(raw.data() + RTA_LENGTH(0), payload.data(), payload.size());
        body += raw;
    }
    Messages &message(quint16 type, const QByteArray &body, quint32 seq)
    {
        nlmsghdr h{};
        // nlmsg_len leaves out the trailing padding that NLMSG_SPACE includes, so each following
        // message starts aligned.
        h.nlmsg_len = NLMSG_LENGTH(body.size());
        h.nlmsg_type = type;
        // NLM_F_MULTI marks every message as part of a multipart dump.
        h.nlmsg_flags = NLM_F_MULTI;
        h.nlmsg_seq = seq;
        QByteArray raw(NLMSG_SPACE(body.size()), '\0');
        std::memcpy(raw.data(), &h, sizeof h);
        std::memcpy(raw.data() + NLMSG_HDRLEN, body.constData(), size_t(body.size()));
        bytes += raw;
        return *this;
    }
};

const std::vector<unsigned char> Mac1 = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e};
const std::vector<unsigned char> Mac2 = {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01};
// An all-zero hardware address, printed as NoMacText and not counted as usable.
const std::vector<unsigned char> Zero = {0, 0, 0, 0, 0, 0};

TEST(NeighbourTableTest, MacTextIsUpperCaseHexJoinedByDashes)
{
    // Each byte becomes two upper-case hex digits, and the pairs are joined by dashes.
    EXPECT_EQ(MacText(Mac1.data(), 6), QStringLiteral("00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(MacText(Zero.data(), 6), QString::fromLatin1(NoMacText));
}

TEST(NeighbourTableTest, KeepsOnlyIPv4EntriesWithAUsableMac)
{
    Messages m;
    m.neighbour(AF_INET, NUD_REACHABLE, {192, 0, 2, 1}, Mac1)
        .neighbour(AF_INET, NUD_STALE, {192, 0, 2, 2}, Mac2)
        .neighbour(AF_INET, NUD_FAILED, {192, 0, 2, 3}, Zero)
        .neighbour(AF_INET, NUD_INCOMPLETE, {192, 0, 2, 4}, {})
        .neighbour(AF_INET, NUD_PERMANENT, {192, 0, 2, 5}, {})       // no link-layer address
        .neighbour(AF_INET, NUD_DELAY, {192, 0, 2, 6}, {1, 2, 3, 4}) // not a MAC
        .neighbour(AF_INET6, NUD_REACHABLE, std::vector<unsigned char>(16, 0xfe), Mac1)
        .neighbour(AF_INET, NUD_PROBE, {192, 0, 2, 7}, Mac1, Seq + 1) // another request's answer
        .neighbour(AF_INET, NUD_PERMANENT | NUD_NOARP, {192, 0, 2, 8}, Mac2)
        .done();
    // Of nine entries three survive: the reachable and stale ones with a MAC, and the permanent
    // NOARP one. Dropped are the failed one with a zero MAC, both entries without a MAC, the
    // four-byte address, the IPv6 entry and the one with another sequence.
    const NeighbourParse p = ParseNeighbourMessages(m.bytes, Seq);
    EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
    EXPECT_TRUE(p.done);
    ASSERT_EQ(p.entries.size(), 3);
    // Entries keep the order of their messages.
    EXPECT_EQ(p.entries[0].address, QStringLiteral("192.0.2.1"));
    EXPECT_EQ(p.entries[0].mac, QStringLiteral("00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(p.entries[0].interfaceIndex, 2);
    EXPECT_EQ(p.entries[0].state, NUD_REACHABLE);
    EXPECT_EQ(p.entries[1].address, QStringLiteral("192.0.2.2"));
    EXPECT_EQ(p.entries[1].mac, QStringLiteral("DE-AD-BE-EF-00-01"));
    EXPECT_EQ(p.entries[2].address, QStringLiteral("192.0.2.8"));
}

// struct nda_cacheinfo as the kernel fills it: the ages of the last use, confirmation and update
// (now minus each, in clock ticks) and the reference count.
std::vector<unsigned char> CacheInfo(quint32 used, quint32 confirmed, quint32 updated)
{
    nda_cacheinfo ci{};
    ci.ndm_used = used;
    ci.ndm_confirmed = confirmed;
    ci.ndm_updated = updated;
    ci.ndm_refcnt = 1;
    // The raw bytes of the struct in host order, as the kernel writes them.
    const auto *p = reinterpret_cast<const unsigned char *>(&ci);
    return std::vector<unsigned char>(p, p + sizeof ci);
}

TEST(NeighbourTableTest, CacheInformationTellsHowLongAgoTheNeighbourConfirmed)
{
    Messages m;
    // The third entry's four-byte cache payload is shorter than the struct, so it yields no age,
    // like the entry with none at all.
    m.neighbour(AF_INET, NUD_DELAY, {192, 0, 2, 1}, Mac1, Seq, CacheInfo(2, 2900, 0))
        .neighbour(AF_INET, NUD_REACHABLE, {192, 0, 2, 2}, Mac2)                      // none given
        .neighbour(AF_INET, NUD_STALE, {192, 0, 2, 3}, Mac1, Seq, {0xb8, 0x0b, 0, 0}) // too short
        .neighbour(AF_INET, NUD_STALE, {192, 0, 2, 4}, Mac1, Seq, CacheInfo(0, 0xffffffffu, 0))
        .done();
    // The confirmation age in ticks times 1000 over ticksPerSecond. At 100 per second, 2900 ticks
    // give 29000 ms, and at 250 they give 11600 ms. 0xffffffff ticks give 42949672950 and
    // 17179869180 ms, so the result is not held in 32 bits. Missing or short cache info gives -1.
    const struct
    {
        long ticksPerSecond;
        QList<qint64> ages;
    } cases[] = {
        {100, {29000, -1, -1, 42949672950}},
        {250, {11600, -1, -1, 17179869180}},
        {0, {-1, -1, -1, -1}}, // no clock to convert with: unknown
    };
    for (const auto &c : cases) {
        // The same bytes are parsed once for each clock rate.
        const NeighbourParse p = ParseNeighbourMessages(m.bytes, Seq, c.ticksPerSecond);
        EXPECT_TRUE(p.error.isEmpty()) << p.error.toStdString();
        QList<qint64> ages;
        for (const NeighbourEntry &e : p.entries)
            ages.append(e.confirmedAgeMs);
        EXPECT_EQ(ages, c.ages) << c.ticksPerSecond;
    }
}

TEST(NeighbourTableTest, MalformedBytesStopWithAnError)
{
    // One valid message without a DONE; each case below corrupts a copy of it.
    const QByteArray good = Messages().neighbour(AF_INET, NUD_REACHABLE, {192, 0, 2, 1}, Mac1).bytes;
    // Overwrites nlmsg_len, the first header field, in host order.
    const auto withLength = [&](quint32 length) {
        QByteArray b = good;
        std::memcpy(b.data(), &length, sizeof length);
        return b;
    };
    const auto withAttributeLength = [&](quint16 length) {
        QByteArray b = good;
        // Offset of the first attribute's rta_len: past the netlink header and the aligned ndmsg.
        const int at = NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(ndmsg));
        std::memcpy(b.data() + at, &length, sizeof length);
        return b;
    };
    // An error message whose own length leaves room for only half of the error code.
    const auto shortError = [] {
        // Keeps the 16-byte header plus two bytes, aligned to 20, and sets nlmsg_len to 18, so the
        // message is whole but its error code is not.
        QByteArray b = Messages().error(-EPERM).bytes.left(NLMSG_ALIGN(NLMSG_HDRLEN + 2));
        const quint32 length = NLMSG_HDRLEN + 2;
        std::memcpy(b.data(), &length, sizeof length);
        return b;
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *error;
    };
    // Each input must give an error starting with the listed text, no entries and done false. A
    // length of 8 is under the 16-byte header. NLMSG_HDRLEN plus 4 is 8 bytes short of header plus
    // ndmsg.
    const Case cases[] = {
        {"short header", good.left(10), "Truncated netlink message"},
        {"length past the end", withLength(quint32(good.size()) + 4), "Truncated netlink message"},
        {"length below a header", withLength(8), "Truncated netlink message"},
        {"no room for ndmsg", withLength(NLMSG_HDRLEN + 4), "Truncated neighbour message"},
        {"attribute shorter than its header", withAttributeLength(2), "Malformed neighbour attribute"},
        {"attribute past the message", withAttributeLength(200), "Malformed neighbour attribute"},
        {"kernel error", Messages().error(-EPERM).bytes, "The kernel refused the neighbour table"},
        {"error without its code", shortError(), "Truncated netlink error"},
    };
    for (const Case &c : cases) {
        const NeighbourParse p = ParseNeighbourMessages(c.bytes, Seq);
        EXPECT_TRUE(p.error.startsWith(QString::fromLatin1(c.error))) << c.name << ": " << p.error.toStdString();
        EXPECT_TRUE(p.entries.isEmpty()) << c.name;
        EXPECT_FALSE(p.done) << c.name;
    }
    // The kernel sends a negative errno; a field it never sends must not be negated blindly.
    const struct
    {
        int code;
        QString text;
    } errors[] = {
        {-EPERM, qt_error_string(EPERM)},
        {INT_MIN, QStringLiteral("error code -2147483648")},
        {INT_MAX, QStringLiteral("error code 2147483647")},
    };
    for (const auto &e : errors) {
        const NeighbourParse p = ParseNeighbourMessages(Messages().error(e.code).bytes, Seq);
        EXPECT_EQ(p.error, QStringLiteral("The kernel refused the neighbour table: ") + e.text) << e.code;
    }

    // An acknowledgement (error 0) is no error.
    const NeighbourParse ack = ParseNeighbourMessages(Messages().error(0).done().bytes, Seq);
    EXPECT_TRUE(ack.error.isEmpty());
    EXPECT_TRUE(ack.done);
}

TEST(NeighbourTableTest, ReadsTheKernelTable)
{
    // Runs against the live kernel table; only the absence of an error is checked, since the
    // contents vary by machine.
    const NeighbourDump table = SystemNeighbourTable()->dump();
    EXPECT_TRUE(table.error.isEmpty()) << table.error.toStdString();
}

} // namespace
