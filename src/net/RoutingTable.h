#pragma once
#include <QString>

#include <memory>
#include <optional>

namespace net {

// The IPv4 default route of the kernel's routing table.
struct DefaultRoute
{
    QString interfaceName;
    QString gateway; // dotted text; empty for a route without a gateway (a point-to-point link)
};

// Parses the text of /proc/net/route: among the routes that are up, not rejecting, with
// destination and mask 0, the one with the lowest metric (the first on a tie). Lines that do
// not parse are skipped. No default route gives nullopt.
std::optional<DefaultRoute> ParseDefaultRoute(const QString &routeTable);

} // namespace net

// The routing table behind a small interface, so that tests hand in their own.
class RoutingTable
{
public:
    virtual ~RoutingTable() = default;
    // nullopt when the table cannot be read or holds no default route.
    virtual std::optional<net::DefaultRoute> defaultRoute() const = 0;
};

namespace net {

// The kernel's table (/proc/net/route). Safe to share between threads.
std::shared_ptr<const RoutingTable> SystemRoutingTable();

} // namespace net
