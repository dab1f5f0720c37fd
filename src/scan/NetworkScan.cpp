/*
 * NetworkScan runs a set number of sweeps over one address range through the engine its probe
 * makes, gathering each sweep's answers as they arrive. When the engine reports the end of a
 * sweep, the answers are sorted by address and emitted, then the next sweep starts until the last
 * one or a stop. A run counter lets a slot that aborts during sweepFinished keep the rest of that
 * run from being emitted.
 */
#include "scan/NetworkScan.h"

#include "net/Interfaces.h"
#include "scan/IcmpSocket.h"

#include <algorithm>

using namespace scan;

ScanProbe scan::IcmpScanProbe(const std::shared_ptr<SharedIcmpSocket> &socket)
{
    // Both closures hold the shared socket, so it lives at least as long as the probe does.
    return ScanProbe{[socket] { return socket->permission(); },
                     [socket] { return std::make_unique<SweepEngine>(socket); }};
}

ScanProbe scan::IcmpScanProbe()
{
    return IcmpScanProbe(SharedIcmpSocket::open(net::SystemInterfaces()));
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
    if (m_probe.makeSweep)
        m_engine = m_probe.makeSweep();
    if (!m_engine)
        return;
    // Batches and progress that reach this object while no run is active, after abort() or the
    // last sweep, are dropped.
    connect(m_engine.get(), &AddressSweep::found, this, [this](const std::vector<SweepAnswer> &batch) {
        if (!m_running)
            return;
        m_answers.insert(m_answers.end(), batch.begin(), batch.end());
        Q_EMIT answersFound(batch);
    });
    connect(m_engine.get(), &AddressSweep::progress, this, [this](quint64 position) {
        if (m_running)
            Q_EMIT progress(int(position));
    });
    connect(m_engine.get(), &AddressSweep::finished, this, &NetworkScan::sweepEnded);
}

NetworkScan::~NetworkScan()
{
    m_running = false;
    m_engine.reset(); // ends a running sweep
}

IcmpPermission NetworkScan::checkPermission() const
{
    if (!m_probe.checkPermission)
        return IcmpPermission{false, IcmpSocketKind::Auto, tr("This scan has no echo probe.")};
    return m_probe.checkPermission();
}

bool NetworkScan::start(const RangeCheck &range, int sweeps, const SweepOptions &options)
{
    // Refuses a second start while running, a bad or empty range, fewer than one sweep, or a probe
    // that gave no engine.
    if (m_running || !range.ok || range.range.isEmpty() || sweeps < 1 || !m_engine)
        return false;
    m_check = range;
    m_options = options;
    m_sweeps = sweeps;
    m_sweep = 0;
    m_running = true;
    ++m_run;
    startSweep();
    // Not simply true: a sweep that cannot start ends inside startSweep(), so with one sweep the
    // whole run is over before this returns.
    return m_running;
}

void NetworkScan::startSweep()
{
    ++m_sweep;
    m_answers.clear();
    Q_EMIT sweepStarted(m_sweep);
    if (!m_engine->start(m_check.range, m_options)) {
        // The socket closed since the permission check: the sweep ends with nothing found.
        SweepSummary none;
        none.addresses = m_check.range.size();
        sweepEnded(none);
    }
}

void NetworkScan::sweepEnded(const SweepSummary &summary)
{
    if (!m_running)
        return;
    SweepResult result;
    result.network = m_check.text;
    result.range = m_check.range;
    result.singleNetwork = m_check.singleNetwork;
    result.sweep = m_sweep;
    // A stopped scan ends with the sweep it stopped.
    result.sweeps = summary.stopped ? m_sweep : m_sweeps;
    result.stopped = summary.stopped;
    result.answers.swap(m_answers);
    std::sort(result.answers.begin(), result.answers.end(),
              [](const SweepAnswer &a, const SweepAnswer &b) { return a.address < b.address; });
    // m_running is cleared before emitting, so a slot sees the run as already over on its last
    // sweep.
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

void NetworkScan::stop()
{
    if (m_running && m_engine->isRunning())
        m_engine->stop(); // its last batch and its end come back before it returns
}

void NetworkScan::abort()
{
    // A bumped m_run makes a sweepEnded() that is emitting right now return before emitting
    // finished() or starting another sweep.
    ++m_run;
    m_running = false;
    m_answers.clear();
    if (m_engine && m_engine->isRunning())
        m_engine->stop();
}
