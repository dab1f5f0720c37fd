#include "scan/NetworkScan.h"

#include "common/Conversions.h"
#include "common/QrvnError.h"
#include "net/Interfaces.h"
#include "scan/IPUtils.h"

#include <QCoreApplication>

ScanProbe IcmpScanProbe(std::shared_ptr<SharedIcmpSocket> socket, int timeoutMs)
{
    return ScanProbe{[socket] { return socket->permission(); },
                     [socket, timeoutMs] { return IcmpEchoProbe(socket, timeoutMs); }};
}

ScanProbe IcmpScanProbe(int timeoutMs)
{
    return IcmpScanProbe(SharedIcmpSocket::open(SystemInterfaces()), timeoutMs);
}

QString SweepAnswer::addressText() const
{
    return AddressToText(HostToNetworkOrder(address));
}

QStringList SweepResult::addresses() const
{
    QStringList list;
    list.reserve(qsizetype(answers.size()));
    for (const SweepAnswer &a : answers)
        list.append(a.addressText());
    return list;
}

NetworkScan::NetworkScan(ScanProbe probe, QObject *parent) : QObject(parent), m_probe(std::move(probe))
{
    m_timer.setInterval(PollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &NetworkScan::poll);
}

NetworkScan::~NetworkScan()
{
    m_timer.stop();
    m_workers.clear(); // each waits for its probe to end
}

IcmpPermission NetworkScan::checkPermission() const
{
    if (!m_probe.checkPermission)
        return IcmpPermission{false, IcmpSocketKind::Auto, tr("This scan has no echo probe.")};
    return m_probe.checkPermission();
}

bool NetworkScan::start(const NetworkCheck &network, int sweeps)
{
    if (m_running || !network.ok || sweeps < 1 || !m_probe.makeProbe)
        return false;
    m_network = network;
    m_sweeps = sweeps;
    m_sweep = 0;
    m_running = true;
    ++m_run;
    startSweep();
    return true;
}

void NetworkScan::startSweep()
{
    ++m_sweep;
    Q_EMIT sweepStarted(m_sweep);
    m_workers.clear();
    m_workers.reserve(HostCount);
    m_finishedInOrder = 0;
    for (quint32 host = 1; host <= quint32(HostCount); ++host) {
        const TPingResult record{AddressToText(HostToNetworkOrder(m_network.base + host)), false};
        m_workers.push_back(std::make_unique<TPingThread>(record, m_probe.makeProbe()));
    }
    m_timer.start();
}

void NetworkScan::poll()
{
    const int before = m_finishedInOrder;
    while (m_finishedInOrder < int(m_workers.size()) && m_workers[size_t(m_finishedInOrder)]->isDone())
        ++m_finishedInOrder;
    if (m_finishedInOrder != before)
        Q_EMIT progress(m_finishedInOrder);
    if (m_finishedInOrder == int(m_workers.size()))
        finishSweep();
}

void NetworkScan::finishSweep()
{
    m_timer.stop();
    SweepResult result;
    result.network = m_network.network;
    result.sweep = m_sweep;
    result.sweeps = m_sweeps;
    for (quint32 host = 1; host <= quint32(m_workers.size()); ++host) {
        const TPingThread &worker = *m_workers[host - 1];
        if (worker.replied)
            result.answers.push_back({m_network.base + host, worker.time, worker.TTL});
    }
    m_workers.clear();
    const bool last = result.isLast();
    if (last)
        m_running = false;
    const quint64 run = m_run;
    Q_EMIT sweepFinished(result);
    // A receiver that could not take the result has aborted: nothing of this run follows.
    if (run != m_run)
        return;
    if (last)
        Q_EMIT finished();
    else
        startSweep();
}

void NetworkScan::abort()
{
    ++m_run;
    m_timer.stop();
    m_workers.clear();
    m_running = false;
}
