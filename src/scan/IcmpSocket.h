#pragma once
#include "common/NamedWorker.h"
#include "scan/IcmpEcho.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class Interfaces;

namespace scan {

// One echo request sent through the shared socket.
struct EchoRequest
{
    int ttl = IcmpEchoClient::DefaultTtl;
    int timeoutMs = IcmpEchoClient::DefaultTimeoutMs;
    int dataSize = IcmpEchoClient::DefaultDataSize;
    EchoAnswers answers = EchoAnswers::ReplyOnly;
};

} // namespace scan

// The program's one ICMP socket: opened in main() while the program may still hold
// CAP_NET_RAW, then used by every echo of the run (the sweep's workers, gateway discovery) from
// any number of threads at once. One receiver thread reads the socket and hands each answer to
// the request waiting for it, found by sequence number and cookie (and identifier on a raw
// socket; a ping socket's kernel rewrites it). Each request carries its own TTL as a control
// message, so a TTL-1 echo does not change the TTL of requests sent beside it.
class SharedIcmpSocket
{
public:
    // A ping socket where net.ipv4.ping_group_range allows it, else a raw socket (CAP_NET_RAW
    // raised for socket() only). A socket that could not be opened answers every request with
    // the reason; `interfaces` tells this computer's own addresses (see IcmpEchoClient).
    static std::shared_ptr<SharedIcmpSocket> open(std::shared_ptr<const Interfaces> interfaces,
                                                  scan::IcmpSocketKind kind = scan::IcmpSocketKind::Auto);
    ~SharedIcmpSocket();
    SharedIcmpSocket(const SharedIcmpSocket &) = delete;
    SharedIcmpSocket &operator=(const SharedIcmpSocket &) = delete;

    // Allowed with the kind that opened, or the message that names the cause and both fixes.
    scan::IcmpPermission permission() const;

    // Sends one echo request and waits at most its time-out for the answer. Never throws.
    scan::EchoResult ping(const QString &address, const scan::EchoRequest &request = {});

    // For an engine that keeps many requests in flight without a thread each (SweepEngine):
    // sends one ready-made echo request now, with its own TTL, without waiting; 0 or the errno.
    int send(quint32 destination, const QByteArray &packet, int ttl);
    // Everything received that no ping() takes goes to each listener, on the receiver thread,
    // one at a time, while the socket's lock is held: a listener returns quickly and never calls
    // into the socket. Returns the listener's id, or 0 when the receiver could not start.
    using Listener = std::function<void(const scan::ReceivedIcmp &)>;
    int addListener(Listener listener);
    // Once it returns, the listener is not running and is never called again.
    void removeListener(int id);

    struct Waiter;

private:
    SharedIcmpSocket() = default;
    bool startReceiver();
    void receive();
    void readQueued();
    void readErrorQueue();
    void deliver(const scan::ReceivedIcmp &received);

    int m_fd = -1;
    int m_wake = -1; // eventfd that ends the receiver
    scan::IcmpSocketKind m_kind = scan::IcmpSocketKind::Auto;
    scan::EchoError m_openError = scan::EchoError::None;
    QString m_openErrorText;
    std::shared_ptr<const Interfaces> m_interfaces;

    std::mutex m_mutex;
    std::condition_variable m_answered;
    std::vector<Waiter *> m_waiters;
    std::vector<std::pair<int, Listener>> m_listeners;
    int m_lastListener = 0;
    NamedWorker m_receiver{"qrvn-icmp"}; // runs receive() until m_wake ends it
    bool m_receiving = false;
    bool m_stop = false;
    std::vector<char> m_buffer = std::vector<char>(4096);
};

namespace scan {

// Gives up CAP_NET_RAW for the rest of the run: clears it from the permitted, effective and
// inheritable sets of the calling thread, which must be the only one (threads created later
// inherit the sets). Returns the empty text, or why it failed.
QString DropNetRaw();

} // namespace scan
