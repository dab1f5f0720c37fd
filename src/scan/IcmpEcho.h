#pragma once
#include <QString>

#include "scan/IcmpReply.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

class Interfaces;

// ICMP echo (RFC 792) over an unprivileged ICMP datagram ("ping") socket, or over a raw socket
// when the program holds CAP_NET_RAW. Synchronous and unaware of threads: one client per thread.

namespace scan {

enum class IcmpSocketKind {
    Auto,     // a ping socket when allowed, else a raw socket
    Datagram, // SOCK_DGRAM, IPPROTO_ICMP (net.ipv4.ping_group_range)
    Raw,      // SOCK_RAW, IPPROTO_ICMP (CAP_NET_RAW)
};

// What ends a request as answered.
enum class EchoAnswers {
    // Only the echo reply to this request, from the probed address: a sweep must never list a
    // host because a router said it cannot reach it.
    ReplyOnly,
    // The echo reply, or an ICMP error about the request from the network (a router's time
    // exceeded names the gateway).
    ReplyOrError,
};

enum class EchoError {
    None,         // an answer arrived (see EchoAnswers)
    Timeout,      // nothing answering this request arrived within the time-out
    BadAddress,   // the destination is not a dotted IPv4 address
    NotPermitted, // neither socket kind may be opened by this user
    SocketError,  // the socket could not be opened or set up for another reason
    SendError,    // the request could not be sent (no route, refused by a firewall, ...)
    LocalFailure, // this computer's own stack reported the destination unreachable (no ARP answer)
};

struct EchoResult
{
    bool replied = false;
    int timeMs = -1;     // round trip in milliseconds; -1 without an answer
    int ttl = 128;       // the TTL the request was sent with
    QString fromAddress; // sender of the answer (the router for an ICMP error)
    int icmpType = -1;   // type of the answer: 0 echo reply, 3 unreachable, 11 time exceeded
    int icmpCode = -1;
    EchoError error = EchoError::Timeout;
    QString errorText;
};

struct IcmpPermission
{
    bool allowed = false;
    IcmpSocketKind kind = IcmpSocketKind::Auto; // the kind that opened when allowed
    QString message;                            // why not, and how to allow it, when not allowed
};

// Opens and closes one ICMP socket of the given kind (Auto: ping socket, then raw socket), so a
// scan can refuse to start with a message that says how to fix it.
IcmpPermission CheckIcmpPermission(IcmpSocketKind kind = IcmpSocketKind::Auto);

// The message for a user who may open neither socket kind: names both causes and both fixes.
QString IcmpNotPermittedMessage();

// The system's text for an errno value; safe to call from many probe threads at once.
QString ErrnoText(int err);

} // namespace scan

class IcmpEchoClient
{
public:
    // `interfaces` tells this computer's own addresses, so that an error its own stack made up
    // about an unreachable neighbour is not taken for an answer where errors count; without it
    // every ICMP error about the request counts then.
    explicit IcmpEchoClient(std::shared_ptr<const Interfaces> interfaces) : m_interfaces(std::move(interfaces)) {}

    static constexpr int DefaultTtl = 128;
    static constexpr int DefaultTimeoutMs = 2000;
    static constexpr int DefaultDataSize = 32;

    void setTimeout(int ms) { m_timeoutMs = ms; }
    int timeout() const { return m_timeoutMs; }
    void setTtl(int ttl) { m_ttl = ttl; }
    int ttl() const { return m_ttl; }
    void setDataSize(int bytes) { m_dataSize = bytes; }
    int dataSize() const { return m_dataSize; }
    void setSocketKind(scan::IcmpSocketKind kind) { m_kind = kind; }
    scan::IcmpSocketKind socketKind() const { return m_kind; }
    void setAnswers(scan::EchoAnswers answers) { m_answers = answers; }
    scan::EchoAnswers answers() const { return m_answers; }

    // Sends one echo request to the dotted address and waits at most the time-out for an
    // answer to it. Never throws; failures are values.
    scan::EchoResult ping(const QString &address) const;

private:
    std::shared_ptr<const Interfaces> m_interfaces;
    int m_timeoutMs = DefaultTimeoutMs;
    int m_ttl = DefaultTtl;
    int m_dataSize = DefaultDataSize;
    scan::IcmpSocketKind m_kind = scan::IcmpSocketKind::Auto;
    scan::EchoAnswers m_answers = scan::EchoAnswers::ReplyOnly;
};

// The pieces an ICMP echo is made of, shared by the client above and the program's one socket
// (scan/IcmpSocket.h).

namespace scan {

struct OpenedIcmpSocket
{
    int fd = -1; // owned by the caller
    IcmpSocketKind kind = IcmpSocketKind::Auto;
    EchoError error = EchoError::None;
    QString errorText;
};

// Opens a socket of the kind (Auto: a ping socket, else a raw socket with CAP_NET_RAW raised in
// this thread for socket() only); -1 and the reason when neither may be opened.
OpenedIcmpSocket OpenIcmpSocket(IcmpSocketKind kind);
// Lets ICMP errors reach a ping socket (its error queue) and lets only possible answers wake a
// raw one.
void PrepareIcmpSocket(int fd, IcmpSocketKind kind);
// Takes the next entry of a ping socket's error queue without waiting: its ICMP message in
// `buffer`, its ancillary data in `control`, both referred to by `received`. False when the
// queue is empty.
struct ErrorQueueEntry
{
    static constexpr std::size_t ControlSize = 512;
    alignas(8) std::array<char, ControlSize> control{};
};
bool ReadErrorQueue(int fd, char *buffer, std::size_t size, ErrorQueueEntry &entry, ReceivedIcmp &received);
// A new request's signature: a fresh sequence number and cookie, the process's identifier on a
// raw socket.
EchoSignature NewEchoSignature(quint32 destination, IcmpSocketKind kind, int dataSize);
// The echo request (type 8) with the signature and `dataSize` data bytes, checksummed.
QByteArray EchoRequestBytes(const EchoSignature &probe, int dataSize);

} // namespace scan

namespace net {
struct InterfaceList;
} // namespace net

// What one matched answer means for a request, by EchoAnswers; an error about the request
// from this computer's own stack never counts (see IcmpEchoClient).
class EchoJudge
{
public:
    EchoJudge(const scan::EchoSignature &probe, scan::EchoAnswers answers, const Interfaces *interfaces);
    ~EchoJudge();
    // Returns whether the request is answered (or otherwise over); fills `result`.
    bool take(const scan::IcmpMatch &match, scan::EchoResult &result);

private:
    scan::EchoSignature m_probe;
    scan::EchoAnswers m_answers;
    const Interfaces *m_interfaces;
    std::unique_ptr<net::InterfaceList> m_own; // read once, when the first error from elsewhere arrives
};
