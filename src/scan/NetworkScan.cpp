#include "scan/NetworkScan.h"

#include "common/Conversions.h"
#include "common/Hash.h"
#include "common/QrvnError.h"
#include "hostlist/HostList.h"
#include "scan/IPUtils.h"

#include <QSet>

namespace {

const QString DeviceIpCaption = QStringLiteral("Device IP");
const QString StatusCaption = QStringLiteral("Status");
const QString TimeCaption = QStringLiteral("Time");
const QString TtlCaption = QStringLiteral("TTL");
const QString InvalidUserInput = QStringLiteral("Invalid User Input");
const QString NetworkExample = QStringLiteral("Enter a network such as 192.168.1.0");

int FirstGroupCount(const HostListModel &list)
{
    return list.groupCount() > 0 ? list.groupRowCount(0) : 0;
}

} // namespace

ScanProbe IcmpScanProbe(int timeoutMs)
{
    return ScanProbe{[] { return CheckIcmpPermission(); }, [timeoutMs] { return IcmpEchoProbe(timeoutMs); }};
}

ScanStart CheckNetworkText(const QString &text)
{
    ScanStart r;
    const QString trimmed = text.trimmed();
    if (!trimmed.contains(u'.')) {
        r.refusal = ScanRefusal::InvalidInput;
        r.title = InvalidUserInput;
        r.message = NetworkExample;
        return r;
    }
    const QString prefix = NetworkOf(trimmed).chopped(1);
    try {
        TextToAddress(prefix + u'1');
        TextToAddress(prefix + QStringLiteral("254"));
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
    for (qsizetype k = 0; k < 3; ++k) {
        const int value = StrToInt(parts.value(k));
        if (value < 0 || value > 255) {
            r.refusal = ScanRefusal::InvalidInput;
            r.title = InvalidUserInput;
            r.message = u'\'' + parts[k] + QStringLiteral("' is not a number from 0 to 255. ") + NetworkExample;
            return r;
        }
        network += QString::number(value) + u'.';
    }
    r.started = true;
    r.network = network + u'0';
    return r;
}

bool ShouldRebuild(const ScanRequest &request, const QString &network)
{
    return request.alwaysRefresh || !request.reportLoaded
           || (request.keepPrevious && request.startupNetwork != network);
}

QString ChangeIndicatorText(int beforeCount, const QString &beforeIps, int afterCount, const QString &afterIps)
{
    const bool changed = HashString(beforeIps) != HashString(afterIps);
    if (afterCount == beforeCount && !changed)
        return QString();
    if (afterCount == beforeCount)
        return QStringLiteral("Change");
    return QString::number(afterCount - beforeCount);
}

QString ScanFinishedText(int devicesFound)
{
    return QStringLiteral("Scan Finished - ") + QString::number(devicesFound) + QStringLiteral(" Devices Found");
}

NetworkScan::NetworkScan(HostListModel *list, ScanProbe probe, QObject *parent)
    : QObject(parent), m_list(list), m_probe(std::move(probe))
{
    m_timer.setInterval(PollIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &NetworkScan::poll);
}

NetworkScan::~NetworkScan()
{
    m_timer.stop();
    m_workers.clear(); // each waits for its probe to end
}

ScanStart NetworkScan::start(const ScanRequest &request)
{
    if (m_running) {
        ScanStart busy;
        busy.refusal = ScanRefusal::Busy;
        busy.message = QStringLiteral("A scan is running: wait until it has finished");
        return busy;
    }
    ScanStart r = CheckNetworkText(request.networkText);
    if (!r.started)
        return r;
    if (!m_list) {
        r.started = false;
        r.network.clear();
        r.refusal = ScanRefusal::ConversionError;
        r.message = QStringLiteral("There is no host list to scan into");
        return r;
    }
    if (m_probe.checkPermission) {
        const IcmpPermission permission = m_probe.checkPermission();
        if (!permission.allowed) {
            r.started = false;
            r.network.clear();
            r.refusal = ScanRefusal::NotPermitted;
            r.message = permission.message;
            return r;
        }
    }
    if (!request.history.contains(r.network))
        r.historyEntryToAdd = r.network;

    m_request = request;
    m_network = r.network;
    m_running = true;
    m_sweepsLeft = request.thorough ? 2 : 1;
    m_beforeCount = FirstGroupCount(*m_list);
    m_beforeIps = m_list->deviceIpSequence();
    m_lastFound = 0;
    startSweep();
    return r;
}

void NetworkScan::startSweep()
{
    --m_sweepsLeft;
    Q_EMIT progressMaximum(HostCount);
    Q_EMIT progress(0);
    Q_EMIT statusText(QStringLiteral("Scanning..."));

    // The network text ends in ".0" and was checked by CheckNetworkText: .1 to .254 of it.
    const QString prefix = m_network.chopped(1);
    const quint32 first = NetworkToHostOrder(TextToAddress(prefix + u'1'));
    const quint32 last = NetworkToHostOrder(TextToAddress(prefix + QStringLiteral("254")));
    m_workers.clear();
    m_workers.reserve(HostCount);
    m_finishedInOrder = 0;
    for (quint32 number = first; number <= last && m_workers.size() < size_t(HostCount); ++number) {
        const TPingResult record{AddressToText(HostToNetworkOrder(number)), false};
        EchoProbe probe = m_probe.makeProbe ? m_probe.makeProbe() : EchoProbe();
        m_workers.push_back(std::make_unique<TPingThread>(record, std::move(probe)));
    }
    m_timer.start();
}

void NetworkScan::poll()
{
    const int before = m_finishedInOrder;
    while (m_finishedInOrder < int(m_workers.size()) && m_workers[size_t(m_finishedInOrder)]->isDone())
        ++m_finishedInOrder;
    // "Scanning..." goes out again only with progress, so a message shown meanwhile (a refused
    // second scan) stays readable while the sweep waits for its time-outs.
    if (m_finishedInOrder != before) {
        Q_EMIT statusText(QStringLiteral("Scanning..."));
        Q_EMIT progress(m_finishedInOrder);
    }
    if (m_finishedInOrder == int(m_workers.size()))
        finishSweep();
}

void NetworkScan::finishSweep()
{
    m_timer.stop();
    std::vector<Answer> answers;
    for (const auto &worker : m_workers) {
        if (worker->replied)
            answers.push_back({worker->address, QString::number(worker->time), QString::number(worker->TTL)});
    }
    m_workers.clear();
    m_lastFound = int(answers.size());
    Q_EMIT statusText(ScanFinishedText(m_lastFound));

    if (!m_list) {
        endScan();
        Q_EMIT failed(QStringLiteral("The host list is gone"));
        return;
    }
    try {
        if (ShouldRebuild(m_request, m_network))
            rebuild(answers);
        else
            merge(answers);
        m_list->PadHostRows();
    } catch (const std::exception &e) {
        endScan();
        Q_EMIT failed(QString::fromUtf8(e.what()));
        return;
    }

    if (m_sweepsLeft > 0) {
        startSweep();
        return;
    }
    const QString indicator =
        ChangeIndicatorText(m_beforeCount, m_beforeIps, FirstGroupCount(*m_list), m_list->deviceIpSequence());
    endScan();
    Q_EMIT finished(m_lastFound, indicator);
}

void NetworkScan::rebuild(const std::vector<Answer> &answers)
{
    HostListUpdate batch(*m_list);
    m_list->clear();
    m_list->addGroup(DeviceIpCaption);
    for (const Answer &a : answers) {
        const int row = m_list->appendRow(0);
        m_list->PadHostRows();
        m_list->setCell(0, row, DeviceIpCaption, a.address);
        m_list->setCell(0, row, TimeCaption, a.time);
        m_list->setCell(0, row, TtlCaption, a.ttl);
        if (a.address == m_request.localAddress)
            m_list->setCell(0, row, StatusCaption, QStringLiteral("This PC"));
        if (a.address == m_request.gatewayAddress)
            m_list->setCell(0, row, StatusCaption, QStringLiteral("Gateway"));
    }
}

void NetworkScan::merge(const std::vector<Answer> &answers)
{
    // Decide first, from the rows as they are, so that a failure cannot leave half a merge.
    const int ipCell = m_list->ColumnIndex(DeviceIpCaption) - 1;
    if (ipCell < 0)
        throw QrvnError(QStringLiteral("The host list has no \"Device IP\" column"));
    QSet<QString> listed;
    if (m_list->groupCount() > 0) {
        for (const HostRow &row : m_list->group(0).rows) {
            if (ipCell < row.size())
                listed.insert(row[ipCell]);
        }
    }
    QStringList added;
    for (const Answer &a : answers) {
        if (!listed.contains(a.address))
            added.append(a.address);
    }
    if (added.isEmpty())
        return;

    HostListUpdate batch(*m_list);
    // A list emptied since the report was loaded has no group to merge into.
    if (m_list->groupCount() == 0)
        m_list->addGroup(DeviceIpCaption);
    for (const QString &address : std::as_const(added)) {
        const int row = m_list->insertRowAtTop(0);
        m_list->appendCells(0, row, QStringList(kHostRowCells, QString()));
        m_list->setCell(0, row, DeviceIpCaption, address);
    }
}

void NetworkScan::endScan()
{
    m_timer.stop();
    m_workers.clear();
    m_running = false;
}
