#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The kernel's IPv4 neighbour (ARP) table through rtnetlink, and this computer's own MACs.

// The MAC text of a failed resolution.
inline constexpr char NoMacText[] = "00-00-00-00-00-00";

// Six bytes as upper-case hexadecimal pairs joined by "-" (00-1A-2B-3C-4D-5E).
QString MacText(const unsigned char *bytes, int length);

struct NeighbourEntry
{
    QString address; // dotted IPv4
    QString mac;     // MAC text
    int interfaceIndex = 0;
    quint16 state = 0; // NUD_* flags
};

struct NeighbourParse
{
    QList<NeighbourEntry> entries;
    bool done = false; // the dump's NLMSG_DONE was seen
    QString error;     // malformed bytes or an error the kernel answered; parsing stopped there
};

// Parses netlink messages as one recv() of an RTM_GETNEIGH dump returns them. Keeps IPv4
// entries in a state that holds a usable MAC (REACHABLE, STALE, DELAY, PROBE, PERMANENT,
// NOARP) with a 6-byte link-layer address; INCOMPLETE and FAILED entries are not answers.
// Messages of another sequence number are skipped. Every read is bounds-checked.
NeighbourParse ParseNeighbourMessages(const QByteArray &bytes, quint32 sequence);

struct NeighbourTable
{
    QList<NeighbourEntry> entries;
    QString error; // empty when the whole table was read
};

// Dumps the kernel's IPv4 neighbour table (bounded: at most a second per read).
NeighbourTable ReadNeighbourTable();

// The MAC of an interface by name (getifaddrs, AF_PACKET); empty when it has none.
QString InterfaceMac(const QString &interfaceName);

// This computer's adapter MAC: the interface of the default route, else the first
// non-loopback interface with a hardware address; empty when none.
QString LocalAdapterMac();

// MAC texts for the addresses, from one table read: this computer's own addresses give their
// interface's MAC (they never appear in the table); an address missing from the table is sent
// one UDP datagram (port 9, discard) so that the kernel asks ARP, and the table is polled every
// 100 ms until all are known or `waitMs` has passed. Unresolved addresses give NoMacText.
// Blocks: call it off the user-interface thread.
QHash<QString, QString> ResolveMacs(const QStringList &addresses, int waitMs = 3000);
QString ResolveMac(const QString &address, int waitMs = 3000);
