#pragma once
#include <QList>
#include <QString>

#include <memory>

// This computer's network interfaces as the system lists them.

namespace net {

// One IPv4 address of one interface.
struct InterfaceAddress
{
    QString interfaceName;
    QString address; // dotted text
    bool isLoopback = false;
};

// The six-byte hardware address of one interface.
struct InterfaceMac
{
    QString interfaceName;
    QString mac; // MAC text
    bool isLoopback = false;
};

struct InterfaceList
{
    QList<InterfaceAddress> addresses; // of the interfaces that are up, in the system's order
    QList<InterfaceMac> macs;          // in the system's order

    // The MAC of the named interface; empty when it has none.
    QString macOf(const QString &interfaceName) const;
    // Whether the dotted address is one of this computer's own.
    bool ownsAddress(const QString &address) const;
};

} // namespace net

// The system's interface list behind a small interface, so that tests hand in their own.
class Interfaces
{
public:
    virtual ~Interfaces() = default;
    virtual net::InterfaceList list() const = 0;
};

namespace net {

// The system's list: one getifaddrs walk gives both the IPv4 addresses and the MACs. An
// interface list that cannot be read is empty. Safe to share between threads.
std::shared_ptr<const Interfaces> SystemInterfaces();

} // namespace net
