#include "ports/PortScanController.h"
#include <QCoreApplication>

#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/StatusSink.h"
#include "hostlist/HostList.h"
#include "hostlist/PortOps.h"
#include "settings/Options.h"

using namespace ports;

namespace {

const QString PortScanOperation = QString::fromLatin1(QT_TRANSLATE_NOOP("LongOperationGate", "The port scan"));

} // namespace

PortScanController::PortScanController(PortScanEngines engines, common::ControllerContext context, PortScanView &view,
                                       QObject *parent)
    : QObject(parent), m_engines(std::move(engines)), m_ctx(std::move(context)), m_view(view)
{
    if (m_engines.connect) {
        m_scan = new PortScan(m_engines.connect, this);
        connect(m_scan, &PortScan::probeFinished, this, &PortScanController::probeFinished);
        connect(m_scan, &PortScan::finished, this, &PortScanController::scanDone);
    }
    // A port step waits behind the steps before it; one of them failing ends it too.
    connect(&m_ctx.gate, &LongOperationGate::turnEnded, this, [this](const QString &, common::TurnOutcome outcome) {
        if (outcome == common::TurnOutcome::Failed)
            m_stepPending = false;
    });
    // A port step that found the gate taken tries again each time it comes free.
    connect(&m_ctx.gate, &LongOperationGate::busyChanged, this, [this](bool busy) {
        if (!busy && m_stepPending)
            QMetaObject::invokeMethod(this, &PortScanController::tryPendingStep, Qt::QueuedConnection);
    });
}

PortScanController::~PortScanController() = default;

bool PortScanController::isRunning() const
{
    return m_scan && m_scan->isRunning();
}

void PortScanController::ManagementPortScannerClick()
{
    if (!m_scan)
        throw QrvnError(tr("This window was built without a port scanner."));
    if (m_ctx.gate.isBusy()) {
        m_ctx.status.setStatusText(m_ctx.gate.busyMessage());
        return;
    }
    m_view.showPortsColumn();
    PortScanRequest request;
    request.addresses = hostlist::PortScanAddresses(m_ctx.list);
    // Every port is converted before the first probe: a bad entry stops the scan before any
    // cell has changed.
    request.ports = ProbePortsOf(m_ctx.options.options().managementPorts);
    request.alternate = m_ctx.options.options().alternatePortScan;
    request.timeoutMs = m_timeoutMs;
    GateTurn turn = m_ctx.gate.tryTake(PortScanOperation, m_ctx.status);
    if (!turn)
        return;
    // The step is done by this scan, whoever started it.
    m_stepPending = false;
    hostlist::ClearPortCells(m_ctx.list);
    m_request = request;
    m_remaining.assign(size_t(request.addresses.size()), int(request.ports.size()));
    m_open.assign(size_t(request.probeCount()), false);
    m_ctx.status.setProgressMaximum(request.probeCount());
    m_ctx.status.setProgressPosition(0);
    if (!m_scan->start(request))
        throw QrvnError(tr("The port scan could not start."));
    m_turn = std::move(turn);
}

void PortScanController::probeFinished(const PortProbeOutcome &outcome, int finishedCount)
{
    const QString address = m_request.addresses.value(outcome.host);
    m_ctx.status.setProgressPosition(finishedCount);
    m_ctx.status.setStatusText(QCoreApplication::translate("PortScanController", "Scanning IP: %1 Port: %2")
                                   .arg(address, m_request.ports.value(outcome.entry).text));
    const int entries = int(m_request.ports.size());
    if (outcome.host < 0 || outcome.host >= int(m_remaining.size()) || outcome.entry < 0 || outcome.entry >= entries)
        return;
    m_open[size_t(outcome.host * entries + outcome.entry)] = outcome.open;
    if (--m_remaining[size_t(outcome.host)] != 0)
        return;
    // The row's probes are all done: its cell shows them now rather than at the end, in the
    // order of the port list whatever order they finished in.
    QStringList open;
    for (int e = 0; e < entries; ++e) {
        if (m_open[size_t(outcome.host * entries + e)])
            open.append(m_request.ports.at(e).text);
    }
    hostlist::ApplyPortCell(m_ctx.list, outcome.host, address, open.join(u','));
}

void PortScanController::scanDone(const PortScanResult &result)
{
    try {
        hostlist::ApplyPortScan(m_ctx.list, result);
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    m_ctx.status.setStatusText(QCoreApplication::translate("PortScanController", "Port Scanning Finished"));
    m_turn.giveBack();
    Q_EMIT finished(result);
}

void PortScanController::networkScanFinished()
{
    if (!m_ctx.options.options().portScan)
        return;
    m_stepPending = true;
    // Queued: whatever else follows the scan (the MAC retrieval) takes its turn first.
    QMetaObject::invokeMethod(this, &PortScanController::tryPendingStep, Qt::QueuedConnection);
}

void PortScanController::tryPendingStep()
{
    if (!m_stepPending || m_ctx.gate.isBusy())
        return;
    m_stepPending = false;
    // A scan that found nothing has nothing to probe: it ends with its own status text, and a
    // scan every minute does not raise an error box every minute.
    if (m_ctx.list.groupCount() == 0 || m_ctx.list.groupRowCount(0) == 0)
        return;
    try {
        ManagementPortScannerClick();
    } catch (const std::exception &e) {
        m_view.showError(QString::fromUtf8(e.what()));
    }
}

void PortScanController::fail(const QString &message)
{
    m_turn.giveBack(common::TurnOutcome::Failed);
    m_view.showError(message);
}
