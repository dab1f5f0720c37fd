/*
 * Looks up reverse DNS names for a batch of addresses and reports each as it arrives. start
 * abandons any earlier run, enters each distinct non-empty address into m_pending, then issues one
 * lookup per address. Each callback carries the generation it began in, so after cancel bumps the
 * generation, stale answers are dropped. finished follows the last answer, or comes at once when
 * nothing was looked up.
 */
#include "scan/ReverseLookup.h"

#include <QHostInfo>

ReverseLookup::Lookup scan::SystemReverseLookup()
{
    return [](const QString &address, QObject *context, std::function<void(const QString &)> done) {
        return QHostInfo::lookupHost(address, context, [address, done = std::move(done)](const QHostInfo &info) {
            // Without a PTR record the lookup hands back the address itself.
            const QString name = info.error() == QHostInfo::NoError ? info.hostName() : QString();
            // A name equal to the address means there is no PTR record, so it is reported as
            // empty.
            done(name == address ? QString() : name);
        });
    };
}

ReverseLookup::Abort scan::SystemReverseAbort()
{
    return [](int id) { QHostInfo::abortHostLookup(id); };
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
            // -1 marks a lookup not yet issued, which cancel does not abort.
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
        // An answer given during m_lookup may already have removed the entry or restarted the run,
        // so the id is stored only when both are still live.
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
