#pragma once
#include "net/NeighbourTable.h"
#include "scan/NetworkScan.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>

namespace scan {

// A host of the scanned network that answered ARP but not the echo.
struct ArpOnlyHost
{
    QString address;
    QString mac;
    bool operator==(const ArpOnlyHost &) const = default;
};

// What the neighbour table says of the scanned range's hosts (.1 to .254 of a single network)
// that did not answer the echo, less this computer's own address; entries with a real MAC only, each address once,
// in address order. A network that is not on-link has no such entries, so it gets nothing.
// `scanAgeMs` is how long ago the scan started.
struct ArpOnlyCandidates
{
    // Confirmed by the neighbour itself since the scan started (REACHABLE, confirmed at most
    // scanAgeMs ago, or of unknown age), or set by hand (PERMANENT): present now.
    QList<ArpOnlyHost> confirmed;
    // Confirmed only before the scan: kept (STALE), being checked again (DELAY, PROBE), or
    // REACHABLE from an earlier confirmation. The host may have left since, however recent that
    // confirmation; the kernel's re-probe decides.
    QList<ArpOnlyHost> pending;
};
ArpOnlyCandidates ArpOnlyCandidatesOf(const SweepResult &result, const QList<net::NeighbourEntry> &neighbours,
                                      const QString &localAddress, qint64 scanAgeMs);

} // namespace scan

// The step after the sweep that decides the hosts that ignore ping. The sweep's echo made the
// kernel ask ARP for every address it held no entry for, and turned every STALE entry into
// DELAY: the kernel probes those again some seconds later (delay_first_probe_time, then
// unicast probes), and marks them REACHABLE or FAILED. So the step reads the table once, takes
// the confirmed hosts, and polls the table until the kernel has decided every pending one or
// the limit has passed; only hosts the kernel confirmed are taken. An entry still REACHABLE
// from before the scan is probed only once its reachable time has run out (up to 45 s): when
// that is beyond the limit, the host is not taken. It sends nothing itself.
class ArpOnlyCheck : public QObject
{
    Q_OBJECT

public:
    using Neighbours = std::function<net::NeighbourDump()>;

    // The kernel's defaults: 5 s of DELAY after the echo, then three unicast probes a second
    // apart; counted from the end of the sweep, which sent the echo, with a second to spare.
    static constexpr int DefaultLimitMs = 9000;
    static constexpr int PollMs = 200;

    explicit ArpOnlyCheck(Neighbours neighbours, QObject *parent = nullptr);

    // The longest wait for the kernel, for the checks started from now on.
    void setLimitMs(int ms) { m_limitMs = ms; }

    // Reads the table for the sweep's network; the scan started `scanAgeMs` ago. Returns false
    // when it decided every host at once (hosts() holds them); true when some wait for the
    // kernel: finished() follows.
    bool start(const scan::SweepResult &result, const QString &localAddress, qint64 scanAgeMs);
    bool isRunning() const { return m_timer.isActive(); }
    // Drops what is still pending; finished() does not follow.
    void cancel();
    // The hosts taken, in address order.
    const QList<scan::ArpOnlyHost> &hosts() const { return m_hosts; }
    // How many hosts are waiting for the kernel.
    int pendingCount() const { return int(m_pending.size()); }

Q_SIGNALS:
    void finished();

private:
    void poll();
    void finish();

    Neighbours m_neighbours;
    int m_limitMs = DefaultLimitMs;
    scan::SweepResult m_result;
    QString m_localAddress;
    qint64 m_scanAgeMs = 0; // at start()
    QList<scan::ArpOnlyHost> m_hosts;
    QList<scan::ArpOnlyHost> m_pending;
    QTimer m_timer;
    QElapsedTimer m_elapsed;
};
