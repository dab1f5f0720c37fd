#include "scan/IcmpEcho.h"

#include "common/UniqueFd.h"
#include "net/Interfaces.h"
#include "scan/IPUtils.h"
#include "scan/IcmpReply.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

#include <arpa/inet.h>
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
#include <system_error>

using namespace scan;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int MaxDataSize = 65507 - 8; // the largest ICMP payload an IPv4 datagram carries
constexpr int SendAttempts = 3;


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

QString ProgramPath()
{
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return path.isEmpty() ? QCoreApplication::translate("IcmpEcho", "<path of the program>") : path;
}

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

OpenedIcmpSocket OpenIcmpSocketImpl(IcmpSocketKind kind)
{
    OpenedIcmpSocket r;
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
                              ? QCoreApplication::translate("IcmpEcho",
                                                            "A ping socket may not be opened: "
                                                            "net.ipv4.ping_group_range does not include your group")
                              : QCoreApplication::translate("IcmpEcho", "Cannot open a ping socket: %1")
                                    .arg(ErrnoText(datagramErr));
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
        r.errorText =
            IsPermissionError(rawErr)
                ? QCoreApplication::translate("IcmpEcho",
                                              "A raw ICMP socket may not be opened: the program lacks cap_net_raw")
                : QCoreApplication::translate("IcmpEcho", "Cannot open a raw ICMP socket: %1").arg(ErrnoText(rawErr));
        return r;
    }
    // A kernel without ping sockets answers EPROTONOSUPPORT/EAFNOSUPPORT: the raw socket's
    // verdict alone decides then.
    const bool datagramRefused = IsPermissionError(datagramErr) || datagramErr == EPROTONOSUPPORT ||
                                 datagramErr == EAFNOSUPPORT || datagramErr == ESOCKTNOSUPPORT;
    if (datagramRefused && IsPermissionError(rawErr)) {
        r.error = EchoError::NotPermitted;
        r.errorText = IcmpNotPermittedMessage();
    } else {
        r.error = EchoError::SocketError;
        r.errorText = QCoreApplication::translate("IcmpEcho", "Cannot open an ICMP socket: %1")
                          .arg(ErrnoText(IsPermissionError(rawErr) ? datagramErr : rawErr));
    }
    return r;
}

// Answers to one request, read from either kind of socket.
class EchoExchange
{
public:
    EchoExchange(int fd, IcmpSocketKind kind, const EchoSignature &probe, const Interfaces *interfaces,
                 EchoAnswers answers)
        : m_fd(fd), m_kind(kind), m_probe(probe), m_judge(probe, answers, interfaces)
    {
    }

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
            ReceivedIcmp received;
            received.input = m_kind == IcmpSocketKind::Datagram ? IcmpInput::PingSocket : IcmpInput::RawSocket;
            received.data = QByteArrayView(m_buffer.data(), n);
            received.from = from.sin_addr.s_addr;
            if (take(MatchIcmpReply(received, m_probe), result))
                return true;
        }
        return false;
    }

    // Drains the error queue of a ping socket (IP_RECVERR); an ICMP error answering the
    // probe fills `result`.
    bool readErrorQueue(EchoResult &result)
    {
        bool answered = false;
        for (int i = 0; i < 64; ++i) {
            ErrorQueueEntry entry;
            ReceivedIcmp received;
            if (!ReadErrorQueue(m_fd, m_buffer.data(), m_buffer.size(), entry, received))
                break;
            if (answered)
                continue; // keep draining
            answered = take(MatchIcmpReply(received, m_probe), result);
        }
        // A pending socket error would keep poll() reporting POLLERR: clear it.
        int soError = 0;
        socklen_t len = sizeof soError;
        ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
        return answered;
    }

private:
    bool take(const IcmpMatch &match, EchoResult &result) { return m_judge.take(match, result); }

    int m_fd;
    IcmpSocketKind m_kind;
    EchoSignature m_probe;
    EchoJudge m_judge;
    std::array<char, 4096> m_buffer{};
};

void SetAnswer(EchoResult &result, const IcmpMatch &match)
{
    result.replied = true;
    result.error = EchoError::None;
    result.errorText.clear();
    result.fromAddress = AddressToText(match.sender);
    result.icmpType = match.type;
    result.icmpCode = match.code;
}

} // namespace

EchoJudge::EchoJudge(const EchoSignature &probe, EchoAnswers answers, const Interfaces *interfaces)
    : m_probe(probe), m_answers(answers), m_interfaces(interfaces)
{
}

EchoJudge::~EchoJudge() = default;

bool EchoJudge::take(const IcmpMatch &match, EchoResult &result)
{
    switch (match.kind) {
    case IcmpMatch::Kind::NotOurs:
        return false;
    case IcmpMatch::Kind::EchoReply:
        // A reply from another address (a broadcast answer, a rewriting middlebox) does not
        // show that the probed address is there.
        if (m_answers == EchoAnswers::ReplyOnly && match.sender != m_probe.destination)
            return false;
        SetAnswer(result, match);
        return true;
    case IcmpMatch::Kind::Error:
        break;
    }
    if (m_answers == EchoAnswers::ReplyOnly) {
        // A router's "unreachable" says nobody answered: kept for the error text, and the
        // probe waits out its time-out like any other unanswered one.
        result.fromAddress = AddressToText(match.sender);
        result.icmpType = match.type;
        result.icmpCode = match.code;
        return false;
    }
    // Where errors count, any ICMP error is an answer, except one that this computer's own
    // stack made up about another address (the neighbour did not answer ARP): nothing on
    // the network answered then, and the probe waits out its time-out like any other
    // unanswered one, so that its end does not depend on what the neighbour table
    // remembers from earlier probes. Own addresses come from the interface list, not from
    // trying to bind the sender's address: with net.ipv4.ip_nonlocal_bind=1 that succeeds
    // for any address.
    if (match.sender != m_probe.destination && m_interfaces) {
        if (!m_own)
            m_own = std::make_unique<net::InterfaceList>(m_interfaces->list());
        if (IsOwnStackError(match, m_probe.destination, *m_own)) {
            result.replied = false;
            result.error = EchoError::LocalFailure;
            result.errorText = QCoreApplication::translate("IcmpEcho",
                                                           "No answer from %1: this computer could not reach it")
                                   .arg(AddressToText(m_probe.destination));
            result.fromAddress = AddressToText(match.sender);
            result.icmpType = match.type;
            result.icmpCode = match.code;
            return false;
        }
    }
    SetAnswer(result, match);
    return true;
}

OpenedIcmpSocket scan::OpenIcmpSocket(IcmpSocketKind kind)
{
    return OpenIcmpSocketImpl(kind);
}

bool scan::ReadErrorQueue(int fd, char *buffer, std::size_t size, ErrorQueueEntry &entry, ReceivedIcmp &received)
{
    static_assert(alignof(ErrorQueueEntry) >= alignof(cmsghdr));
    iovec iov{buffer, size};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = entry.control.data();
    msg.msg_controllen = entry.control.size();
    const ssize_t n = ::recvmsg(fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (n < 0)
        return false;
    received.input = IcmpInput::ErrorQueue;
    received.data = QByteArrayView(buffer, n);
    received.control = QByteArrayView(entry.control.data(), qsizetype(msg.msg_controllen));
    return true;
}

void scan::PrepareIcmpSocket(int fd, IcmpSocketKind kind)
{
    if (kind == IcmpSocketKind::Datagram) {
        // Unreachable and time-exceeded answers reach a ping socket only through its error queue.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    } else {
        // A raw ICMP socket sees every ICMP packet of the host: let only possible answers wake us.
        icmp_filter filter{~((1u << ICMP_ECHOREPLY) | (1u << ICMP_DEST_UNREACH) | (1u << ICMP_TIME_EXCEEDED))};
        ::setsockopt(fd, SOL_RAW, ICMP_FILTER, &filter, sizeof filter);
    }
}

EchoSignature scan::NewEchoSignature(quint32 destination, IcmpSocketKind kind, int dataSize)
{
    EchoSignature probe;
    probe.destination = destination;
    probe.sequence = NextSequence();
    probe.checkId = kind == IcmpSocketKind::Raw;
    probe.id = probe.checkId ? ProcessEchoId() : 0;
    const quint64 cookie = QRandomGenerator::global()->generate64();
    const size_t size = static_cast<size_t>(std::clamp(dataSize, 0, MaxDataSize));
    probe.cookie = QByteArray(reinterpret_cast<const char *>(&cookie),
                              qsizetype(std::min<size_t>(EchoCookieSize, size)));
    return probe;
}

QByteArray scan::EchoRequestBytes(const EchoSignature &probe, int dataSize)
{
    const size_t size = static_cast<size_t>(std::clamp(dataSize, 0, MaxDataSize));
    QByteArray packet(static_cast<qsizetype>(8 + size), '\0');
    auto *p = reinterpret_cast<unsigned char *>(packet.data());
    p[0] = ICMP_ECHO;
    p[4] = probe.id >> 8;
    p[5] = probe.id & 0xFF;
    p[6] = probe.sequence >> 8;
    p[7] = probe.sequence & 0xFF;
    std::memcpy(p + 8, probe.cookie.constData(), size_t(probe.cookie.size()));
    for (size_t i = size_t(probe.cookie.size()); i < size; ++i)
        p[8 + i] = static_cast<unsigned char>(0x20 + i % 64);
    const quint16 sum = InternetChecksum(p, static_cast<size_t>(packet.size()));
    p[2] = sum >> 8;
    p[3] = sum & 0xFF;
    return packet;
}

QString scan::IcmpNotPermittedMessage()
{
    return QCoreApplication::translate("IcmpEcho",
                                       "ICMP is not permitted for this user: neither a ping socket "
                                       "(net.ipv4.ping_group_range does not include your group) nor a raw socket (the "
                                       "program lacks cap_net_raw) could be opened. Allow it with: sudo sysctl -w "
                                       "net.ipv4.ping_group_range=\"0 2147483647\", or: sudo setcap cap_net_raw+p %1")
        .arg(ProgramPath());
}

IcmpPermission scan::CheckIcmpPermission(IcmpSocketKind kind)
{
    const OpenedIcmpSocket opened = OpenIcmpSocketImpl(kind);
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

    EchoSignature probe;
    in_addr dst{};
    if (address.isEmpty() || inet_pton(AF_INET, address.toLatin1().constData(), &dst) != 1) {
        result.error = EchoError::BadAddress;
        result.errorText = QCoreApplication::translate("IcmpEcho", "'%1' is not an IPv4 address").arg(address);
        return result;
    }
    probe.destination = dst.s_addr;

    const OpenedIcmpSocket opened = OpenIcmpSocketImpl(m_kind);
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
        result.errorText = QCoreApplication::translate("IcmpEcho", "Cannot set the TTL: %1").arg(ErrnoText(errno));
        return result;
    }
    PrepareIcmpSocket(fd, opened.kind);
    probe = NewEchoSignature(dst.s_addr, opened.kind, m_dataSize);
    const QByteArray packet = EchoRequestBytes(probe, m_dataSize);

    EchoExchange exchange(fd, opened.kind, probe, m_interfaces.get(), m_answers);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr = dst;

    // An error queued on the socket makes sendto() fail with it: drain the queue and send again
    // rather than count the host dead.
    Clock::time_point sent;
    for (int attempt = 1;; ++attempt) {
        sent = Clock::now();
        if (::sendto(fd, packet.constData(), static_cast<size_t>(packet.size()), 0,
                     reinterpret_cast<const sockaddr *>(&to), sizeof to) == packet.size())
            break;
        const int err = errno;
        if (attempt >= SendAttempts || err == EPERM || err == EACCES || err == EINVAL || err == EMSGSIZE) {
            result.error = EchoError::SendError;
            result.errorText =
                QCoreApplication::translate("IcmpEcho", "Cannot send to %1: %2").arg(address, ErrnoText(err));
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
            result.errorText =
                QCoreApplication::translate("IcmpEcho", "Waiting for the answer failed: %1").arg(ErrnoText(errno));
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
            result.errorText = QCoreApplication::translate("IcmpEcho", "No answer from %1 within %2 ms")
                                   .arg(address, QString::number(m_timeoutMs));
            if (result.icmpType >= 0)
                result.errorText += QCoreApplication::translate("IcmpEcho", " (%1 reported ICMP type %2, code %3)")
                                        .arg(result.fromAddress, QString::number(result.icmpType),
                                             QString::number(result.icmpCode));
            return result;
        }
    }
}

QString scan::ErrnoText(int err)
{
    // strerror() shares one buffer between threads; the category's text comes from strerror_r.
    return QString::fromLocal8Bit(std::generic_category().message(err).c_str());
}
