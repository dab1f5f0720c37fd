#include "scan/IPUtils.h"

#include "common/Conversions.h"
#include "common/QrvnError.h"
#include "scan/RoutingTable.h"

#include <QtEndian>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

quint32 NetworkToHostOrder(quint32 networkOrder)
{
    return qFromBigEndian(networkOrder);
}

quint32 HostToNetworkOrder(quint32 hostOrder)
{
    return qToBigEndian(hostOrder);
}

QString AddressToText(quint32 networkOrder)
{
    unsigned char bytes[4];
    std::memcpy(bytes, &networkOrder, sizeof bytes);
    return QString::number(bytes[0]) + u'.' + QString::number(bytes[1]) + u'.' + QString::number(bytes[2]) + u'.'
        + QString::number(bytes[3]);
}

quint32 TextToAddress(const QString &text)
{
    QString parts[4];
    int part = 0;
    for (QChar c : text) {
        if (c == u'.') {
            // A fifth part has no place in an address: refuse it rather than guess.
            if (++part > 3)
                throw QrvnError(u'\'' + text + QStringLiteral("' is not a valid IPv4 address"));
        } else {
            parts[part] += c;
        }
    }
    unsigned char bytes[4];
    for (int k = 0; k < 4; ++k)
        bytes[k] = static_cast<unsigned char>(StrToInt(parts[k]) & 0xFF);
    quint32 value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

QString NetworkOf(const QString &text)
{
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot < 0)
        return QString();
    return text.left(dot + 1) + u'0';
}

QString ChooseLocalAddress(const QList<InterfaceAddress> &addresses, const QString &defaultRouteInterface)
{
    if (!defaultRouteInterface.isEmpty()) {
        for (const InterfaceAddress &a : addresses) {
            if (a.interfaceName == defaultRouteInterface && !a.isLoopback)
                return a.address;
        }
    }
    QString last;
    for (const InterfaceAddress &a : addresses) {
        if (!a.isLoopback)
            last = a.address;
    }
    return last;
}

QList<InterfaceAddress> InterfaceAddresses()
{
    QList<InterfaceAddress> result;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs *ifa = list; ifa; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET || !(ifa->ifa_flags & IFF_UP))
            continue;
        sockaddr_in sin;
        std::memcpy(&sin, ifa->ifa_addr, sizeof sin);
        result.append(InterfaceAddress {QString::fromLocal8Bit(ifa->ifa_name), AddressToText(sin.sin_addr.s_addr),
            (ifa->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(list);
    return result;
}

QString LocalAddress()
{
    const std::optional<DefaultRoute> route = ReadDefaultRoute();
    return ChooseLocalAddress(InterfaceAddresses(), route ? route->interfaceName : QString());
}

QString LocalNetwork()
{
    return NetworkOf(LocalAddress());
}
