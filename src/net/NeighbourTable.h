#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// The kernel's IPv4 neighbour (ARP) table through rtnetlink.

namespace net {

struct NeighbourEntry
{
    QString address; // dotted IPv4
    QString mac;     // MAC text
    int interfaceIndex = 0;
    quint16 state = 0; // NUD_* flags
    // How long ago the neighbour last confirmed the entry (an ARP reply, or traffic that proved
    // it there), from the kernel's cache information; -1 when the dump did not say.
    qint64 confirmedAgeMs = -1;
};

struct NeighbourParse
{
    QList<NeighbourEntry> entries;
    bool done = false; // the dump's NLMSG_DONE was seen
    QString error;     // malformed bytes or an error the kernel answered; parsing stopped there
};

// The kernel gives the ages in its cache information in clock ticks (USER_HZ).
long ClockTicksPerSecond();

// Parses netlink messages as one recv() of an RTM_GETNEIGH dump returns them. Keeps IPv4
// entries in a state that holds a usable MAC (REACHABLE, STALE, DELAY, PROBE, PERMANENT,
// NOARP) with a 6-byte link-layer address; INCOMPLETE and FAILED entries are not answers.
// Messages of another sequence number are skipped. Every read is bounds-checked.
NeighbourParse ParseNeighbourMessages(const QByteArray &bytes, quint32 sequence,
                                      long ticksPerSecond = ClockTicksPerSecond());

// One read of the whole table.
struct NeighbourDump
{
    QList<NeighbourEntry> entries;
    QString error; // empty when the whole table was read
};

} // namespace net

// The neighbour table behind a small interface, so that tests hand in their own.
class NeighbourTable
{
public:
    virtual ~NeighbourTable() = default;
    // Reads the whole table; bounded in time.
    virtual net::NeighbourDump dump() const = 0;
    // Makes the system resolve the address's MAC; returns at once. The entry shows up in a
    // later dump when the neighbour answers.
    virtual void solicit(const QString &address) const = 0;
};

namespace net {

// The kernel's table: an RTM_GETNEIGH dump (at most a second per read); a solicitation is one
// UDP datagram to the discard port, since a real datagram makes the kernel ask ARP (a
// connect() alone sends nothing). Safe to share between threads.
std::shared_ptr<const NeighbourTable> SystemNeighbourTable();

} // namespace net
