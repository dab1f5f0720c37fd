#include "scan/NetworkScan.h"

#include "common/Conversions.h"
#include "common/QrvnError.h"
#include "net/Interfaces.h"
#include "scan/IPUtils.h"

#include <QCoreApplication>

namespace {

// Looked up when shown: the windows show them in the chosen language.
QString InvalidUserInput()
{
    return QCoreApplication::translate("NetworkScan", "Invalid User Input");
}

QString NetworkExample()
{
    return QCoreApplication::translate("NetworkScan", "Enter a network such as 192.168.1.0");
}

} // namespace

ScanProbe IcmpScanProbe(std::shared_ptr<SharedIcmpSocket> socket, int timeoutMs)
{
    return ScanProbe{[socket] { return socket->permission(); },
                     [socket, timeoutMs] { return IcmpEchoProbe(socket, timeoutMs); }};
}

ScanProbe IcmpScanProbe(int timeoutMs)
{
    return IcmpScanProbe(SharedIcmpSocket::open(SystemInterfaces()), timeoutMs);
}

NetworkCheck CheckNetworkText(const QString &text)
{
    NetworkCheck r;
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(u'.')) {
        r.refusal = ScanRefusal::InvalidInput;
        r.title = InvalidUserInput();
        r.message = NetworkExample();
        return r;
    }
    if (trimmed.count(u'.') > 3) {
        r.refusal = ScanRefusal::ConversionError;
        r.message = QCoreApplication::translate("NetworkScan", "'%1' is not a valid IPv4 address").arg(trimmed);
        return r;
    }
    const QString prefix = NetworkOf(trimmed).chopped(1);
    try {
        TextToAddress(prefix + u'1');
    } catch (const QrvnError &e) {
        r.refusal = ScanRefusal::ConversionError;
        r.message = e.message();
        return r;
    }
    // The conversion keeps the low eight bits of each part, so 192.168.300.0 would scan
    // 192.168.44.0: refuse a part outside 0..255 rather than scan a network nobody named.
    // The network text names files and History entries: write it the one way (10.01.2.3 and
    // " 10.1.2.3" both give 10.1.2.0).
    const QStringList parts = prefix.split(u'.');
    QString network;
    quint32 base = 0;
    for (qsizetype k = 0; k < 3; ++k) {
        const int value = StrToInt(parts.value(k));
        if (value < 0 || value > 255) {
            r.refusal = ScanRefusal::InvalidInput;
            r.title = InvalidUserInput();
            r.message =
                QCoreApplication::translate("NetworkScan", "'%1' is not a number from 0 to 255. ").arg(parts[k]) +
                NetworkExample();
            return r;
        }
        network += QString::number(value) + u'.';
        base = (base << 8) | quint32(value);
    }
    r.ok = true;
    r.network = network + u'0';
    r.base = base << 8;
    return r;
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
