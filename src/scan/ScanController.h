#pragma once
#include "common/ControllerContext.h"
#include "common/LongOperation.h"
#include "hostlist/HostListDiff.h"
#include "net/NeighbourTable.h"
#include "scan/ArpOnly.h"
#include "scan/GatewayDiscovery.h"
#include "scan/NetworkScan.h"
#include "scan/ReverseLookup.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace settings {
struct QrvnOptions;
} // namespace settings

// What the scan needs of the window it runs in: the network box, the History menu, the change
// indicator, the gateway hint and the two ways of telling the user.
class ScanView
{
public:
    virtual ~ScanView() = default;
    virtual QString networkText() const = 0;
    virtual void setNetworkText(const QString &text) = 0;
    virtual QStringList historyEntries() const = 0;
    virtual void addHistoryEntry(const QString &caption) = 0;
    virtual void setChangeIndicator(const QString &text) = 0;
    virtual void setGatewayHint(const QString &address, const QString &mac) = 0;
    virtual void notify(const QString &title, const QString &text) = 0;
    virtual void showError(const QString &message) = 0;
    // A dialog is waiting for the user: a timer tick is skipped.
    virtual bool isWaitingForUser() const = 0;
};

namespace scan {

// The network-facing services of the scan. The program hands in the real ones; tests hand in
// local fakes. A controller given a service that is missing goes without that function (no
// gateway discovery, no reverse names, scans refused); it never falls back to a real one.
struct ScanEngines
{
    std::function<QString()> localAddress; // dotted text, empty when this computer has none
    ScanProbe probe;
    GatewayDiscoveryOps gatewayOps;
    ReverseLookup::Lookup reverseLookup;
    ReverseLookup::Abort reverseAbort;
    // The kernel's neighbour table, read after the sweep for hosts that ignore ping.
    std::function<net::NeighbourDump()> neighbours;
    // The longest wait after the sweep for the kernel to decide the neighbours it is checking.
    int neighbourCheckLimitMs = ArpOnlyCheck::DefaultLimitMs;
};

// Whether a sweep rebuilds the host list (otherwise it merges new hosts into it): when "Always
// Refresh List" is on, or no report was loaded, or "Do not remove results of a previous scan"
// is on and the scanned network is not the start-up one.
bool ShouldRebuild(bool alwaysRefresh, bool reportLoaded, bool keepPrevious, const QString &startupNetwork,
                   const QString &network);

// The change indicator's new text for the before and after snapshots (row count and the
// "Device IP" cells joined): the signed count difference, "Change" when only the addresses
// differ, or the empty text when nothing changed (the indicator keeps its text).
QString ChangeIndicatorText(int beforeCount, const QString &beforeIps, int afterCount, const QString &afterIps);

QString ScanFinishedText(int devicesFound);
// The status text of a scan the user stopped.
QString ScanStoppedText(int devicesFound);
// How a sweep probes, from the options.
SweepOptions SweepOptionsOf(const settings::QrvnOptions &options);
// The status text when hosts that ignore ping are listed too.
QString ScanFinishedText(int devicesFound, int foundByArpOnly);

} // namespace scan

// The scan command: "Scan Network", its menu action and each tick of the one-minute timer run
// it. It takes the long-operation gate, sweeps, applies each sweep to the host list (rebuild or
// merge, reading the gateway at that moment), lists the hosts that ignore ping when asked (a
// step after the sweep that waits for the kernel's verdict on the neighbours it still checks),
// and only then sets the change indicator and hands the last sweep to whoever follows (the
// workbench: reverse names, MAC retrieval, port scan). It also runs gateway discovery.
class ScanController : public QObject
{
    Q_OBJECT

public:
    static constexpr int TimerIntervalMs = 60000;
    // The long-operation gate's name for a scan.
    static constexpr char OperationName[] = "A scan";

    ScanController(scan::ScanEngines engines, common::ControllerContext context, ScanView &view,
                   QObject *parent = nullptr);
    ~ScanController() override;

    // Starts a scan of the network box's network and returns at once. A running long operation
    // refuses it with a status text, bad input is notified; a text that does not convert and a
    // missing ICMP permission throw QrvnError for the error box. Nothing changes when refused.
    void scanNetwork();
    // Stop: ends a running scan at once, keeping the hosts found so far in the list; no step
    // follows it. Returns whether a scan was running.
    bool stop();
    // Timer1: a tick that finds a long operation running or a dialog open is skipped.
    void timerTick();
    // The sweep, or the step after it that decides the hosts that ignore ping, is running.
    bool isRunning() const;
    // Looks up the names of the hosts that answered `last` and writes each into the list as it
    // comes in; the scan does not wait for them, nor do they take the gate. The next scan
    // cancels what is still outstanding. Without a reverse lookup engine nothing happens.
    void startReverseNames(const scan::SweepResult &last);
    // Reverse names asked for after the last scan are still coming in.
    bool isResolvingNames() const;
    // Timer1 ("Scan Every 1 Minute" runs it).
    QTimer *timer() { return m_timer; }

    // Starts gateway discovery and returns; the gateway arrives later in the session.
    void startGatewayDiscovery();
    bool hasGatewayDiscovery() const { return m_gateway != nullptr; }
    bool isDiscoveringGateway() const;

    // The hosts the list held when the last scan started, for "What changed" (empty before any);
    // the scan's own changes are all in the list once isRunning() is false.
    const QList<hostlist::HostSnapshot> &hostsBeforeLastScan() const { return m_hostsBefore; }

Q_SIGNALS:
    // A scan started (true), or ended, finished, stopped or failed (false).
    void runningChanged(bool running);
    // The list holds the last sweep's result; follow-up work starts from here.
    void scanFinished(const scan::SweepResult &last);
    // A reverse name was written into the list.
    void reverseNameApplied(const QString &address, const QString &name);
    // The names asked for after a scan are all in (or were not found).
    void namesFinished();

private:
    void sweepStarted(int sweep);
    void sweepProgress(int position);
    void answersFound(const std::vector<scan::SweepAnswer> &answers);
    void sweepFinished(const scan::SweepResult &result);
    void finished();
    bool rebuilds(const QString &network) const;
    void addArpOnlyHosts();
    void complete();
    void fail(const QString &message);

    scan::ScanEngines m_engines;
    common::ControllerContext m_ctx;
    ScanView &m_view;
    GateTurn m_turn; // from the start of a scan until its changes are all in the list
    NetworkScan *m_scan = nullptr;
    GatewayDiscovery *m_gateway = nullptr;
    ReverseLookup *m_reverse = nullptr;
    ArpOnlyCheck *m_arpOnly = nullptr;
    QTimer *m_timer = nullptr;
    QString m_network;
    int m_beforeCount = 0;
    QString m_beforeIps;
    scan::SweepResult m_last;
    QList<hostlist::HostSnapshot> m_hostsBefore;
    QDateTime m_startedAt;
    QElapsedTimer m_clock; // since the scan started
};
