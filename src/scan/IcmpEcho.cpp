#include "scan/IcmpEcho.h"

#include "common/UniqueFd.h"
#include "scan/IPUtils.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/capability.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MaxDataSize = 65507 - 8; // the largest ICMP payload an IPv4 datagram carries
constexpr int CookieSize = 8;
constexpr int SendAttempts = 3;

QString ErrnoText(int err)
{
    return QString::fromLocal8Bit(strerror(err));
}

// Raw sockets of this process share one identifier; each request has its own sequence number.
quint16 ProcessEchoId()
{
    static const quint16 id = static_cast<quint16>(QRandomGenerator::system()->bounded(1, 0x10000));
    return id;
}

quint16 NextSequence()
{
    static std::atomic<quint32> next{QRandomGenerator::system()->generate()};
    return static_cast<quint16>(next.fetch_add(1, std::memory_order_relaxed));
}

quint16 Checksum(const unsigned char *data, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += (quint32(data[i]) << 8) | data[i + 1];
    if (length & 1)
        sum += quint32(data[length - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<quint16>(~sum);
}

// Bounds-checked view of received bytes: every read past the end fails instead of reading on.
class ByteReader
{
public:
    ByteReader(const unsigned char *data, size_t size) : m_data(data), m_size(size) {}
    size_t size() const { return m_size; }
    std::optional<quint8> u8(size_t at) const
    {
        if (at >= m_size)
            return std::nullopt;
        return m_data[at];
    }
    std::optional<quint16> u16(size_t at) const
    {
        if (at + 2 > m_size)
            return std::nullopt;
        return static_cast<quint16>((m_data[at] << 8) | m_data[at + 1]);
    }
    std::optional<quint32> rawU32(size_t at) const // network-order value as stored
    {
        if (at + 4 > m_size)
            return std::nullopt;
        quint32 v;
        std::memcpy(&v, m_data + at, 4);
        return v;
    }
    bool has(size_t at, size_t count) const { return at <= m_size && count <= m_size - at; }
    bool equals(size_t at, const unsigned char *bytes, size_t count) const
    {
        return has(at, count) && std::memcmp(m_data + at, bytes, count) == 0;
    }
    ByteReader from(size_t at) const
    {
        return at <= m_size ? ByteReader(m_data + at, m_size - at) : ByteReader(m_data, 0);
    }

private:
    const unsigned char *m_data;
    size_t m_size;
};

// What the probe chose when sending: an answer must carry it back.
struct Probe
{
    quint32 destination = 0; // network order
    quint16 id = 0;          // checked on raw sockets only: the kernel rewrites it on ping sockets
    quint16 sequence = 0;
    std::array<unsigned char, CookieSize> cookie{};
    size_t cookieLength = 0;
    bool checkId = false;
};

// An echo request (type 8) header and data as sent, starting at the ICMP header.
// The cookie must match when the data is there; an ICMP error may quote only the 8-byte header.
bool MatchesRequest(const ByteReader &icmp, const Probe &probe, bool cookieRequired)
{
    if (icmp.u8(0) != ICMP_ECHO || icmp.u16(6) != probe.sequence)
        return false;
    if (probe.checkId && icmp.u16(4) != probe.id)
        return false;
    if (icmp.has(8, probe.cookieLength))
        return icmp.equals(8, probe.cookie.data(), probe.cookieLength);
    return !cookieRequired;
}

bool MatchesReply(const ByteReader &icmp, const Probe &probe)
{
    if (icmp.u8(0) != ICMP_ECHOREPLY || icmp.u16(6) != probe.sequence)
        return false;
    if (probe.checkId && icmp.u16(4) != probe.id)
        return false;
    return icmp.equals(8, probe.cookie.data(), probe.cookieLength);
}

bool IsLocalAddress(quint32 address)
{
    UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (s.get() < 0)
        return false;
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = address;
    return ::bind(s.get(), reinterpret_cast<const sockaddr *>(&sin), sizeof sin) == 0;
}

QString ProgramPath()
{
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path.isEmpty() ? QStringLiteral("<path of the program>") : path;
}

struct OpenResult
{
    int fd = -1;
    IcmpSocketKind kind = IcmpSocketKind::Auto;
    EchoError error = EchoError::None;
    QString errorText;
};

int OpenDatagram(int &err)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    err = fd < 0 ? errno : 0;
    return fd;
}

// Raises CAP_NET_RAW in this thread's effective set only for the socket() call when the
// program holds it as permitted (setcap cap_net_raw+p). Capabilities are per thread here, so
// other threads are unaffected; a process that already has it effective (root) keeps it.
int OpenRaw(int &err)
{
    cap_t caps = cap_get_proc();
    bool raised = false;
    const cap_value_t netRaw[] = {CAP_NET_RAW};
    if (caps) {
        cap_flag_value_t effective = CAP_CLEAR, permitted = CAP_CLEAR;
        cap_get_flag(caps, CAP_NET_RAW, CAP_EFFECTIVE, &effective);
        cap_get_flag(caps, CAP_NET_RAW, CAP_PERMITTED, &permitted);
        if (effective != CAP_SET && permitted == CAP_SET) {
            cap_set_flag(caps, CAP_EFFECTIVE, 1, netRaw, CAP_SET);
            raised = cap_set_proc(caps) == 0;
        }
    }
    const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    err = fd < 0 ? errno : 0;
    if (raised) {
        cap_set_flag(caps, CAP_EFFECTIVE, 1, netRaw, CAP_CLEAR);
        cap_set_proc(caps);
    }
    if (caps)
        cap_free(caps);
    return fd;
}

bool IsPermissionError(int err)
{
    return err == EACCES || err == EPERM;
}

OpenResult OpenIcmpSocket(IcmpSocketKind kind)
{
    OpenResult r;
    int datagramErr = 0;
    int rawErr = 0;
    if (kind != IcmpSocketKind::Raw) {
        r.fd = OpenDatagram(datagramErr);
        if (r.fd >= 0) {
            r.kind = IcmpSocketKind::Datagram;
            return r;
        }
        if (kind == IcmpSocketKind::Datagram) {
            r.error = IsPermissionError(datagramErr) ? EchoError::NotPermitted : EchoError::SocketError;
            r.errorText = IsPermissionError(datagramErr)
                              ? QStringLiteral("A ping socket may not be opened: net.ipv4.ping_group_range does "
                                               "not include your group")
                              : QStringLiteral("Cannot open a ping socket: ") + ErrnoText(datagramErr);
            return r;
        }
    }
    r.fd = OpenRaw(rawErr);
    if (r.fd >= 0) {
        r.kind = IcmpSocketKind::Raw;
        return r;
    }
    if (kind == IcmpSocketKind::Raw) {
        r.error = IsPermissionError(rawErr) ? EchoError::NotPermitted : EchoError::SocketError;
        r.errorText = IsPermissionError(rawErr)
                          ? QStringLiteral("A raw ICMP socket may not be opened: the program lacks cap_net_raw")
                          : QStringLiteral("Cannot open a raw ICMP socket: ") + ErrnoText(rawErr);
        return r;
    }
    // A kernel without ping sockets answers EPROTONOSUPPORT/EAFNOSUPPORT: the raw socket's
    // verdict alone decides then.
    const bool datagramRefused = IsPermissionError(datagramErr) || datagramErr == EPROTONOSUPPORT
                                 || datagramErr == EAFNOSUPPORT || datagramErr == ESOCKTNOSUPPORT;
    if (datagramRefused && IsPermissionError(rawErr)) {
        r.error = EchoError::NotPermitted;
        r.errorText = IcmpNotPermittedMessage();
    } else {
        r.error = EchoError::SocketError;
        r.errorText = QStringLiteral("Cannot open an ICMP socket: ")
                      + ErrnoText(IsPermissionError(rawErr) ? datagramErr : rawErr);
    }
    return r;
}

// Answers to one request, read from either kind of socket.
class EchoExchange
{
public:
    EchoExchange(int fd, IcmpSocketKind kind, const Probe &probe) : m_fd(fd), m_kind(kind), m_probe(probe) {}

    // Reads everything queued without blocking; an answer to the probe fills `result`.
    bool readQueued(EchoResult &result)
    {
        for (int i = 0; i < 256; ++i) { // bounded: the time-out check runs between batches
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (n < 0)
                return false; // EAGAIN, or an error the error queue explains
            const ByteReader bytes(m_buffer.data(), static_cast<size_t>(n));
            if (m_kind == IcmpSocketKind::Datagram) {
                if (MatchesReply(bytes, m_probe)) {
                    setAnswer(result, from.sin_addr.s_addr, ICMP_ECHOREPLY, 0);
                    return true;
                }
            } else if (matchRaw(bytes, result)) {
                return true;
            }
        }
        return false;
    }

    // Drains the error queue of a ping socket (IP_RECVERR); an ICMP error answering the
    // probe fills `result`.
    bool readErrorQueue(EchoResult &result)
    {
        bool answered = false;
        for (int i = 0; i < 64; ++i) {
            std::array<unsigned char, 512> control{};
            iovec iov{m_buffer.data(), m_buffer.size()};
            msghdr msg{};
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control.data();
            msg.msg_controllen = control.size();
            const ssize_t n = ::recvmsg(m_fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT);
            if (n < 0)
                break;
            if (answered)
                continue; // keep draining
            const ByteReader quoted(m_buffer.data(), static_cast<size_t>(n));
            for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR
                    || c->cmsg_len < CMSG_LEN(sizeof(sock_extended_err)))
                    continue;
                sock_extended_err ee;
                std::memcpy(&ee, CMSG_DATA(c), sizeof ee);
                if (ee.ee_origin != SO_EE_ORIGIN_ICMP || !MatchesRequest(quoted, m_probe, false))
                    continue;
                quint32 sender = 0;
                if (c->cmsg_len >= CMSG_LEN(sizeof(sock_extended_err) + sizeof(sockaddr_in))) {
                    sockaddr_in offender;
                    std::memcpy(&offender, CMSG_DATA(c) + sizeof(sock_extended_err), sizeof offender);
                    if (offender.sin_family == AF_INET)
                        sender = offender.sin_addr.s_addr;
                }
                answered = setError(result, sender, ee.ee_type, ee.ee_code);
            }
        }
        // A pending socket error would keep poll() reporting POLLERR: clear it.
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        return answered;
    }

private:
    bool matchRaw(const ByteReader &packet, EchoResult &result)
    {
        const auto versionIhl = packet.u8(0);
        const auto source = packet.rawU32(12);
        if (!versionIhl || !source || (*versionIhl >> 4) != 4 || packet.u8(9) != IPPROTO_ICMP)
            return false;
        const size_t ihl = size_t(*versionIhl & 0x0F) * 4;
        if (ihl < 20 || !packet.has(ihl, 8))
            return false;
        const ByteReader icmp = packet.from(ihl);
        const auto type = icmp.u8(0);
        if (type == ICMP_ECHOREPLY) {
            if (!MatchesReply(icmp, m_probe))
                return false;
            setAnswer(result, *source, ICMP_ECHOREPLY, 0);
            return true;
        }
        if (type != ICMP_DEST_UNREACH && type != ICMP_TIME_EXCEEDED)
            return false;
        // The error quotes our request's IP header and at least its first 8 ICMP bytes.
        const ByteReader inner = icmp.from(8);
        const auto innerVersionIhl = inner.u8(0);
        if (!innerVersionIhl || (*innerVersionIhl >> 4) != 4 || inner.u8(9) != IPPROTO_ICMP
            || inner.rawU32(16) != m_probe.destination)
            return false;
        const size_t innerIhl = size_t(*innerVersionIhl & 0x0F) * 4;
        if (innerIhl < 20 || !inner.has(innerIhl, 8) || !MatchesRequest(inner.from(innerIhl), m_probe, false))
            return false;
        return setError(result, *source, *type, *icmp.u8(1));
    }

    void setAnswer(EchoResult &result, quint32 sender, int type, int code)
    {
        result.replied = true;
        result.error = EchoError::None;
        result.errorText.clear();
        result.fromAddress = AddressToText(sender);
        result.icmpType = type;
        result.icmpCode = code;
    }

    // An ICMP error counts as an answer, except one that this computer's own stack made up
    // about another address (the neighbour did not answer ARP): nothing on the network
    // answered then, and the probe waits out its time-out like any other unanswered one, so
    // that its end does not depend on what the neighbour table remembers from earlier probes.
    // Returns whether the exchange is over.
    bool setError(EchoResult &result, quint32 sender, int type, int code)
    {
        if (sender != 0 && sender != m_probe.destination && IsLocalAddress(sender)) {
            result.replied = false;
            result.error = EchoError::LocalFailure;
            result.errorText = QStringLiteral("No answer from ") + AddressToText(m_probe.destination)
                               + QStringLiteral(": this computer could not reach it");
            result.fromAddress = AddressToText(sender);
            result.icmpType = type;
            result.icmpCode = code;
            return false;
        }
        setAnswer(result, sender ? sender : m_probe.destination, type, code);
        return true;
    }

    int m_fd;
    IcmpSocketKind m_kind;
    Probe m_probe;
    std::array<unsigned char, 4096> m_buffer{};
};

} // namespace

QString IcmpNotPermittedMessage()
{
    return QStringLiteral("ICMP is not permitted for this user: neither a ping socket "
                          "(net.ipv4.ping_group_range does not include your group) nor a raw socket (the "
                          "program lacks cap_net_raw) could be opened. Allow it with: sudo sysctl -w "
                          "net.ipv4.ping_group_range=\"0 2147483647\", or: sudo setcap cap_net_raw+p ")
           + ProgramPath();
}

IcmpPermission CheckIcmpPermission(IcmpSocketKind kind)
{
    const OpenResult opened = OpenIcmpSocket(kind);
    IcmpPermission p;
    if (opened.fd >= 0) {
        ::close(opened.fd);
        p.allowed = true;
        p.kind = opened.kind;
    } else {
        p.message = opened.errorText;
    }
    return p;
}

EchoResult IcmpEchoClient::ping(const QString &address) const
{
    EchoResult result;
    result.ttl = m_ttl;

    Probe probe;
    in_addr dst{};
    if (address.isEmpty() || inet_pton(AF_INET, address.toLatin1().constData(), &dst) != 1) {
        result.error = EchoError::BadAddress;
        result.errorText = u'\'' + address + QStringLiteral("' is not an IPv4 address");
        return result;
    }
    probe.destination = dst.s_addr;

    const OpenResult opened = OpenIcmpSocket(m_kind);
    if (opened.fd < 0) {
        result.error = opened.error;
        result.errorText = opened.errorText;
        return result;
    }
    const UniqueFd socket(opened.fd);
    const int fd = socket.get();

    const int ttl = std::clamp(m_ttl, 1, 255);
    if (::setsockopt(fd, IPPROTO_IP, IP_TTL, &ttl, sizeof ttl) != 0) {
        result.error = EchoError::SocketError;
        result.errorText = QStringLiteral("Cannot set the TTL: ") + ErrnoText(errno);
        return result;
    }
    if (opened.kind == IcmpSocketKind::Datagram) {
        // Unreachable and time-exceeded answers reach a ping socket only through its error queue.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    } else {
        // A raw ICMP socket sees every ICMP packet of the host: let only possible answers wake us.
        icmp_filter filter{~((1u << ICMP_ECHOREPLY) | (1u << ICMP_DEST_UNREACH) | (1u << ICMP_TIME_EXCEEDED))};
        ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }

    const size_t dataSize = static_cast<size_t>(std::clamp(m_dataSize, 0, MaxDataSize));
    probe.sequence = NextSequence();
    probe.checkId = opened.kind == IcmpSocketKind::Raw;
    probe.id = probe.checkId ? ProcessEchoId() : 0;
    probe.cookieLength = std::min<size_t>(CookieSize, dataSize);
    const quint64 cookie = QRandomGenerator::global()->generate64();
    std::memcpy(probe.cookie.data(), &cookie, CookieSize);

    QByteArray packet(static_cast<qsizetype>(8 + dataSize), '\0');
    auto *p = reinterpret_cast<unsigned char *>(packet.data());
    p[0] = ICMP_ECHO;
    p[4] = probe.id >> 8;
    p[5] = probe.id & 0xFF;
    p[6] = probe.sequence >> 8;
    p[7] = probe.sequence & 0xFF;
    std::memcpy(p + 8, probe.cookie.data(), probe.cookieLength);
    for (size_t i = probe.cookieLength; i < dataSize; ++i)
        p[8 + i] = static_cast<unsigned char>(0x20 + i % 64);
    const quint16 sum = Checksum(p, static_cast<size_t>(packet.size()));
    p[2] = sum >> 8;
    p[3] = sum & 0xFF;

    EchoExchange exchange(fd, opened.kind, probe);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = dst;

    // An error queued on the socket makes sendto() fail with it: drain the queue and send again
    // rather than count the host dead.
    Clock::time_point sent;
    for (int attempt = 1;; ++attempt) {
        sent = Clock::now();
        if (::sendto(fd, packet.constData(), static_cast<size_t>(packet.size()), 0,
                     reinterpret_cast<const sockaddr *>(&to), sizeof to)
            == packet.size())
            break;
        const int err = errno;
        if (attempt >= SendAttempts || err == EPERM || err == EACCES || err == EINVAL || err == EMSGSIZE) {
            result.error = EchoError::SendError;
            result.errorText = QStringLiteral("Cannot send to ") + address + QStringLiteral(": ") + ErrnoText(err);
            return result;
        }
        EchoResult ignored;
        exchange.readErrorQueue(ignored);
    }

    const Clock::time_point deadline = sent + std::chrono::milliseconds(std::max(m_timeoutMs, 0));
    const short events = opened.kind == IcmpSocketKind::Datagram ? (POLLIN | POLLERR) : POLLIN;
    for (;;) {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd pfd{fd, events, 0};
        const int ready = ::poll(&pfd, 1, static_cast<int>(std::clamp<long long>(remaining, 0, 60000)));
        if (ready < 0 && errno != EINTR) {
            result.error = EchoError::SocketError;
            result.errorText = QStringLiteral("Waiting for the answer failed: ") + ErrnoText(errno);
            return result;
        }
        const Clock::time_point now = Clock::now();
        bool over = false;
        if (ready > 0 && (pfd.revents & POLLERR))
            over = exchange.readErrorQueue(result);
        if (!over && ready > 0 && (pfd.revents & POLLIN))
            over = exchange.readQueued(result);
        if (over) {
            if (result.replied)
                result.timeMs = static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(now - sent).count());
            return result;
        }
        if (now >= deadline) {
            if (result.error == EchoError::LocalFailure)
                return result;
            result.error = EchoError::Timeout;
            result.errorText = QStringLiteral("No answer from ") + address + QStringLiteral(" within ")
                               + QString::number(m_timeoutMs) + QStringLiteral(" ms");
            return result;
        }
    }
}
