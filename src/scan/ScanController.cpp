#include "scan/ScanController.h"

#include "common/Hash.h"
#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "hostlist/HostList.h"
#include "hostlist/ScanOps.h"
#include "scan/ArpOnly.h"
#include "settings/Options.h"

#include <QCoreApplication>

#include <algorithm>
#include <string_view>

using namespace scan;

namespace {

const QString ScanOperation = QString::fromLatin1(ScanController::OperationName);
// Busy texts show the name in the language in force.
static_assert(std::string_view(ScanController::OperationName) == QT_TRANSLATE_NOOP("LongOperationGate", "A scan"));

} // namespace

bool scan::ShouldRebuild(bool alwaysRefresh, bool reportLoaded, bool keepPrevious, const QString &startupNetwork,
                         const QString &network)
{
    return alwaysRefresh || !reportLoaded || (keepPrevious && startupNetwork != network);
}

QString scan::ChangeIndicatorText(int beforeCount, const QString &beforeIps, int afterCount, const QString &afterIps)
{
    const bool changed = common::HashString(beforeIps) != common::HashString(afterIps);
    if (afterCount == beforeCount && !changed)
        return QString();
    if (afterCount == beforeCount)
        return QStringLiteral("Change");
    return QString::number(afterCount - beforeCount);
}

QString scan::ScanFinishedText(int devicesFound)
{
    return QCoreApplication::translate("ScanController", "Scan Finished - %1 Devices Found").arg(devicesFound);
}

QString scan::ScanStoppedText(int devicesFound)
{
    return QCoreApplication::translate("ScanController", "Scan Stopped - %1 Devices Found").arg(devicesFound);
}

SweepOptions scan::SweepOptionsOf(const settings::QrvnOptions &options)
{
    // A settings file edited by hand may hold anything: each value is kept to what the window allows.
    SweepOptions sweep;
    sweep.rate = std::clamp(options.sweepRate, SweepOptions::MinRate, SweepOptions::MaxRate);
    sweep.adaptiveWait = options.adaptiveWait;
    sweep.adaptiveFloorMs = std::clamp(options.adaptiveWaitFloorMs, 0, sweep.timeoutMs);
    sweep.adaptiveFactor = std::clamp(options.adaptiveWaitFactor, 1, SweepOptions::MaxAdaptiveFactor);
    return sweep;
}

QString scan::ScanFinishedText(int devicesFound, int foundByArpOnly)
{
    return ScanFinishedText(devicesFound) +
           QCoreApplication::translate("ScanController", ", %1 more by ARP only").arg(foundByArpOnly);
}

ScanController::ScanController(ScanEngines engines, common::ControllerContext context, ScanView &view, QObject *parent)
    : QObject(parent), m_engines(std::move(engines)), m_ctx(std::move(context)), m_view(view)
{
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(TimerIntervalMs);
    connect(m_timer, &QTimer::timeout, this, &ScanController::timerTick);
    auto applyTimer = [this](const settings::QrvnOptions &o) {
        if (o.scanEveryMinute && !m_timer->isActive())
            m_timer->start();
        else if (!o.scanEveryMinute)
            m_timer->stop();
    };
    applyTimer(m_ctx.options.options());
    connect(&m_ctx.options, &OptionsStore::changed, this,
            [applyTimer](const settings::QrvnOptions &now) { applyTimer(now); });

    if (m_engines.probe.makeSweep) {
        m_scan = new NetworkScan(m_engines.probe, this);
        connect(m_scan, &NetworkScan::sweepStarted, this, &ScanController::sweepStarted);
        connect(m_scan, &NetworkScan::progress, this, &ScanController::sweepProgress);
        connect(m_scan, &NetworkScan::answersFound, this, &ScanController::answersFound);
        connect(m_scan, &NetworkScan::sweepFinished, this, &ScanController::sweepFinished);
        connect(m_scan, &NetworkScan::finished, this, &ScanController::finished);
    }
    if (m_engines.gatewayOps.lookupHost) {
        m_gateway = new GatewayDiscovery(m_engines.gatewayOps, this);
        connect(m_gateway, &GatewayDiscovery::finished, this, [this](const QString &address, const QString &mac) {
            m_ctx.session.setGateway(address, mac);
            m_view.setGatewayHint(address, mac);
        });
    }
    if (m_engines.neighbours) {
        m_arpOnly = new ArpOnlyCheck(m_engines.neighbours, this);
        m_arpOnly->setLimitMs(m_engines.neighbourCheckLimitMs);
        connect(m_arpOnly, &ArpOnlyCheck::finished, this, [this] {
            addArpOnlyHosts();
            complete();
        });
    }
    if (m_engines.reverseLookup) {
        m_reverse = new ReverseLookup(m_engines.reverseLookup, m_engines.reverseAbort, this);
        connect(m_reverse, &ReverseLookup::finished, this, &ScanController::namesFinished);
        connect(m_reverse, &ReverseLookup::resolved, this, [this](const QString &address, const QString &name) {
            try {
                if (hostlist::ApplyReverseName(m_ctx.list, address, name))
                    Q_EMIT reverseNameApplied(address, name);
            } catch (const std::exception &e) {
                m_view.showError(QString::fromUtf8(e.what()));
            }
        });
    }
}

ScanController::~ScanController() = default;

bool ScanController::isRunning() const
{
    return (m_scan && m_scan->isRunning()) || (m_arpOnly && m_arpOnly->isRunning());
}

bool ScanController::isDiscoveringGateway() const
{
    return m_gateway && m_gateway->isPending();
}

bool ScanController::isResolvingNames() const
{
    return m_reverse && m_reverse->isRunning();
}

void ScanController::startReverseNames(const SweepResult &last)
{
    // Names arrive one by one as the resolver answers.
    if (m_reverse)
        m_reverse->start(last.addresses());
}

void ScanController::scanNetwork()
{
    if (!m_scan)
        throw QrvnError(tr("This window was built without a scan engine."));
    if (m_ctx.gate.isBusy()) {
        m_ctx.status.setStatusText(m_ctx.gate.busyMessage());
        return;
    }
    const RangeCheck network = CheckScanText(m_view.networkText());
    if (!network.ok) {
        if (network.refusal == ScanRefusal::InvalidInput) {
            m_view.notify(network.title, network.message);
            return;
        }
        throw QrvnError(network.message);
    }
    const IcmpPermission permission = m_scan->checkPermission();
    if (!permission.allowed)
        throw QrvnError(permission.message);
    GateTurn turn = m_ctx.gate.tryTake(ScanOperation, m_ctx.status);
    if (!turn)
        return;

    m_view.setNetworkText(network.text);
    if (!m_view.historyEntries().contains(network.text))
        m_view.addHistoryEntry(network.text);
    // Names still coming in for the old rows would only be overwritten.
    if (m_reverse)
        m_reverse->cancel();
    m_network = network.text;
    m_beforeCount = hostlist::FirstGroupCount(m_ctx.list);
    m_beforeIps = m_ctx.list.deviceIpSequence();
    m_hostsBefore = hostlist::SnapshotOf(m_ctx.list);
    m_startedAt = QDateTime::currentDateTime();
    m_clock.start();
    const int sweeps = m_ctx.options.options().thorough ? 2 : 1;
    if (!m_scan->start(network, sweeps, SweepOptionsOf(m_ctx.options.options())))
        throw QrvnError(tr("The scan could not start."));
    m_turn = std::move(turn);
    Q_EMIT runningChanged(true);
}

void ScanController::timerTick()
{
    // A tick that finds a long operation running, or a dialog waiting for the user, is skipped;
    // the next one comes a minute later. So a network box that cannot be scanned does not pile
    // up one error box a minute.
    if (m_ctx.gate.isBusy() || m_view.isWaitingForUser())
        return;
    try {
        scanNetwork();
    } catch (const std::exception &e) {
        m_view.showError(QString::fromUtf8(e.what()));
    }
}

void ScanController::sweepStarted(int)
{
    // The position is not reset: it moves on as the new sweep's addresses are done.
    m_ctx.status.setProgressMaximum(m_scan->addressCount());
    m_ctx.status.setTaskbarProgress(m_scan->addressCount(), -1);
    m_ctx.status.setStatusText(QCoreApplication::translate("ScanController", "Scanning..."));
}

void ScanController::sweepProgress(int position)
{
    // "Scanning..." goes out again only with progress, so a message shown meanwhile (a refused
    // second scan) stays readable while the sweep waits for its time-outs.
    m_ctx.status.setStatusText(QCoreApplication::translate("ScanController", "Scanning..."));
    m_ctx.status.setProgressPosition(position);
    m_ctx.status.setTaskbarProgress(m_scan->addressCount(), position);
}

bool ScanController::rebuilds(const QString &network) const
{
    const settings::QrvnOptions &o = m_ctx.options.options();
    return ShouldRebuild(o.alwaysRefresh, m_ctx.session.reportLoaded(), o.keepPrevious, m_ctx.session.startupNetwork(),
                         network);
}

// Rows arrive while a sweep runs (a large range takes seconds); the sweep's end writes the
// list as it always has, with times and marks, so the rows end exactly as without them.
void ScanController::answersFound(const std::vector<SweepAnswer> &answers)
{
    QList<hostlist::FoundHost> hosts;
    hosts.reserve(qsizetype(answers.size()));
    for (const SweepAnswer &a : answers)
        hosts.append({a.addressText(), QString::number(a.timeMs), QString::number(a.ttl)});
    try {
        if (rebuilds(m_network))
            hostlist::AppendFoundHosts(m_ctx.list, hosts);
        else
            hostlist::MergeFromSweep(m_ctx.list, hosts);
    } catch (const std::exception &e) {
        m_scan->abort();
        fail(QString::fromUtf8(e.what()));
    }
}

bool ScanController::stop()
{
    if (m_scan && m_scan->isRunning()) {
        m_scan->stop();
        return true;
    }
    if (m_arpOnly && m_arpOnly->isRunning()) {
        m_arpOnly->cancel();
        m_last.stopped = true;
        m_ctx.status.setStatusText(ScanStoppedText(int(m_last.answers.size())));
        complete();
        return true;
    }
    return false;
}

void ScanController::sweepFinished(const SweepResult &result)
{
    m_ctx.status.setStatusText(result.stopped ? ScanStoppedText(int(result.answers.size()))
                                              : ScanFinishedText(int(result.answers.size())));
    QList<hostlist::FoundHost> hosts;
    hosts.reserve(qsizetype(result.answers.size()));
    for (const SweepAnswer &a : result.answers)
        hosts.append({a.addressText(), QString::number(a.timeMs), QString::number(a.ttl)});
    try {
        if (rebuilds(result.network)) {
            // The gateway is read now: discovery may have finished while the sweep ran.
            const QString local = m_engines.localAddress ? m_engines.localAddress() : QString();
            hostlist::RebuildFromSweep(m_ctx.list, hosts, hostlist::HostMarks{local, m_ctx.session.gatewayAddress()});
        } else {
            hostlist::MergeFromSweep(m_ctx.list, hosts);
        }
    } catch (const std::exception &e) {
        m_scan->abort();
        fail(QString::fromUtf8(e.what()));
        return;
    }
    m_last = result;
}

void ScanController::finished()
{
    // A stopped scan ends with what the sweep found: the user asked for no more work.
    if (m_ctx.options.options().listArpOnlyHosts && m_arpOnly && !m_last.stopped) {
        // The sweep is over and its answers are listed; the step after it waits for the kernel
        // only when some neighbour is still being checked.
        bool waiting = false;
        try {
            const QString local = m_engines.localAddress ? m_engines.localAddress() : QString();
            waiting = m_arpOnly->start(m_last, local, m_clock.elapsed());
        } catch (const std::exception &e) {
            m_view.showError(QString::fromUtf8(e.what()));
        }
        if (waiting) {
            m_ctx.status.setStatusText(
                tr("Scan Finished - %1 Devices Found, checking %n more by ARP...", nullptr, m_arpOnly->pendingCount())
                    .arg(int(m_last.answers.size())));
            return;
        }
        addArpOnlyHosts();
    }
    complete();
}

// The scan's changes are all in the list: the change indicator, and whoever follows.
void ScanController::complete()
{
    const QString indicator = ChangeIndicatorText(m_beforeCount, m_beforeIps, hostlist::FirstGroupCount(m_ctx.list),
                                                  m_ctx.list.deviceIpSequence());
    m_ctx.session.setLastScanTime(m_startedAt);
    m_turn.giveBack();
    Q_EMIT runningChanged(false);
    if (!indicator.isEmpty())
        m_view.setChangeIndicator(indicator);
    Q_EMIT scanFinished(m_last);
}

// The hosts the kernel confirmed as present without an echo answer. No packet is sent here.
void ScanController::addArpOnlyHosts()
{
    try {
        const QList<ArpOnlyHost> hosts = m_arpOnly->hosts();
        QList<QPair<QString, QString>> rows;
        for (const ArpOnlyHost &h : hosts)
            rows.append({h.address, h.mac});
        hostlist::AddArpOnlyHosts(m_ctx.list, rows);
        for (const ArpOnlyHost &h : hosts)
            m_last.arpOnly.append(h.address);
        m_ctx.status.setStatusText(ScanFinishedText(int(m_last.answers.size()), int(hosts.size())));
    } catch (const std::exception &e) {
        m_view.showError(QString::fromUtf8(e.what()));
    }
}

void ScanController::fail(const QString &message)
{
    m_turn.giveBack(common::TurnOutcome::Failed);
    Q_EMIT runningChanged(false);
    m_view.showError(message);
}

void ScanController::startGatewayDiscovery()
{
    if (m_gateway)
        m_gateway->start();
}
