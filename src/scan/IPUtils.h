#pragma once
#include "net/Interfaces.h"

#include <QList>
#include <QString>
#include <QtGlobal>

class RoutingTable;

// IPv4 addresses as dotted text and as 32-bit values.
// A network-order value holds the four octets in memory in written order (as in a socket
// address); a host-order value has the first octet as its most significant byte, so adding 1
// steps to the next address.

namespace scan {

quint32 NetworkToHostOrder(quint32 networkOrder);
quint32 HostToNetworkOrder(quint32 hostOrder);

// Four decimal octets joined by ".", e.g. 192.168.1.23.
QString AddressToText(quint32 networkOrder);

// Up to four "."-separated parts, each converted with StrToInt and kept to its low eight bits
// (1254 gives 230). A missing, empty or non-numeric part throws StrToInt's error (an empty
// part gives "'' is not a valid integer value"); more than three "." throws
// QrvnError("'<text>' is not a valid IPv4 address").
quint32 TextToAddress(const QString &text);

// The text up to and including its last ".", followed by "0": 192.168.1.23 gives 192.168.1.0,
// 192.168 gives 192.0. A text without "." (the empty text included) names no network and
// gives the empty text.
QString NetworkOf(const QString &text);

// This computer's address: the first address of the interface carrying the default route,
// else the last non-loopback address in the list, else the empty text.
QString ChooseLocalAddress(const QList<net::InterfaceAddress> &addresses, const QString &defaultRouteInterface);

// ChooseLocalAddress over the given interface list and routing table; never fails.
QString LocalAddress(const Interfaces &interfaces, const RoutingTable &routes);
// The same over the system's own.
QString LocalAddress();

// NetworkOf(LocalAddress()): empty when this computer has no address.
QString LocalNetwork();

} // namespace scan
