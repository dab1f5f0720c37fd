#pragma once
#include "scan/IcmpEcho.h"
#include "scan/NetworkText.h"
#include "scan/PingThread.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

// One answering host of a sweep.
struct SweepAnswer
{
    quint32 address = 0; // host byte order
    int timeMs = 0;
    int ttl = 0;
    QString addressText() const;
};

// What one sweep found, in address order.
struct SweepResult
{
    QString network; // e.g. 192.168.1.0
    int sweep = 1;   // 1 for the first sweep, 2 for the second of a thorough scan
    int sweeps = 1;
    std::vector<SweepAnswer> answers;
    // Hosts of an on-link network that answered ARP but not the echo, when they are listed.
    QStringList arpOnly;
    QStringList addresses() const;
    bool isLast() const { return sweep >= sweeps; }
};

// How a sweep probes: a permission check that runs before anything changes, and one probe per
// worker (created on the user-interface thread, called on the worker's thread).
struct ScanProbe
{
    std::function<IcmpPermission()> checkPermission;
    std::function<EchoProbe()> makeProbe;
};

// Real ICMP echo through the program's shared socket: the permission check tells whether it
// opened; probes wait `timeoutMs`.
ScanProbe IcmpScanProbe(std::shared_ptr<SharedIcmpSocket> socket, int timeoutMs = IcmpEchoClient::DefaultTimeoutMs);
// The same through a socket of its own (tests and tools that run without main()).
ScanProbe IcmpScanProbe(int timeoutMs = IcmpEchoClient::DefaultTimeoutMs);

// Sweeps one /24 network: 254 ping workers, .1 to .254, all at once; one or more sweeps back to
// back. The workers' done flags are polled every 50 ms on the object's thread; it holds no host
// list and reports what it found.
class NetworkScan : public QObject
{
    Q_OBJECT

public:
    static constexpr int HostCount = 254;
    static constexpr int PollIntervalMs = 50;

    explicit NetworkScan(ScanProbe probe, QObject *parent = nullptr);
    ~NetworkScan() override; // waits for running workers (at most one probe time-out)

    IcmpPermission checkPermission() const;
    // Starts `sweeps` sweeps of a checked network; false (and nothing starts) while running or
    // when the network was not checked. Returns at once.
    bool start(const NetworkCheck &network, int sweeps = 1);
    bool isRunning() const { return m_running; }
    // Ends the scan after the current sweep's result (its workers are waited for); no further
    // sweep starts and `finished` is not sent, also when called by a receiver of the last
    // sweep's result.
    void abort();

Q_SIGNALS:
    void sweepStarted(int sweep);
    // Workers done without a gap from .1 on, out of HostCount; sent only when it moves.
    void progress(int position);
    void sweepFinished(const SweepResult &result);
    // After the last sweep's result.
    void finished();

private:
    void startSweep();
    void poll();
    void finishSweep();

    ScanProbe m_probe;
    QTimer m_timer;
    bool m_running = false;
    NetworkCheck m_network;
    int m_sweep = 0;
    int m_sweeps = 1;
    quint64 m_run = 0; // moves on with every start and abort
    std::vector<std::unique_ptr<TPingThread>> m_workers;
    int m_finishedInOrder = 0;
};
