#include "scan/ReverseLookup.h"

#include "hostlist/HostList.h"

#include <QHostInfo>

ReverseLookup::Lookup SystemReverseLookup()
{
    return [](const QString &address, QObject *context, std::function<void(const QString &)> done) {
        return QHostInfo::lookupHost(address, context, [address, done = std::move(done)](const QHostInfo &info) {
            // Without a PTR record the lookup hands back the address itself.
            const QString name = info.error() == QHostInfo::NoError ? info.hostName() : QString();
            done(name == address ? QString() : name);
        });
    };
}

ReverseLookup::Abort SystemReverseAbort()
{
    return [](int id) { QHostInfo::abortHostLookup(id); };
}

ReverseLookup::ReverseLookup(QObject *parent) : ReverseLookup(SystemReverseLookup(), SystemReverseAbort(), parent)
{
}

ReverseLookup::ReverseLookup(Lookup lookup, Abort abort, QObject *parent)
    : QObject(parent), m_lookup(std::move(lookup)), m_abort(std::move(abort))
{
}

ReverseLookup::~ReverseLookup()
{
    cancel();
}

void ReverseLookup::start(const QStringList &addresses)
{
    cancel();
    const quint64 generation = m_generation;
    QStringList unique;
    for (const QString &address : addresses) {
        if (!address.isEmpty() && !m_pending.contains(address)) {
            m_pending.insert(address, -1);
            unique.append(address);
        }
    }
    if (unique.isEmpty()) {
        Q_EMIT finished();
        return;
    }
    for (const QString &address : std::as_const(unique)) {
        const int id = m_lookup(address, this, [this, generation, address](const QString &name) {
            answer(generation, address, name);
        });
        if (generation == m_generation && m_pending.contains(address))
            m_pending[address] = id;
    }
}

void ReverseLookup::cancel()
{
    ++m_generation;
    if (m_abort) {
        for (const int id : std::as_const(m_pending)) {
            if (id >= 0)
                m_abort(id);
        }
    }
    m_pending.clear();
}

void ReverseLookup::answer(quint64 generation, const QString &address, const QString &name)
{
    if (generation != m_generation || !m_pending.remove(address))
        return;
    Q_EMIT resolved(address, name);
    if (m_pending.isEmpty())
        Q_EMIT finished();
}

QStringList ReverseLookupTargets(const HostListModel &list)
{
    QStringList addresses;
    if (list.groupCount() == 0)
        return addresses;
    const int ipCell = list.ColumnIndex(QStringLiteral("Device IP")) - 1;
    if (ipCell < 0)
        return addresses;
    for (const HostRow &row : list.group(0).rows) {
        if (ipCell < row.size() && !row[ipCell].isEmpty())
            addresses.append(row[ipCell]);
    }
    return addresses;
}

bool ApplyReverseName(HostListModel &list, const QString &address, const QString &name)
{
    if (name.isEmpty() || list.groupCount() == 0)
        return false;
    const int ipCell = list.ColumnIndex(QStringLiteral("Device IP")) - 1;
    const int dnsCell = list.ColumnIndex(QStringLiteral("DNS")) - 1;
    if (ipCell < 0 || dnsCell < 0)
        return false;
    const QList<HostRow> &rows = list.group(0).rows;
    for (int i = 0; i < rows.size(); ++i) {
        if (ipCell < rows[i].size() && rows[i][ipCell] == address) {
            if (dnsCell >= rows[i].size())
                return false; // a short row from a hand-edited report: leave it as it is
            list.setCell(0, i, QStringLiteral("DNS"), name);
            return true;
        }
    }
    return false;
}
