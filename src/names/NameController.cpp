/*
 * Gathers the addresses of the list's first group, hands them to a NameQuery, and applies the
 * hosts' answers through ApplyDeviceNames when the query's finished signal arrives. A request made
 * while a query runs is stored in m_next, and apply starts it once the stopped query reports.
 */
#include "names/NameController.h"

#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/NameOps.h"

#include <exception>
#include <utility>

using namespace names;

NameController::NameController(NameEngines engines, common::ControllerContext context, NameView &view, QObject *parent)
    : QObject(parent), m_engines(std::move(engines)), m_ctx(std::move(context)), m_view(view)
{
    if (m_engines.query) {
        m_query = new NameQuery(m_engines.query, this);
        connect(m_query, &NameQuery::finished, this, &NameController::apply);
    }
}

NameController::~NameController()
{
    // Stop and wait for the exchange before the list and the view can go.
    delete m_query;
    m_query = nullptr;
}

void NameController::askListedHosts()
{
    if (!m_query)
        return;
    QStringList addresses;
    const int ipColumn = m_ctx.list.ColumnIndex(Column::DeviceIp);
    // Row values are read at ipColumn - 1, so an index below 1 means there is no address column.
    if (ipColumn >= 1 && m_ctx.list.groupCount() > 0) {
        for (const hostlist::HostRow &row : m_ctx.list.group(0).rows) {
            const QString address = row.value(ipColumn - 1);
            if (!address.isEmpty() && !addresses.contains(address))
                addresses << address;
        }
    }
    if (addresses.isEmpty())
        return;
    if (m_query->isRunning()) {
        // A newer request replaces one already waiting; the stopped query's report runs apply,
        // which starts it.
        m_next = addresses;
        m_hasNext = true;
        m_query->stop();
        return;
    }
    start(addresses);
}

bool NameController::isRunning() const
{
    // m_hasNext counts too, so the gap between a stop and the next start still reads as running.
    return m_query && (m_query->isRunning() || m_hasNext);
}

void NameController::start(const QStringList &addresses)
{
    NameQueryRequest request;
    request.addresses = addresses;
    m_query->start(request);
}

void NameController::apply(const NameQueryResult &result)
{
    // What a stopped exchange still had is applied too: the rows are found by address.
    try {
        const hostlist::DeviceNamesApplied applied = hostlist::ApplyDeviceNames(m_ctx.list, result.hosts);
        Q_EMIT namesApplied(applied.named, applied.suggested);
    } catch (const std::exception &e) {
        m_view.showError(QString::fromUtf8(e.what()));
    }
    if (m_hasNext) {
        m_hasNext = false;
        // std::exchange leaves m_next empty for the next waiting request.
        start(std::exchange(m_next, {}));
    }
}
