/*
 * Converts IPv4 addresses between byte orders and dotted text, derives a network from dotted text,
 * and picks this computer's address. LocalAddress passes the default route's interface name to
 * ChooseLocalAddress, and LocalNetwork applies NetworkOf to that result.
 */
#include "scan/IPUtils.h"

#include "common/Conversions.h"
#include "common/QrvnError.h"
#include "net/RoutingTable.h"

#include <QCoreApplication>
#include <QtEndian>

#include <cstring>

using namespace scan;

quint32 scan::NetworkToHostOrder(quint32 networkOrder)
{
    return qFromBigEndian(networkOrder);
}

quint32 scan::HostToNetworkOrder(quint32 hostOrder)
{
    return qToBigEndian(hostOrder);
}

QString scan::AddressToText(quint32 networkOrder)
{
    unsigned char bytes[4];
    // Copying keeps the octets in memory order, so the first byte is the first written octet on
    // any host.
    std::memcpy(bytes, &networkOrder, sizeof bytes);
    return QString::number(bytes[0]) + u'.' + QString::number(bytes[1]) + u'.' + QString::number(bytes[2]) + u'.' +
           QString::number(bytes[3]);
}

quint32 scan::TextToAddress(const QString &text)
{
    QString parts[4];
    int part = 0;
    // Characters collect into the current part; a text with fewer than three dots leaves later
    // parts empty, and those still go to StrToInt below.
    for (QChar c : text) {
        if (c == u'.') {
            // A fifth part has no place in an address: refuse it rather than guess.
            if (++part > 3)
                throw QrvnError(QCoreApplication::translate("IPUtils", "'%1' is not a valid IPv4 address").arg(text));
        } else {
            parts[part] += c;
        }
    }
    unsigned char bytes[4];
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<unsigned char>(common::StrToInt(parts[k]) & 0xFF);
    quint32 value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

QString scan::NetworkOf(const QString &text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    return text.left(dot + 1) + u'0';
}

QString scan::ChooseLocalAddress(const QList<net::InterfaceAddress> &addresses, const QString &defaultRouteInterface)
{
    if (!defaultRouteInterface.isEmpty()) {
        for (const net::InterfaceAddress &a : addresses) {
            // Only the first match counts, and a loopback address on that interface is skipped.
            if (a.interfaceName == defaultRouteInterface && !a.isLoopback)
                return a.address;
        }
    }
    QString last;
    // Later entries overwrite earlier ones, so the list's last non-loopback address wins.
    for (const net::InterfaceAddress &a : addresses) {
        if (!a.isLoopback)
            last = a.address;
    }
    return last;
}

QString scan::LocalAddress(const Interfaces &interfaces, const RoutingTable &routes)
{
    const std::optional<net::DefaultRoute> route = routes.defaultRoute();
    // Without a default route the empty name goes straight to the fallback.
    return ChooseLocalAddress(interfaces.list().addresses, route ? route->interfaceName : QString());
}

QString scan::LocalAddress()
{
    return LocalAddress(*net::SystemInterfaces(), *net::SystemRoutingTable());
}

QString scan::LocalNetwork()
{
    return NetworkOf(LocalAddress());
}
