#pragma once
#include "scan/AddressRange.h"
#include "scan/IcmpEcho.h"
#include "scan/SweepEngine.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace scan {

// What one sweep found, in address order.
struct SweepResult
{
    QString network; // as the scan names it: 192.168.1.0 for a /24, else the range's text
    AddressRange range;
    bool singleNetwork = true; // one /24: the scan keeps its single-network behaviour
    int sweep = 1;             // 1 for the first sweep, 2 for the second of a thorough scan
    int sweeps = 1;
    bool stopped = false; // ended by the user: the hosts found until then
    std::vector<SweepAnswer> answers;
    // Hosts of an on-link network that answered ARP but not the echo, when they are listed.
    QStringList arpOnly;
    QStringList addresses() const;
    bool isLast() const { return sweep >= sweeps; }
};

// How a scan probes: a permission check that runs before anything changes, and the sweep
// (created once, on the user-interface thread).
struct ScanProbe
{
    std::function<IcmpPermission()> checkPermission;
    std::function<std::unique_ptr<AddressSweep>()> makeSweep;
};

// Real ICMP echo through the program's shared socket: the permission check tells whether it
// opened.
ScanProbe IcmpScanProbe(const std::shared_ptr<SharedIcmpSocket> &socket);
// The same through a socket of its own (tests and tools that run without main()).
ScanProbe IcmpScanProbe();

} // namespace scan

// Sweeps a checked range, one or more sweeps back to back, each over the whole range. It holds
// no host list: answers are passed on in batches as they come, and each sweep's result at its
// end.
class NetworkScan : public QObject
{
    Q_OBJECT

public:
    // The addresses of one /24 network, .1 to .254.
    static constexpr int HostCount = 254;

    explicit NetworkScan(scan::ScanProbe probe, QObject *parent = nullptr);
    ~NetworkScan() override;

    scan::IcmpPermission checkPermission() const;
    // Starts `sweeps` sweeps of a checked range; false (and nothing starts) while running or
    // when the text was not checked. Returns at once.
    bool start(const scan::RangeCheck &range, int sweeps = 1, const scan::SweepOptions &options = {});
    bool isRunning() const { return m_running; }
    // Ends the scan at once: the running sweep's result, the hosts found so far, follows with
    // `stopped` set and as the last, then `finished`.
    void stop();
    // Ends the scan after the current sweep's result; no further sweep starts and `finished` is
    // not sent, also when called by a receiver of the last sweep's result.
    void abort();
    // The number of addresses a sweep probes (the progress goes up to it).
    int addressCount() const { return int(m_check.range.size()); }

Q_SIGNALS:
    void sweepStarted(int sweep);
    // Addresses done without a gap from the first, out of addressCount(); sent only when it moves.
    void progress(int position);
    // Addresses that answered the running sweep since the last batch, in address order.
    void answersFound(const std::vector<scan::SweepAnswer> &answers);
    void sweepFinished(const scan::SweepResult &result);
    // After the last sweep's result.
    void finished();

private:
    void startSweep();
    void sweepEnded(const scan::SweepSummary &summary);

    scan::ScanProbe m_probe;
    std::unique_ptr<AddressSweep> m_engine;
    bool m_running = false;
    scan::RangeCheck m_check;
    scan::SweepOptions m_options;
    int m_sweep = 0;
    int m_sweeps = 1;
    quint64 m_run = 0; // moves on with every start and abort
    std::vector<scan::SweepAnswer> m_answers;
};
