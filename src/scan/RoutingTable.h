#pragma once
#include <QString>

#include <optional>

// The IPv4 default route of the kernel's routing table (/proc/net/route).
struct DefaultRoute
{
    QString interfaceName;
    QString gateway; // dotted text; empty for a route without a gateway (a point-to-point link)
};

// Parses the text of /proc/net/route: among the routes that are up, not rejecting, with
// destination and mask 0, the one with the lowest metric (the first on a tie). Lines that do
// not parse are skipped. No default route gives nullopt.
std::optional<DefaultRoute> ParseDefaultRoute(const QString &routeTable);

// Reads /proc/net/route; nullopt when it cannot be read or holds no default route.
std::optional<DefaultRoute> ReadDefaultRoute();
