#include "scan/ArpOnly.h"

#include "net/HardwareAddress.h"
#include "scan/IPUtils.h"

#include <QSet>

#include <arpa/inet.h>

#include <algorithm>
#include <optional>

using namespace scan;

namespace {
// NUD states (linux/neighbour.h) of an entry confirmed by the neighbour itself, or set by hand.
constexpr quint16 NudReachable = 0x02;
constexpr quint16 NudPermanent = 0x80;
// States of an entry the kernel keeps from an earlier confirmation, or is checking again.
constexpr quint16 NudStale = 0x04;
constexpr quint16 NudDelay = 0x08;
constexpr quint16 NudProbe = 0x10;

void SortByAddress(QList<ArpOnlyHost> &hosts)
{
    std::sort(hosts.begin(), hosts.end(), [](const ArpOnlyHost &a, const ArpOnlyHost &b) {
        return NetworkToHostOrder(TextToAddress(a.address)) < NetworkToHostOrder(TextToAddress(b.address));
    });
}

// A neighbour's address as the kernel writes it, host byte order.
std::optional<quint32> ParseDottedAddress(const QString &text)
{
    in_addr a{};
    if (inet_pton(AF_INET, text.toLatin1().constData(), &a) != 1)
        return std::nullopt;
    return NetworkToHostOrder(a.s_addr);
}

const ArpOnlyHost *Find(const QList<ArpOnlyHost> &hosts, const QString &address)
{
    for (const ArpOnlyHost &h : hosts)
        if (h.address == address)
            return &h;
    return nullptr;
}
} // namespace

ArpOnlyCandidates scan::ArpOnlyCandidatesOf(const SweepResult &result, const QList<net::NeighbourEntry> &neighbours,
                                            const QString &localAddress, qint64 scanAgeMs)
{
    QSet<QString> answered;
    for (const SweepAnswer &a : result.answers)
        answered.insert(a.addressText());
    // The neighbour table holds on-link hosts only: those of the range are the candidates.
    const AddressRange range = result.range.isEmpty() ? CheckScanText(result.network).range : result.range;
    ArpOnlyCandidates out;
    QSet<QString> seen;
    for (const net::NeighbourEntry &e : neighbours) {
        // The dump's ages are in clock ticks: a confirmation in the tick the scan started counts.
        const bool fresh = e.confirmedAgeMs < 0 || e.confirmedAgeMs <= scanAgeMs + 10;
        const bool confirmed = (e.state & NudPermanent) || ((e.state & NudReachable) && fresh);
        const bool pending = !confirmed && (e.state & (NudReachable | NudStale | NudDelay | NudProbe));
        if (!confirmed && !pending)
            continue;
        const std::optional<quint32> address = ParseDottedAddress(e.address);
        if (!address || !range.contains(*address) || answered.contains(e.address) || e.address == localAddress)
            continue;
        if (e.mac.isEmpty() || e.mac == QLatin1String(net::NoMacText) || seen.contains(e.address))
            continue;
        seen.insert(e.address);
        (confirmed ? out.confirmed : out.pending).append({e.address, e.mac});
    }
    SortByAddress(out.confirmed);
    SortByAddress(out.pending);
    return out;
}

ArpOnlyCheck::ArpOnlyCheck(Neighbours neighbours, QObject *parent)
    : QObject(parent), m_neighbours(std::move(neighbours))
{
    m_timer.setInterval(PollMs);
    connect(&m_timer, &QTimer::timeout, this, &ArpOnlyCheck::poll);
}

bool ArpOnlyCheck::start(const SweepResult &result, const QString &localAddress, qint64 scanAgeMs)
{
    m_timer.stop();
    m_hosts.clear();
    m_pending.clear();
    m_result = result;
    m_localAddress = localAddress;
    m_scanAgeMs = scanAgeMs;
    // A table read only in part still names what it read: those hosts count, the rest wait.
    const ArpOnlyCandidates now = ArpOnlyCandidatesOf(result, m_neighbours().entries, localAddress, scanAgeMs);
    m_hosts = now.confirmed;
    m_pending = now.pending;
    if (m_pending.isEmpty())
        return false;
    m_elapsed.start();
    m_timer.start();
    return true;
}

void ArpOnlyCheck::cancel()
{
    m_timer.stop();
    m_pending.clear();
}

void ArpOnlyCheck::poll()
{
    const net::NeighbourDump table = m_neighbours();
    // A table that could not be read whole decides nothing: a missing entry must mean FAILED.
    if (table.error.isEmpty()) {
        const ArpOnlyCandidates now = ArpOnlyCandidatesOf(m_result, table.entries, m_localAddress,
                                                          m_scanAgeMs + m_elapsed.elapsed());
        QList<ArpOnlyHost> still;
        for (const ArpOnlyHost &h : std::as_const(m_pending)) {
            if (const ArpOnlyHost *confirmed = Find(now.confirmed, h.address))
                m_hosts.append(*confirmed); // with the MAC that answered now
            else if (Find(now.pending, h.address))
                still.append(h);
            // Otherwise FAILED or INCOMPLETE (or gone): the host did not answer the kernel's probes.
        }
        m_pending = still;
    }
    if (m_pending.isEmpty() || m_elapsed.elapsed() >= m_limitMs)
        finish();
}

void ArpOnlyCheck::finish()
{
    m_timer.stop();
    // Hosts the kernel has not decided by the limit are not taken: nothing confirmed them.
    m_pending.clear();
    SortByAddress(m_hosts);
    Q_EMIT finished();
}
