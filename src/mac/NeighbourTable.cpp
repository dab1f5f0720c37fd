/*
 * Reads the kernel's IPv4 neighbour table over an rtnetlink socket and this computer's interface
 * MACs through getifaddrs, and combines them to resolve addresses to MAC texts. ReadNeighbourTable
 * sends one RTM_GETNEIGH dump request and feeds each received buffer to ParseNeighbourMessages,
 * which walks the netlink headers and hands each RTM_NEWNEIGH message to ParseNeighbour. All reads
 * of received bytes go through Reader. ResolveMacs answers local addresses from LinkMacs, reads
 * the table, sends a datagram to each missing address and rereads until its deadline.
 */
#include "mac/NeighbourTable.h"

#include "common/UniqueFd.h"

#include "scan/IPUtils.h"
#include "scan/RoutingTable.h"

#include <QRandomGenerator>
#include <QSet>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int MacLength = 6;
// An entry keeps its MAC when its state shares any bit with this mask.
constexpr quint16 UsableStates = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP;

// Reads native-order fields out of untrusted bytes; a read past the end fails.
class Reader
{
public:
    Reader(const char *data, size_t size) : m_data(data), m_size(size) {}
    template<typename T>
    bool read(size_t at, T &value) const
    {
        // The check is written as a subtraction so that `at + sizeof(T)` cannot wrap: with m_size
        // 10, reading four bytes at 8 fails because 4 > 10 - 8.
        if (at > m_size || sizeof(T) > m_size - at)
            return false;
        std::memcpy(&value, m_data + at, sizeof(T));
        return true;
    }
    const char *at(size_t offset) const { return m_data + offset; }

private:
    const char *m_data;
    size_t m_size;
};

size_t Align(size_t length)
{
    // Rounds up to a multiple of NLMSG_ALIGNTO, which is 4, so a length of 13 becomes 16.
    return (length + NLMSG_ALIGNTO - 1) & ~size_t(NLMSG_ALIGNTO - 1);
}

QString At(size_t offset)
{
    return QStringLiteral(" at byte ") + QString::number(offset);
}

// One RTM_NEWNEIGH message (header included) from `start` to `end`.
bool ParseNeighbour(const Reader &in, size_t start, size_t end, NeighbourParse &out)
{
    ndmsg nd;
    const size_t ndAt = start + NLMSG_HDRLEN;
    // The ndmsg body must fit within this message, not just within the buffer, so a short message
    // cannot borrow the next message's bytes.
    if (ndAt + sizeof nd > end || !in.read(ndAt, nd)) {
        out.error = QStringLiteral("Truncated neighbour message") + At(start);
        return false;
    }
    QString address;
    QString mac;
    for (size_t a = ndAt + NLMSG_ALIGN(sizeof nd); a < end;) {
        rtattr attr;
        // rta_len must cover at least the attribute header and stay inside the message; a length
        // of zero would never advance `a` and loop forever.
        if (a + sizeof attr > end || !in.read(a, attr) || attr.rta_len < sizeof attr || a + attr.rta_len > end) {
            out.error = QStringLiteral("Malformed neighbour attribute") + At(a);
            return false;
        }
        // Attributes of other types or other payload sizes are skipped; a later NDA_DST or
        // NDA_LLADDR overwrites an earlier one.
        const size_t payload = attr.rta_len - RTA_LENGTH(0);
        const char *data = in.at(a + RTA_LENGTH(0));
        if (attr.rta_type == NDA_DST && payload == 4) {
            in_addr dst;
            std::memcpy(&dst, data, 4);
            char text[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &dst, text, sizeof text);
            address = QString::fromLatin1(text);
        } else if (attr.rta_type == NDA_LLADDR && payload == MacLength) {
            mac = MacText(reinterpret_cast<const unsigned char *>(data), MacLength);
        }
        a += RTA_ALIGN(attr.rta_len);
    }
    // Messages of another family, an unusable state, or without an address or MAC are dropped
    // without error, so parsing goes on.
    if (nd.ndm_family == AF_INET && (nd.ndm_state & UsableStates) && !address.isEmpty() && !mac.isEmpty())
        out.entries.append(NeighbourEntry{address, mac, nd.ndm_ifindex, nd.ndm_state});
    return true;
}

void SendTrigger(const QString &address)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9); // discard: a real datagram makes the kernel resolve the neighbour
    // An address that is not dotted IPv4 is ignored; socket and send failures are silent too,
    // since the table reread shows the outcome either way.
    if (inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr) != 1)
        return;
    UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (s.get() >= 0)
        ::sendto(s.get(), "", 0, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

} // namespace

QString MacText(const unsigned char *bytes, int length)
{
    QString text;
    for (int i = 0; i < length; ++i) {
        if (i)
            text += u'-';
        // Each byte is padded by arg to two lowercase hexadecimal digits and then upper-cased, so
        // 10 gives "0A".
        text += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

NeighbourParse ParseNeighbourMessages(const QByteArray &bytes, quint32 sequence)
{
    NeighbourParse out;
    const Reader in(bytes.constData(), size_t(bytes.size()));
    const size_t size = size_t(bytes.size());
    size_t offset = 0;
    while (offset < size) {
        nlmsghdr h;
        // A length below the header size would never advance the offset, and one past the buffer
        // end would read beyond it; both stop the parse.
        if (!in.read(offset, h) || h.nlmsg_len < NLMSG_HDRLEN || h.nlmsg_len > size - offset) {
            out.error = QStringLiteral("Truncated netlink message") + At(offset);
            return out;
        }
        const size_t end = offset + h.nlmsg_len;
        if (h.nlmsg_seq == sequence) {
            if (h.nlmsg_type == NLMSG_DONE) {
                out.done = true;
                return out;
            }
            if (h.nlmsg_type == NLMSG_ERROR) {
                nlmsgerr e;
                if (offset + NLMSG_HDRLEN + sizeof e.error > end || !in.read(offset + NLMSG_HDRLEN, e.error)) {
                    out.error = QStringLiteral("Truncated netlink error") + At(offset);
                    return out;
                }
                // An error value of zero is an acknowledgement, not a failure, so parsing
                // continues past it.
                if (e.error != 0) {
                    out.error = QStringLiteral("The kernel refused the neighbour table: ")
                                + QString::fromLocal8Bit(strerror(-e.error));
                    return out;
                }
            } else if (h.nlmsg_type == RTM_NEWNEIGH && !ParseNeighbour(in, offset, end, out)) {
                return out;
            }
        }
        // The last message may lack its alignment padding, so the step is capped at what remains,
        // which ends the loop exactly at the buffer end.
        offset += std::min(Align(h.nlmsg_len), size - offset);
    }
    return out;
}

NeighbourTable ReadNeighbourTable()
{
    NeighbourTable table;
    UniqueFd s(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
    if (s.get() < 0) {
        table.error = QStringLiteral("Cannot open a netlink socket: ") + QString::fromLocal8Bit(strerror(errno));
        return table;
    }
    struct
    {
        nlmsghdr header;
        ndmsg body;
    } request{};
    // A random sequence number tells this dump's replies apart from other messages arriving on the
    // socket.
    const quint32 sequence = QRandomGenerator::global()->generate();
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.body.ndm_family = AF_INET;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(s.get(), &request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel)
        < 0) {
        table.error = QStringLiteral("Cannot ask for the neighbour table: ") + QString::fromLocal8Bit(strerror(errno));
        return table;
    }
    QByteArray buffer(64 * 1024, '\0');
    // At most 4096 buffers are read, so a dump that never sends NLMSG_DONE ends with an error
    // instead of looping.
    for (int reads = 0; reads < 4096; ++reads) {
        pollfd p{s.get(), POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) {
            table.error = QStringLiteral("The neighbour table did not arrive");
            return table;
        }
        // MSG_TRUNC makes recv return the datagram's real length even when the buffer was smaller,
        // which the next check uses to detect a cut-off message.
        const ssize_t n = ::recv(s.get(), buffer.data(), size_t(buffer.size()), MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            table.error = QStringLiteral("Cannot read the neighbour table: ") + QString::fromLocal8Bit(strerror(errno));
            return table;
        }
        if (n > buffer.size()) {
            table.error = QStringLiteral("A neighbour table message was too large");
            return table;
        }
        const NeighbourParse part = ParseNeighbourMessages(buffer.left(n), sequence);
        table.entries += part.entries;
        if (!part.error.isEmpty()) {
            table.error = part.error;
            return table;
        }
        if (part.done)
            return table;
    }
    table.error = QStringLiteral("The neighbour table did not end");
    return table;
}

namespace {

struct LinkMac
{
    QString interfaceName;
    QString mac;
    bool loopback = false;
};

// The six-byte hardware addresses of this computer's interfaces, in the system's order.
QList<LinkMac> LinkMacs()
{
    QList<LinkMac> result;
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (const ifaddrs *ifa = list; ifa; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_PACKET)
            continue;
        sockaddr_ll ll;
        // For AF_PACKET entries ifa_addr holds a sockaddr_ll; only six-byte hardware addresses are
        // kept, so interfaces with other link-layer lengths are absent.
        std::memcpy(&ll, ifa->ifa_addr, sizeof ll);
        if (ll.sll_halen == MacLength)
            result.append({QString::fromLocal8Bit(ifa->ifa_name), MacText(ll.sll_addr, MacLength),
                           (ifa->ifa_flags & IFF_LOOPBACK) != 0});
    }
    freeifaddrs(list);
    return result;
}

} // namespace

QString InterfaceMac(const QString &interfaceName)
{
    for (const LinkMac &link : LinkMacs())
        if (link.interfaceName == interfaceName)
            return link.mac;
    return {};
}

QString LocalAdapterMac()
{
    const QList<LinkMac> links = LinkMacs();
    // When the default route's interface has no six-byte MAC, the search falls through to the
    // first non-loopback interface.
    if (const auto route = ReadDefaultRoute()) {
        for (const LinkMac &link : links)
            if (link.interfaceName == route->interfaceName)
                return link.mac;
    }
    for (const LinkMac &link : links)
        if (!link.loopback && link.mac != QLatin1String(NoMacText))
            return link.mac;
    return {};
}

QHash<QString, QString> ResolveMacs(const QStringList &addresses, int waitMs)
{
    using Clock = std::chrono::steady_clock;
    QHash<QString, QString> result;
    // Duplicate addresses in the input collapse into one key of the result and of the missing set.
    QSet<QString> missing;
    const QList<InterfaceAddress> own = InterfaceAddresses();
    for (const QString &address : addresses) {
        QString mac;
        // Own addresses are checked first; each match enumerates the interfaces again through
        // InterfaceMac.
        for (const InterfaceAddress &a : own) {
            if (a.address == address) {
                mac = InterfaceMac(a.interfaceName);
                break;
            }
        }
        if (!mac.isEmpty())
            result.insert(address, mac);
        else
            missing.insert(address);
    }

    // A failed table read still contributes the entries it got; its error text is dropped, and a
    // later reread may fill in the rest.
    auto takeFromTable = [&] {
        const NeighbourTable table = ReadNeighbourTable();
        for (const NeighbourEntry &e : table.entries) {
            if (missing.remove(e.address))
                result.insert(e.address, e.mac);
        }
    };
    takeFromTable();
    if (!missing.isEmpty()) {
        for (const QString &address : std::as_const(missing))
            SendTrigger(address);
        // The deadline starts after the datagrams are sent; with waitMs 3000 there are at most
        // about 30 rereads, and zero or less skips waiting entirely.
        const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
        while (!missing.isEmpty() && Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            takeFromTable();
        }
    }
    for (const QString &address : std::as_const(missing))
        result.insert(address, QString::fromLatin1(NoMacText));
    return result;
}

QString ResolveMac(const QString &address, int waitMs)
{
    return ResolveMacs({address}, waitMs).value(address, QString::fromLatin1(NoMacText));
}
