/*
 * Tests the IPv4 helpers in IPUtils: byte-order conversion, text to address and back, the
 * /24-style network of an address, and the choice of the local address. Table-driven cases record
 * exact behaviour at the edges. Octets outside 0 to 255 keep only their low byte. Leading zeros
 * are read as decimal. A wrong part count or a bad integer gives a specific error message. The
 * last test queries the real system interfaces.
 */
#include "scan/IPUtils.h"

#include "common/QrvnError.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

using namespace net;
using namespace scan;

namespace {

// The four bytes of a network-order value in memory order.
QList<int> Bytes(quint32 networkOrder)
{
    // Copying into bytes shows the memory layout directly, so a network-order value reads as the
    // dotted octets in text order on any host.
    unsigned char b[4];
    std::memcpy(b, &networkOrder, 4);
    return {b[0], b[1], b[2], b[3]};
}

QString ErrorOf(const QString &text)
{
    try {
        TextToAddress(text);
    } catch (const QrvnError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

TEST(IPUtilsTest, ByteOrderMatchesTheSocketLayout)
{
    const quint32 host = (192u << 24) | (168u << 16) | (1u << 8) | 1u;
    EXPECT_EQ(HostToNetworkOrder(host), htonl(host));
    EXPECT_EQ(NetworkToHostOrder(htonl(host)), host);
    EXPECT_EQ(AddressToText(HostToNetworkOrder(host + 1)), QStringLiteral("192.168.1.2"));
    EXPECT_EQ(NetworkToHostOrder(TextToAddress(QStringLiteral("192.168.1.254"))) + 1,
              NetworkToHostOrder(TextToAddress(QStringLiteral("192.168.1.255"))));
    in_addr parsed{};
    // inet_pton is the system reference: TextToAddress must match its s_addr exactly.
    ASSERT_EQ(inet_pton(AF_INET, "10.20.30.40", &parsed), 1);
    EXPECT_EQ(AddressToText(parsed.s_addr), QStringLiteral("10.20.30.40"));
    EXPECT_EQ(TextToAddress(QStringLiteral("10.20.30.40")), parsed.s_addr);
}

TEST(IPUtilsTest, TextToAddressBytes)
{
    // Out-of-range octets keep their low byte: 300 − 256 = 44, 1254 − 4 × 256 = 230, and −1
    // becomes 255.
    const struct
    {
        QString text;
        QList<int> bytes;
    } cases[] = {
        {QStringLiteral("192.168.1.254"), {192, 168, 1, 254}},
        {QStringLiteral("10.0.0.300"), {10, 0, 0, 44}},
        {QStringLiteral("1254.0.0.1"), {230, 0, 0, 1}},
        {QStringLiteral("0.0.0.0"), {0, 0, 0, 0}},
        {QStringLiteral("255.255.255.255"), {255, 255, 255, 255}},
        {QStringLiteral("010.001.000.009"), {10, 1, 0, 9}},
        {QStringLiteral("10.0.0.-1"), {10, 0, 0, 255}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Bytes(TextToAddress(c.text)), c.bytes) << c.text.toStdString();
    // Leading zeros are read as decimal, not octal, and the text form drops them.
    EXPECT_EQ(AddressToText(TextToAddress(QStringLiteral("192.168.001.023"))), QStringLiteral("192.168.1.23"));
}

TEST(IPUtilsTest, TextToAddressRefusesBadText)
{
    // Parts are split at dots. Three parts or an empty part reports an empty integer. A trailing
    // space stays in the quoted part. An integer too large to parse is refused, unlike 300, which
    // wraps. Five parts, even empty ones, fail as an address.
    const struct
    {
        QString text;
        QString message;
    } cases[] = {
        {QStringLiteral("10.0.0"), QStringLiteral("'' is not a valid integer value")},
        {QString(), QStringLiteral("'' is not a valid integer value")},
        {QStringLiteral("10..0.1"), QStringLiteral("'' is not a valid integer value")},
        {QStringLiteral("10.0.x.1"), QStringLiteral("'x' is not a valid integer value")},
        {QStringLiteral("10.0.0.1 "), QStringLiteral("'1 ' is not a valid integer value")},
        {QStringLiteral("10.0.0.99999999999"), QStringLiteral("'99999999999' is not a valid integer value")},
        {QStringLiteral("10.1.2.3.4"), QStringLiteral("'10.1.2.3.4' is not a valid IPv4 address")},
        {QStringLiteral("...."), QStringLiteral("'....' is not a valid IPv4 address")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.message) << c.text.toStdString();
}

TEST(IPUtilsTest, NetworkOf)
{
    const struct
    {
        QString text;
        // The text after the last dot is replaced by 0, whatever the number of parts. Text with no
        // dot, and empty text, give an empty string.
        QString network;
    } cases[] = {
        {QStringLiteral("172.16.5.77"), QStringLiteral("172.16.5.0")},
        {QStringLiteral("192.168.1.23"), QStringLiteral("192.168.1.0")},
        {QStringLiteral("192.168.1.0"), QStringLiteral("192.168.1.0")},
        {QStringLiteral("10.1.2.3.4"), QStringLiteral("10.1.2.3.0")},
        {QStringLiteral("192.168"), QStringLiteral("192.0")},
        {QStringLiteral("192.168.1."), QStringLiteral("192.168.1.0")},
        {QStringLiteral("router"), QString()},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NetworkOf(c.text), c.network) << c.text.toStdString();
}

TEST(IPUtilsTest, ChoosesTheDefaultRouteInterfaceElseTheLastAddress)
{
    // Two loopback entries surround three others, so "last address" must mean the last
    // non-loopback entry, 172.17.0.1.
    const QList<InterfaceAddress> addresses = {
        {QStringLiteral("lo"), QStringLiteral("127.0.0.1"), true},
        {QStringLiteral("eth0"), QStringLiteral("192.168.1.5"), false},
        {QStringLiteral("eth0"), QStringLiteral("192.168.1.99"), false},
        {QStringLiteral("docker0"), QStringLiteral("172.17.0.1"), false},
        {QStringLiteral("lo"), QStringLiteral("127.0.1.1"), true},
    };
    const struct
    {
        QList<InterfaceAddress> addresses;
        QString routeInterface;
        QString expected;
    } cases[] = {
        {addresses, QStringLiteral("eth0"), QStringLiteral("192.168.1.5")},
        {addresses, QStringLiteral("docker0"), QStringLiteral("172.17.0.1")},
        {addresses, QString(), QStringLiteral("172.17.0.1")},
        // A default route over an interface with no IPv4 address (a tunnel, say) falls back.
        {addresses, QStringLiteral("wg0"), QStringLiteral("172.17.0.1")},
        {addresses, QStringLiteral("lo"), QStringLiteral("172.17.0.1")},
        {{addresses.first()}, QString(), QString()},
        {{}, QStringLiteral("eth0"), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChooseLocalAddress(c.addresses, c.routeInterface), c.expected) << c.routeInterface.toStdString();
}

// Unit tests run where loopback is up: the system query must see it and mark it.
TEST(IPUtilsTest, SystemQueryListsLoopback)
{
    bool sawLoopback = false;
    for (const InterfaceAddress &a : SystemInterfaces()->list().addresses) {
        if (a.address == QStringLiteral("127.0.0.1")) {
            sawLoopback = true;
            EXPECT_TRUE(a.isLoopback);
        }
    }
    EXPECT_TRUE(sawLoopback);
    const QString local = LocalAddress();
    // LocalAddress must not pick loopback, and LocalNetwork must be NetworkOf applied to that
    // address.
    EXPECT_NE(local, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(LocalNetwork(), NetworkOf(local));
}

} // namespace
