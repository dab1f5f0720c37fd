#pragma once
#include "common/NamedWorker.h"
#include "ports/ManagementPorts.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ports {

// What one port scan probes: every address on every port, addresses in row order and ports in
// list order. Probe (host h, entry e) is number h * ports.size() + e.
struct PortScanRequest
{
    static constexpr int DefaultTimeoutMs = 2000;
    // Enough for every probe of a /24 on the default list at once, so that dead addresses cost
    // one time-out in all rather than one per batch.
    static constexpr int DefaultMaxInFlight = 2048;

    QStringList addresses; // dotted text; a text that is no IPv4 address counts as closed
    QList<ProbePort> ports;
    // The kept connection: the same host and port twice in a row count as open without a second
    // connect once the first succeeded.
    bool alternate = false;
    int timeoutMs = DefaultTimeoutMs;
    int maxInFlight = DefaultMaxInFlight;

    int probeCount() const { return int(addresses.size() * ports.size()); }
};

// One finished probe.
struct PortProbeOutcome
{
    int host = 0;
    int entry = 0;
    bool open = false;
    bool operator==(const PortProbeOutcome &) const = default;
};

} // namespace ports

Q_DECLARE_METATYPE(ports::PortProbeOutcome)

namespace ports {

// The open ports of every address, in the order of the request.
struct PortScanResult
{
    QStringList addresses;
    QList<QStringList> openPorts; // per address: the open entries' port texts, in list order
    // The "Ports" cell of address h: its open ports joined with "," and no spaces.
    QString portsCell(int host) const { return openPorts.value(host).join(u','); }
};

} // namespace ports

Q_DECLARE_METATYPE(ports::PortScanResult)

namespace ports {

// One TCP connect to make. The address is in host byte order.
struct ConnectAttempt
{
    int id = 0;
    quint32 address = 0;
    quint16 port = 0;
};

} // namespace ports

// Hands connect attempts to a runner and hears how they ended. Used on the runner's thread only.
class ConnectSchedule
{
public:
    virtual ~ConnectSchedule() = default;
    // An attempt that may start now, or nothing when none may (yet).
    virtual std::optional<ports::ConnectAttempt> next() = 0;
    // Attempt `id` has ended: connected, or refused, unreachable or timed out.
    virtual void done(int id, bool open) = 0;
    // Nothing will start any more once the attempts in flight have ended.
    virtual bool exhausted() const = 0;
    // The runner is about to wait for its attempts: a good moment to report what has ended.
    virtual void idle() {}
};

namespace ports {

struct ConnectLimits
{
    int timeoutMs = PortScanRequest::DefaultTimeoutMs; // per attempt
    int maxInFlight = PortScanRequest::DefaultMaxInFlight;
};

// Runs a schedule's attempts on the calling thread, at most maxInFlight at once, each ended by
// its own time-out, and returns once the schedule is exhausted and nothing is in flight, or soon
// after `stop` is set.
using ConnectRunner = std::function<void(ConnectSchedule &, const ConnectLimits &, const std::atomic<bool> &stop)>;

} // namespace ports

// The probes of one request, as attempts. With the main method every probe is one attempt.
// With the alternate method, consecutive probes of the same host text and port form one chain:
// its probes connect one after the other until one succeeds, and every probe after that counts
// open without a connect of its own. Addresses that are not IPv4 text are closed at once.
class PortScanSchedule : public ConnectSchedule
{
public:
    explicit PortScanSchedule(const ports::PortScanRequest &request);

    std::optional<ports::ConnectAttempt> next() override;
    void done(int id, bool open) override;
    bool exhausted() const override;

    // The probes decided since the last call, in the order they were decided.
    std::vector<ports::PortProbeOutcome> takeOutcomes();
    // Closes every probe not decided yet (a runner that gave up) and reports them.
    void closeUndecided();
    int decidedCount() const { return m_decided; }
    bool complete() const { return m_decided == int(m_open.size()); }
    ports::PortScanResult result() const;

private:
    struct Chain
    {
        quint32 address = 0;
        quint16 port = 0;
        int first = 0; // first probe number
        int count = 0; // probes in the chain
        int next = 0;  // the member the next attempt decides
        bool inFlight = false;
    };
    void decide(int probe, bool open);

    ports::PortScanRequest m_request;
    std::vector<Chain> m_chains;
    std::deque<int> m_ready; // chains that may start an attempt, in request order
    int m_inFlight = 0;
    std::vector<signed char> m_open; // per probe: -1 undecided, 0 closed, 1 open
    int m_decided = 0;
    std::vector<ports::PortProbeOutcome> m_outcomes;
};

// The port scan engine: runs a request on a worker thread it owns ("qrvn-ports") and reports
// back on its own thread. It holds no host list and reads no control.
class PortScan : public QObject
{
    Q_OBJECT

public:
    explicit PortScan(ports::ConnectRunner runner, QObject *parent = nullptr);
    ~PortScan() override; // stops a running scan and joins its thread

    // Starts the request and returns at once; false (nothing starts) while running or without a
    // runner. A request without probes finishes at once, through the event loop.
    bool start(const ports::PortScanRequest &request);
    bool isRunning() const { return m_running; }
    // Ends a running scan: its attempts are dropped and neither progress nor `finished` follows.
    void stop();

Q_SIGNALS:
    // After each finished probe, with the number finished so far.
    void probeFinished(const ports::PortProbeOutcome &outcome, int finishedCount);
    void finished(const ports::PortScanResult &result);

private:
    void deliver(quint64 run, const std::vector<ports::PortProbeOutcome> &outcomes);
    void complete(quint64 run, const ports::PortScanResult &result);

    ports::ConnectRunner m_runner;
    NamedWorker m_worker{"qrvn-ports"};
    bool m_running = false;
    std::atomic<bool> m_stop{false};
    quint64 m_run = 0;
    int m_reported = 0;
};
