/*
 * Runs a MAC retrieval over the first group of the host list. retrieveMacAddresses checks the gate
 * and the list, gathers each row's device address into a request, takes a gate turn and starts the
 * retrieval without waiting. The turn is held in m_turn until the retrieval's finished signal
 * reaches apply. apply writes the results into group 0, gives the turn back and emits
 * retrievalFinished. scanFinished follows the same path after a scan, but sends errors to the view
 * instead of throwing.
 */
#include "mac/MacController.h"

#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/StatusSink.h"
#include "devices/MacLibrary.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/HostListOps.h"
#include "mac/OuiList.h"
#include "scan/IPUtils.h"
#include "scan/NetworkScan.h"
#include "settings/Options.h"

#include <string_view>

using namespace mac;

namespace {

// This is the name handed to tryTake, so the gate knows which operation holds it.
const QString Operation = QString::fromLatin1(MacController::OperationName);
// Busy texts show the name in the language in force.
static_assert(std::string_view(MacController::OperationName) ==
              QT_TRANSLATE_NOOP("LongOperationGate", "The MAC retrieval"));

} // namespace

bool mac::IsAlienNetwork(const QString &firstRowAddress, const QString &localAddress)
{
    return scan::NetworkOf(firstRowAddress) != scan::NetworkOf(localAddress);
}

MacController::MacController(MacEngines engines, common::ControllerContext context, MacView &view, QObject *parent)
    : QObject(parent), m_engines(std::move(engines)), m_ctx(std::move(context)), m_view(view)
{
    // Without a resolve engine no MacRetrieval exists, so isRunning stays false and
    // retrieveMacAddresses throws.
    if (m_engines.resolve) {
        m_retrieval = new MacRetrieval(m_engines.resolve, this);
        connect(m_retrieval, &MacRetrieval::finished, this, &MacController::apply);
    }
}

MacController::~MacController() = default;

bool MacController::isRunning() const
{
    return m_retrieval && m_retrieval->isRunning();
}

void MacController::retrieveMacAddresses()
{
    if (!m_retrieval)
        throw QrvnError(tr("This window was built without MAC lookups."));
    if (m_ctx.gate.isBusy()) {
        m_ctx.status.setStatusText(m_ctx.gate.busyMessage());
        return;
    }
    m_view.showColumn(Column::Mac);
    // Only group 0 is read; a list with no groups counts as empty.
    const int rows = m_ctx.list.groupCount() > 0 ? m_ctx.list.groupRowCount(0) : 0;
    if (rows == 0)
        throw QrvnError(tr("The host list is empty: scan a network first, then retrieve the MAC addresses."));
    // The addresses as they stand now; a row without the cells the retrieval writes fails here,
    // before anything is asked or changed.
    MacRetrievalRequest request;
    for (int i = 0; i < rows; ++i) {
        request.addresses.append(m_ctx.list.cell(0, i, Column::DeviceIp));
        m_ctx.list.cell(0, i, Column::Mac);
    }
    const QString directory = m_ctx.programDirectory ? m_ctx.programDirectory() : QString();
    if (!directory.isEmpty())
        request.ouiListPath = OuiListPath(directory);
    // An empty turn means the gate refused, and nothing has changed beyond the shown column.
    GateTurn turn = m_ctx.gate.tryTake(Operation, m_ctx.status);
    if (!turn)
        return;
    const QString local = m_engines.localAddress ? m_engines.localAddress() : QString();
    // A warning only: the retrieval goes on.
    if (IsAlienNetwork(request.addresses.first(), local))
        m_view.notify(tr(AlienNetworkTitle), tr(AlienNetworkText));
    // Progress runs from 0 to the last row index: 10 rows give a maximum of 9, which apply sets as
    // the final position.
    m_ctx.status.setProgressMaximum(rows - 1);
    m_ctx.status.setProgressPosition(0);
    if (!m_retrieval->start(request))
        throw QrvnError(tr("The MAC retrieval could not start."));
    // The turn moves into m_turn only after a successful start, so apply always gives back the
    // turn of the retrieval that is running.
    m_turn = std::move(turn);
}

void MacController::scanFinished(const scan::SweepResult &)
{
    if (!m_ctx.options.options().resolveMacAddresses || !m_retrieval)
        return;
    // This repeats the empty-list check, so a scan that left no rows ends quietly instead of
    // showing the empty-list error.
    if (m_ctx.list.groupCount() == 0 || m_ctx.list.groupRowCount(0) == 0)
        return;
    try {
        retrieveMacAddresses();
    } catch (const std::exception &e) {
        m_view.showError(QString::fromUtf8(e.what()));
    }
}

void MacController::apply(const MacRetrievalResult &result)
{
    const bool vendors = m_ctx.options.options().resolveManufacturers && result.vendors.isUsable();
    try {
        if (vendors)
            m_view.showColumn(Column::MacOui);
        if (m_ctx.list.groupCount() > 0) {
            hostlist::ApplyMacRetrieval(m_ctx.list, 0, result.macs, m_ctx.library, vendors ? &result.vendors : nullptr);
            m_ctx.status.setProgressPosition(m_ctx.list.groupRowCount(0) - 1);
        }
    } catch (const std::exception &e) {
        // On failure the turn is still returned, marked as failed, and retrievalFinished is still
        // emitted, so listeners hear the end of every retrieval.
        m_turn.giveBack(common::TurnOutcome::Failed);
        m_view.showError(QString::fromUtf8(e.what()));
        Q_EMIT retrievalFinished();
        return;
    }
    m_turn.giveBack();
    Q_EMIT retrievalFinished();
}
