#pragma once
#include "common/NamedWorker.h"
#include "scan/AddressRange.h"
#include "scan/IcmpEcho.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class SharedIcmpSocket;
namespace scan {

struct ReceivedIcmp;

} // namespace scan

namespace scan {

// One answering host of a sweep.
struct SweepAnswer
{
    quint32 address = 0; // host byte order
    int timeMs = 0;
    int ttl = 0;
    QString addressText() const;
};

// How one sweep probes.
struct SweepOptions
{
    static constexpr int DefaultRate = 10000;
    static constexpr int DefaultBurst = 256;
    static constexpr int DefaultAdaptiveFloorMs = 500;
    static constexpr int DefaultAdaptiveFactor = 4;
    // What the options allow.
    static constexpr int MinRate = 10;
    static constexpr int MaxRate = 100000;
    static constexpr int MaxAdaptiveFactor = 20;

    // How long each address is waited for after its request went out.
    int timeoutMs = IcmpEchoClient::DefaultTimeoutMs;
    // Echo requests per second once the first `burst` have gone out at once (so a /24 is
    // probed all at the same moment, as it always has been).
    int rate = DefaultRate;
    int burst = DefaultBurst;
    int ttl = IcmpEchoClient::DefaultTtl;
    int dataSize = IcmpEchoClient::DefaultDataSize; // at least EchoCookieSize
    // Off: every address waits `timeoutMs`. On: once an answer has come, an address waits
    // `adaptiveFactor` times the slowest round trip seen so far, at least `adaptiveFloorMs` (a
    // phone asleep on Wi-Fi answers late) and at most `timeoutMs`. A reply later than the wait
    // its address was given does not count, but it still teaches the wait for the rest.
    bool adaptiveWait = false;
    int adaptiveFloorMs = DefaultAdaptiveFloorMs;
    int adaptiveFactor = DefaultAdaptiveFactor;
};

// How a sweep ended.
struct SweepSummary
{
    quint64 addresses = 0;
    quint64 sent = 0;       // requests that left
    quint64 answered = 0;   // addresses that answered within their wait
    quint64 sendErrors = 0; // addresses whose request could not be sent
    QString firstSendError; // the first such failure, e.g. "Cannot send to 10.0.0.1: Network is unreachable"
    int waitMs = 0;         // the wait the last addresses were given
    bool stopped = false;   // ended by stop()
    qint64 elapsedMs = 0;
};

} // namespace scan

// One sweep over a range, as the network scan drives it: the engine below, or a fake in tests.
class AddressSweep : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts one sweep and returns at once; false when nothing starts.
    virtual bool start(const AddressRange &range, const scan::SweepOptions &options) = 0;
    virtual bool isRunning() const = 0;
    // Ends a running sweep at once: what was found so far is sent as the last `found`, then
    // `finished` with `stopped` set. Nothing is sent afterwards.
    virtual void stop() = 0;

Q_SIGNALS:
    // Addresses that answered since the last batch, in address order.
    void found(const std::vector<scan::SweepAnswer> &answers);
    // Addresses done (answered, timed out or failed to send), counted from the first in address
    // order without a gap; sent only when it moves.
    void progress(quint64 position);
    void finished(const scan::SweepSummary &summary);
};

// Sweeps any range of up to AddressRange::MaxAddresses addresses through the program's one
// ICMP socket: one sender (a named worker) paces the echo requests, the socket's receiver thread matches
// each reply to its address by identifier, sequence and cookie, and every address has its own
// deadline. State is a few bytes per address; no thread per address. Results reach the
// object's thread in batches, at most every BatchIntervalMs, driven by a timer there.
class SweepEngine : public AddressSweep
{
    Q_OBJECT

public:
    static constexpr int BatchIntervalMs = 50;

    explicit SweepEngine(std::shared_ptr<SharedIcmpSocket> socket, QObject *parent = nullptr);
    ~SweepEngine() override; // stops a running sweep

    // Starts one sweep and returns at once; false (nothing starts) while one runs, for an empty
    // range, or when the socket did not open (permission() says why).
    bool start(const AddressRange &range, const scan::SweepOptions &options = {}) override;
    bool isRunning() const override { return m_running; }
    // Ends a running sweep at once (within a few milliseconds).
    void stop() override;

private:
    using Clock = std::chrono::steady_clock;
    enum class Slot : quint8 { Unsent, Pending, Answered, Expired, Failed };

    void run();
    void take(const scan::ReceivedIcmp &received);
    void poll();
    void end(bool stopped);
    void haltSender();
    int waitMsLocked() const;
    // Sends the request to slot `index`, trying at most `attempts` times (a full buffer is
    // waited for); 0 or the errno of the last attempt.
    int sendOne(quint64 index, int attempts);
    scan::EchoSignature signature(quint64 index) const;

    std::shared_ptr<SharedIcmpSocket> m_socket;
    QTimer m_timer;
    bool m_running = false;

    // Fixed for one run.
    AddressRange m_range;
    scan::SweepOptions m_options;
    scan::IcmpSocketKind m_kind = scan::IcmpSocketKind::Auto;
    quint16 m_id = 0;
    quint16 m_sequenceBase = 0;
    quint32 m_token = 0; // the first half of every cookie of this run; the address's index is the rest
    Clock::time_point m_started;
    int m_listener = 0;
    std::atomic<bool> m_stop{false};

    // Shared by the sender, the receiver and the object's thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Slot> m_slots;
    std::vector<quint64> m_sentUs; // microseconds after the start
    quint64 m_doneFront = 0;       // every slot before it is done
    int m_slowestMs = -1;          // slowest round trip seen; -1 before the first
    bool m_over = false;
    scan::SweepSummary m_summary;
    std::vector<scan::SweepAnswer> m_pending;

    quint64 m_reportedPosition = 0;

    // Runs run() for one sweep and is stopped at its end; last, so that it goes first.
    NamedWorker m_sender{"qrvn-sweep"};
};
