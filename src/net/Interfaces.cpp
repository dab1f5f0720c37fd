#include "net/Interfaces.h"

#include "net/HardwareAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>

using namespace net;

namespace {

constexpr int MacLength = 6;

class LinuxInterfaces final : public Interfaces
{
public:
    InterfaceList list() const override
    {
        InterfaceList result;
        ifaddrs *all = nullptr;
        if (getifaddrs(&all) != 0)
            return result;
        for (const ifaddrs *ifa = all; ifa; ifa = ifa->ifa_next) {
            if (!ifa->ifa_addr)
                continue;
            const QString name = QString::fromLocal8Bit(ifa->ifa_name);
            const bool loopback = (ifa->ifa_flags & IFF_LOOPBACK) != 0;
            if (ifa->ifa_addr->sa_family == AF_INET && (ifa->ifa_flags & IFF_UP)) {
                sockaddr_in sin;
                std::memcpy(&sin, ifa->ifa_addr, sizeof sin);
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &sin.sin_addr, text, sizeof text);
                result.addresses.append(InterfaceAddress{name, QString::fromLatin1(text), loopback});
            } else if (ifa->ifa_addr->sa_family == AF_PACKET) {
                sockaddr_ll ll;
                std::memcpy(&ll, ifa->ifa_addr, sizeof ll);
                if (ll.sll_halen == MacLength)
                    result.macs.append(InterfaceMac{name, MacText(ll.sll_addr, MacLength), loopback});
            }
        }
        freeifaddrs(all);
        return result;
    }
};

} // namespace

QString InterfaceList::macOf(const QString &interfaceName) const
{
    for (const InterfaceMac &m : macs)
        if (m.interfaceName == interfaceName)
            return m.mac;
    return {};
}

bool InterfaceList::ownsAddress(const QString &address) const
{
    for (const InterfaceAddress &a : addresses)
        if (a.address == address)
            return true;
    return false;
}

std::shared_ptr<const Interfaces> net::SystemInterfaces()
{
    return std::make_shared<LinuxInterfaces>();
}
