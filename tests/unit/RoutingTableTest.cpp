#include "net/RoutingTable.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

const char Header[] =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT               \n";

struct RouteCase
{
    const char *name;
    QString table;
    std::optional<DefaultRoute> route;
};

TEST(RoutingTableTest, FindsTheDefaultRoute)
{
    const QString header = QString::fromLatin1(Header);
    const RouteCase cases[] = {
        {"typical",
         header + QStringLiteral("enp3s0\t00000000\t0102A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0          \n"
                                 "enp3s0\t0002A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0          \n"),
         DefaultRoute{QStringLiteral("enp3s0"), QStringLiteral("192.168.2.1")}},
        {"lowest metric wins",
         header + QStringLiteral("wlan0\t00000000\t010010AC\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                                 "eth0\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
                                 "eth1\t00000000\t0200000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"),
         DefaultRoute{QStringLiteral("eth0"), QStringLiteral("10.0.0.1")}},
        {"point-to-point has no gateway",
         header + QStringLiteral("ppp0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n"),
         DefaultRoute{QStringLiteral("ppp0"), QString()}},
        {"down and reject routes are ignored",
         header + QStringLiteral("eth0\t00000000\t0100000A\t0002\t0\t0\t0\t00000000\t0\t0\t0\n"
                                 "eth1\t00000000\t0100000A\t0203\t0\t0\t0\t00000000\t0\t0\t0\n"
                                 "eth2\t00000000\t01020B0A\t0003\t0\t0\t900\t00000000\t0\t0\t0\n"),
         DefaultRoute{QStringLiteral("eth2"), QStringLiteral("10.11.2.1")}},
        {"only on-link routes", header + QStringLiteral("lo\t0000007F\t00000000\t0001\t0\t0\t0\t000000FF\t0\t0\t0\n"),
         std::nullopt},
        {"header only", header, std::nullopt},
        {"empty", QString(), std::nullopt},
        {"garbage lines are skipped",
         header + QStringLiteral("eth0\tzzzz\n\nshort line\n"
                                 "eth0\t00000000\tXYZ\t0003\t0\t0\t0\t00000000\t0\t0\t0\n"
                                 "eth3\t00000000\t0100A8C0\t0003\t0\t0\t5\t00000000\t0\t0\t0\n"),
         DefaultRoute{QStringLiteral("eth3"), QStringLiteral("192.168.0.1")}},
    };
    for (const RouteCase &c : cases) {
        const std::optional<DefaultRoute> route = ParseDefaultRoute(c.table);
        ASSERT_EQ(route.has_value(), c.route.has_value()) << c.name;
        if (route) {
            EXPECT_EQ(route->interfaceName, c.route->interfaceName) << c.name;
            EXPECT_EQ(route->gateway, c.route->gateway) << c.name;
        }
    }
}

} // namespace
