#include "scan/IcmpSocket.h"

#include "scan/IPUtils.h"
#include "scan/IcmpReply.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/capability.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>

using namespace scan;

namespace {

using Clock = std::chrono::steady_clock;

// An ICMP error for one request makes the next send on the socket fail once with it (the
// kernel reports a pending socket error there). With the requests of 254 workers on one socket,
// a burst of errors about other requests (this computer's own "unreachable" for every
// neighbour that did not answer ARP in the previous sweep) can fail many sends in a row: each
// failure clears one error, so the send is tried again, for a bounded time.
constexpr auto SendRetryTime = std::chrono::milliseconds(250);

bool IsLastingSendError(int err)
{
    return err == EPERM || err == EACCES || err == EINVAL || err == EMSGSIZE || err == EBADF || err == ENOTSOCK;
}

} // namespace

struct SharedIcmpSocket::Waiter
{
    Waiter(const EchoSignature &signature, EchoAnswers answers, const Interfaces *interfaces)
        : probe(signature), judge(signature, answers, interfaces)
    {
    }
    EchoSignature probe;
    EchoJudge judge;
    EchoResult result;
    bool over = false;
    Clock::time_point answeredAt;
};

std::shared_ptr<SharedIcmpSocket> SharedIcmpSocket::open(std::shared_ptr<const Interfaces> interfaces,
                                                         IcmpSocketKind kind)
{
    std::shared_ptr<SharedIcmpSocket> s(new SharedIcmpSocket());
    s->m_interfaces = std::move(interfaces);
    const OpenedIcmpSocket opened = OpenIcmpSocket(kind);
    if (opened.fd < 0) {
        s->m_openError = opened.error;
        s->m_openErrorText = opened.errorText;
        return s;
    }
    s->m_fd = opened.fd;
    s->m_kind = opened.kind;
    PrepareIcmpSocket(s->m_fd, s->m_kind);
    // Every answer of a sweep lands in this one socket's queue, and every request to a neighbour
    // that has not answered ARP stays charged to its send buffer until the kernel gives up on
    // it (3 s): ask for room for all of a sweep's, twice over (the kernel caps the request at
    // net.core.rmem_max and wmem_max, and doubles it).
    const int buffer = 4 * 1024 * 1024;
    ::setsockopt(s->m_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    ::setsockopt(s->m_fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    return s;
}

SharedIcmpSocket::~SharedIcmpSocket()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    if (m_wake >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake, &one, sizeof one);
    }
    m_receiver.stop();
    if (m_wake >= 0)
        ::close(m_wake);
    if (m_fd >= 0)
        ::close(m_fd);
}

IcmpPermission SharedIcmpSocket::permission() const
{
    IcmpPermission p;
    p.allowed = m_fd >= 0;
    p.kind = m_kind;
    if (!p.allowed)
        p.message = m_openErrorText;
    return p;
}

// The receiver starts with the first request, so that it is created after main() has given
// up the capability (a thread keeps the sets it was created with).
bool SharedIcmpSocket::startReceiver()
{
    if (m_receiving)
        return true;
    if (m_wake < 0)
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wake < 0)
        return false;
    m_receiving = m_receiver.post([this] { receive(); });
    return m_receiving;
}

EchoResult SharedIcmpSocket::ping(const QString &address, const EchoRequest &request)
{
    EchoResult result;
    result.ttl = request.ttl;
    in_addr dst{};
    if (address.isEmpty() || inet_pton(AF_INET, address.toLatin1().constData(), &dst) != 1) {
        result.error = EchoError::BadAddress;
        result.errorText = QCoreApplication::translate("IcmpSocket", "'%1' is not an IPv4 address").arg(address);
        return result;
    }
    if (m_fd < 0) {
        result.error = m_openError;
        result.errorText = m_openErrorText;
        return result;
    }

    const EchoSignature probe = NewEchoSignature(dst.s_addr, m_kind, request.dataSize);
    const QByteArray packet = EchoRequestBytes(probe, request.dataSize);
    Waiter waiter(probe, request.answers, m_interfaces.get());
    {
        const std::lock_guard lock(m_mutex);
        if (!startReceiver()) {
            result.error = EchoError::SocketError;
            result.errorText = QCoreApplication::translate("IcmpSocket", "Cannot start reading the ICMP socket");
            return result;
        }
        m_waiters.push_back(&waiter);
    }
    auto unregister = [this, &waiter] {
        const std::lock_guard lock(m_mutex);
        m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), &waiter), m_waiters.end());
    };

    Clock::time_point sent;
    const Clock::time_point retryUntil = Clock::now() + SendRetryTime;
    // A full send buffer empties as the kernel gives up on unresolved neighbours: worth waiting
    // for as long as the request would wait for its answer.
    const Clock::time_point bufferWaitUntil = Clock::now() + std::chrono::milliseconds(std::max(request.timeoutMs, 0));
    for (int attempt = 1;; ++attempt) {
        sent = Clock::now();
        const int err = send(dst.s_addr, packet, request.ttl);
        if (err == 0)
            break;
        const bool bufferFull = err == EAGAIN || err == ENOBUFS;
        if (attempt > 1 && (Clock::now() >= (bufferFull ? bufferWaitUntil : retryUntil) || IsLastingSendError(err))) {
            unregister();
            result.error = EchoError::SendError;
            result.errorText =
                QCoreApplication::translate("IcmpSocket", "Cannot send to %1: %2").arg(address, ErrnoText(err));
            return result;
        }
        if (bufferFull) {
            // The send buffer is full: wait until requests held for unresolved neighbours leave it.
            pollfd p{m_fd, POLLOUT, 0};
            ::poll(&p, 1, 5);
        } else if (attempt > 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    const Clock::time_point deadline = sent + std::chrono::milliseconds(std::max(request.timeoutMs, 0));
    {
        std::unique_lock lock(m_mutex);
        m_answered.wait_until(lock, deadline, [&] { return waiter.over; });
        m_waiters.erase(std::remove(m_waiters.begin(), m_waiters.end(), &waiter), m_waiters.end());
    }
    result = waiter.result;
    result.ttl = request.ttl;
    if (waiter.over && result.replied) {
        result.timeMs = int(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::max(waiter.answeredAt, sent) - sent).count());
        return result;
    }
    result.replied = false;
    result.timeMs = -1;
    if (result.error != EchoError::LocalFailure) {
        result.error = EchoError::Timeout;
        result.errorText = QCoreApplication::translate("IcmpSocket", "No answer from %1 within %2 ms")
                               .arg(address, QString::number(request.timeoutMs));
        if (result.icmpType >= 0)
            result.errorText += QCoreApplication::translate("IcmpSocket", " (%1 reported ICMP type %2, code %3)")
                                    .arg(result.fromAddress, QString::number(result.icmpType),
                                         QString::number(result.icmpCode));
    }
    return result;
}

int SharedIcmpSocket::send(quint32 destination, const QByteArray &packet, int ttl)
{
    if (m_fd < 0)
        return EBADF;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = destination;
    iovec iov{const_cast<char *>(packet.constData()), size_t(packet.size())};
    alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int))> control{};
    msghdr msg{};
    msg.msg_name = &to;
    msg.msg_namelen = sizeof to;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control.data();
    msg.msg_controllen = control.size();
    cmsghdr *cmsg = CMSG_FIRSTHDR(&msg);
    cmsg->cmsg_level = SOL_IP;
    cmsg->cmsg_type = IP_TTL;
    cmsg->cmsg_len = CMSG_LEN(sizeof(int));
    const int clamped = std::clamp(ttl, 1, 255);
    std::memcpy(CMSG_DATA(cmsg), &clamped, sizeof clamped);
    const ssize_t n = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL);
    if (n == packet.size())
        return 0;
    return n < 0 ? errno : EMSGSIZE;
}

int SharedIcmpSocket::addListener(Listener listener)
{
    const std::lock_guard lock(m_mutex);
    if (m_fd < 0 || !startReceiver())
        return 0;
    m_listeners.emplace_back(++m_lastListener, std::move(listener));
    return m_lastListener;
}

void SharedIcmpSocket::removeListener(int id)
{
    const std::lock_guard lock(m_mutex);
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const auto &l) { return l.first == id; }),
                      m_listeners.end());
}

void SharedIcmpSocket::receive()
{
    const short events = POLLIN | POLLERR;
    for (;;) {
        std::array<pollfd, 2> fds{pollfd{m_fd, events, 0}, pollfd{m_wake, POLLIN, 0}};
        const int ready = ::poll(fds.data(), fds.size(), -1);
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[1].revents & POLLIN) {
            const std::lock_guard lock(m_mutex);
            if (m_stop)
                return;
        }
        if (fds[0].revents & POLLERR)
            readErrorQueue();
        if (fds[0].revents & POLLIN)
            readQueued();
    }
}

void SharedIcmpSocket::readQueued()
{
    for (int i = 0; i < 512; ++i) { // bounded: errors and the stop request are looked at between batches
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (n < 0)
            return;
        ReceivedIcmp received;
        received.input = m_kind == IcmpSocketKind::Datagram ? IcmpInput::PingSocket : IcmpInput::RawSocket;
        received.data = QByteArrayView(m_buffer.data(), n);
        received.from = from.sin_addr.s_addr;
        deliver(received);
    }
}

void SharedIcmpSocket::readErrorQueue()
{
    for (int i = 0; i < 512; ++i) {
        ErrorQueueEntry entry;
        ReceivedIcmp received;
        if (!ReadErrorQueue(m_fd, m_buffer.data(), m_buffer.size(), entry, received))
            break;
        deliver(received);
    }
    // A pending socket error would keep poll() reporting POLLERR: clear it.
    int soError = 0;
    socklen_t len = sizeof soError;
    ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &soError, &len);
}

// Each answer belongs to at most one request: sequence numbers and cookies differ.
void SharedIcmpSocket::deliver(const ReceivedIcmp &received)
{
    const Clock::time_point now = Clock::now();
    const std::lock_guard lock(m_mutex);
    for (Waiter *w : m_waiters) {
        if (w->over)
            continue;
        const IcmpMatch match = MatchIcmpReply(received, w->probe);
        if (match.kind == IcmpMatch::Kind::NotOurs)
            continue;
        if (w->judge.take(match, w->result)) {
            w->over = true;
            w->answeredAt = now;
            m_answered.notify_all();
        }
        return;
    }
    for (const auto &l : m_listeners)
        l.second(received);
}

QString scan::DropNetRaw()
{
    cap_t caps = cap_get_proc();
    if (!caps)
        return QStringLiteral("cannot read the capabilities: ") + ErrnoText(errno);
    const cap_value_t netRaw[] = {CAP_NET_RAW};
    QString error;
    if (cap_set_flag(caps, CAP_EFFECTIVE, 1, netRaw, CAP_CLEAR) != 0 ||
        cap_set_flag(caps, CAP_PERMITTED, 1, netRaw, CAP_CLEAR) != 0 ||
        cap_set_flag(caps, CAP_INHERITABLE, 1, netRaw, CAP_CLEAR) != 0 || cap_set_proc(caps) != 0)
        error = QStringLiteral("cannot give up cap_net_raw: ") + ErrnoText(errno);
    cap_free(caps);
    return error;
}
