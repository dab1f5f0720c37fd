#pragma once
#include "common/ControllerContext.h"
#include "common/LongOperation.h"
#include "ports/PortScan.h"

#include <QObject>
#include <QString>

#include <vector>

// What the port scan needs of the window it runs in.
class PortScanView
{
public:
    virtual ~PortScanView() = default;
    // Makes the host list's "Ports" column visible.
    virtual void showPortsColumn() = 0;
    // The top-level error box, for a scan started by the scan's port step rather than a command.
    virtual void showError(const QString &message) = 0;
};

namespace ports {

// How the port scan reaches the network. The program hands in the real one; tests hand in
// fakes. Without a runner the command is refused; nothing falls back to a real socket.
struct PortScanEngines
{
    ConnectRunner connect;
};

} // namespace ports

// The management port scan: the "Discover" menu's "Management Port Scanner", the application
// menu's "Ports" and the scan's port step. It takes the long-operation gate, probes every row of
// the first group on every management port off the user-interface thread, shows each finished
// probe in the status bar, writes each row's "Ports" cell as soon as its probes are done and the
// whole result at the end.
class PortScanController : public QObject
{
    Q_OBJECT

public:
    PortScanController(ports::PortScanEngines engines, common::ControllerContext context, PortScanView &view,
                       QObject *parent = nullptr);
    ~PortScanController() override;

    // Starts a scan and returns at once. A running long operation refuses it with a status
    // text. An empty host list ("Index out of bounds") and a port that is not a whole number
    // ("'<text>' is not a valid integer value") throw QrvnError for the error box; the "Ports"
    // column has been shown then, and nothing else has changed.
    void ManagementPortScannerClick();
    // The scan's port step, after each network scan: when "Port Scan" is on, a port scan starts
    // as soon as no other long operation holds the gate (whatever else follows the scan runs
    // first). Its errors go to the view's error box. With no host listed there is no step: the
    // scan's own status text stays.
    void networkScanFinished();

    bool isRunning() const;
    // A port step is waiting for the gate.
    bool isStepPending() const { return m_stepPending; }
    // Per-probe time-out of the scans started from now on (the default is 2000 ms).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

Q_SIGNALS:
    // After the result has been written and "Port Scanning Finished" shown.
    void finished(const ports::PortScanResult &result);

private:
    void probeFinished(const ports::PortProbeOutcome &outcome, int finishedCount);
    void scanDone(const ports::PortScanResult &result);
    void tryPendingStep();
    void fail(const QString &message);

    ports::PortScanEngines m_engines;
    common::ControllerContext m_ctx;
    PortScanView &m_view;
    PortScan *m_scan = nullptr;
    int m_timeoutMs = ports::PortScanRequest::DefaultTimeoutMs;
    ports::PortScanRequest m_request;
    std::vector<int> m_remaining; // per row: probes not finished yet
    std::vector<bool> m_open;     // per probe
    bool m_stepPending = false;
    GateTurn m_turn; // while a scan runs
};
