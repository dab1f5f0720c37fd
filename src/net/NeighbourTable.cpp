#include "net/NeighbourTable.h"

#include "common/ByteReader.h"
#include "common/UniqueFd.h"
#include "net/HardwareAddress.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

using namespace net;

namespace {

constexpr int MacLength = 6;
constexpr quint16 UsableStates = NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP;

// Netlink pads every message and attribute to four bytes; the last one may lack its padding.
void SkipPadding(ByteReader &in, size_t length)
{
    const size_t padded = NLMSG_ALIGN(length);
    in.skip(std::min(padded - length, in.remaining()));
}

// The kernel answers a failure with a negative errno. Negating is done in 64 bits: an error
// field of INT_MIN has no positive int.
QString KernelErrorText(qint32 error)
{
    const qint64 code = -qint64(error);
    if (code <= 0 || code > INT_MAX)
        return QCoreApplication::translate("NeighbourTable", "error code %1").arg(error);
    return qt_error_string(int(code));
}

// One RTM_NEWNEIGH message after its header; `start` is where the message begins in the dump.
bool ParseNeighbour(ByteReader message, size_t start, long ticksPerSecond, NeighbourParse &out)
{
    quint8 family = 0;
    qint32 interfaceIndex = 0;
    quint16 state = 0;
    try {
        family = message.u8();
        message.skip(3); // padding
        interfaceIndex = message.i32host();
        state = message.u16host();
        message.skip(2); // flags and type
    } catch (const ShortReadError &) {
        out.error = QCoreApplication::translate("NeighbourTable", "Truncated neighbour message at byte %1").arg(start);
        return false;
    }
    QString address;
    QString mac;
    qint64 confirmedAgeMs = -1;
    while (!message.atEnd()) {
        const size_t at = start + message.position();
        try {
            const quint16 length = message.u16host();
            const quint16 type = message.u16host();
            if (length < RTA_LENGTH(0))
                throw ShortReadError(at, RTA_LENGTH(0), length);
            ByteReader payload = message.sub(length - RTA_LENGTH(0));
            if (type == NDA_DST && payload.size() == 4) {
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, payload.bytes(4).data(), text, sizeof text);
                address = QString::fromLatin1(text);
            } else if (type == NDA_LLADDR && payload.size() == MacLength) {
                mac = MacText(reinterpret_cast<const unsigned char *>(payload.bytes(MacLength).data()), MacLength);
            } else if (type == NDA_CACHEINFO && payload.size() >= sizeof(nda_cacheinfo) && ticksPerSecond > 0) {
                // Ages, not times: the kernel sends now - confirmed, in clock ticks.
                const quint32 confirmedTicks = payload.u32host();
                confirmedAgeMs = qint64(confirmedTicks) * 1000 / ticksPerSecond;
            }
            SkipPadding(message, length);
        } catch (const ShortReadError &) {
            out.error =
                QCoreApplication::translate("NeighbourTable", "Malformed neighbour attribute at byte %1").arg(at);
            return false;
        }
    }
    if (family == AF_INET && (state & UsableStates) && !address.isEmpty() && !mac.isEmpty())
        out.entries.append(NeighbourEntry{address, mac, interfaceIndex, state, confirmedAgeMs});
    return true;
}

class KernelNeighbourTable final : public NeighbourTable
{
public:
    NeighbourDump dump() const override;
    void solicit(const QString &address) const override;
};

NeighbourDump KernelNeighbourTable::dump() const
{
    NeighbourDump table;
    UniqueFd s(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
    if (s.get() < 0) {
        table.error = QCoreApplication::translate("NeighbourTable", "Cannot open a netlink socket: %1")
                          .arg(qt_error_string(errno));
        return table;
    }
    struct
    {
        nlmsghdr header;
        ndmsg body;
    } request{};
    const quint32 sequence = QRandomGenerator::global()->generate();
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETNEIGH;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.body.ndm_family = AF_INET;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(s.get(), &request, sizeof request, 0, reinterpret_cast<const sockaddr *>(&kernel), sizeof kernel) <
        0) {
        table.error = QCoreApplication::translate("NeighbourTable", "Cannot ask for the neighbour table: %1")
                          .arg(qt_error_string(errno));
        return table;
    }
    const long ticksPerSecond = ClockTicksPerSecond();
    QByteArray buffer(64 * 1024, '\0');
    for (int reads = 0; reads < 4096; ++reads) {
        pollfd p{s.get(), POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0) {
            table.error = QCoreApplication::translate("NeighbourTable", "The neighbour table did not arrive");
            return table;
        }
        const ssize_t n = ::recv(s.get(), buffer.data(), size_t(buffer.size()), MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            table.error = QCoreApplication::translate("NeighbourTable", "Cannot read the neighbour table: %1")
                              .arg(qt_error_string(errno));
            return table;
        }
        if (n > buffer.size()) {
            table.error = QCoreApplication::translate("NeighbourTable", "A neighbour table message was too large");
            return table;
        }
        const NeighbourParse part = ParseNeighbourMessages(buffer.left(n), sequence, ticksPerSecond);
        table.entries += part.entries;
        if (!part.error.isEmpty()) {
            table.error = part.error;
            return table;
        }
        if (part.done)
            return table;
    }
    table.error = QCoreApplication::translate("NeighbourTable", "The neighbour table did not end");
    return table;
}

void KernelNeighbourTable::solicit(const QString &address) const
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9); // discard
    if (inet_pton(AF_INET, address.toLatin1().constData(), &to.sin_addr) != 1)
        return;
    UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (s.get() >= 0)
        ::sendto(s.get(), "", 0, 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

} // namespace

long net::ClockTicksPerSecond()
{
    return ::sysconf(_SC_CLK_TCK);
}

NeighbourParse net::ParseNeighbourMessages(const QByteArray &bytes, quint32 sequence, long ticksPerSecond)
{
    NeighbourParse out;
    ByteReader in(bytes);
    while (!in.atEnd()) {
        const size_t start = in.position();
        ByteReader message;
        quint16 type = 0;
        quint32 messageSequence = 0;
        try {
            const quint32 length = in.u32host();
            if (length < NLMSG_HDRLEN)
                throw ShortReadError(start, NLMSG_HDRLEN, length);
            in.seek(start);
            message = in.sub(length);
            SkipPadding(in, length);
            message.skip(4); // the length
            type = message.u16host();
            message.skip(2); // flags
            messageSequence = message.u32host();
            message.skip(4); // port id
        } catch (const ShortReadError &) {
            out.error =
                QCoreApplication::translate("NeighbourTable", "Truncated netlink message at byte %1").arg(start);
            return out;
        }
        if (messageSequence != sequence)
            continue;
        if (type == NLMSG_DONE) {
            out.done = true;
            return out;
        }
        if (type == NLMSG_ERROR) {
            qint32 error = 0;
            try {
                error = message.i32host();
            } catch (const ShortReadError &) {
                out.error =
                    QCoreApplication::translate("NeighbourTable", "Truncated netlink error at byte %1").arg(start);
                return out;
            }
            if (error != 0) {
                out.error = QCoreApplication::translate("NeighbourTable", "The kernel refused the neighbour table: %1")
                                .arg(KernelErrorText(error));
                return out;
            }
        } else if (type == RTM_NEWNEIGH && !ParseNeighbour(message, start, ticksPerSecond, out)) {
            return out;
        }
    }
    return out;
}

std::shared_ptr<const NeighbourTable> net::SystemNeighbourTable()
{
    return std::make_shared<KernelNeighbourTable>();
}
