/*
 * Turns a finished scan into a history record and routes the recorder's answers into alerts and
 * error messages. ScanRecordFromHostList reads the host list into a ScanRecord. record hands that
 * record to a HistoryRecorder made for the current database text and queues the scan's network in
 * m_networks. answered takes the oldest queued network, so answers pair with scans in the order
 * they were handed in. A good answer builds a NewDeviceAlert and sends it as a desktop
 * notification and, through one lazily made mail engine with its own queue, as an e-mail. fail
 * shows each distinct message once in the view; repeats go only to the status line until a good
 * recording clears m_shown.
 */
#include "history/HistoryController.h"

#include "common/StatusSink.h"
#include "history/HistoryRecorder.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "scan/NetworkScan.h"
#include "settings/Options.h"
#include "sharing/Email.h"

#include <QCoreApplication>
#include <QHash>

using namespace history;

namespace {

// The first row of the list per "Device IP", as group and row.
QHash<QString, QPair<int, int>> RowsByAddress(const HostListModel &list)
{
    QHash<QString, QPair<int, int>> rows;
    for (int g = 0; g < list.groupCount(); ++g) {
        for (int i = 0; i < list.groupRowCount(g); ++i) {
            const QString address = list.cell(g, i, Column::DeviceIp).trimmed();
            if (!address.isEmpty() && !rows.contains(address))
                rows.insert(address, {g, i});
        }
    }
    return rows;
}

} // namespace

ScanRecord history::ScanRecordFromHostList(const HostListModel &list, const scan::SweepResult &last,
                                           const QString &site, const QDateTime &time)
{
    ScanRecord record;
    record.site = site;
    record.network = last.network;
    record.time = time;
    const QHash<QString, QPair<int, int>> rows = RowsByAddress(list);
    QSet<QString> seen;
    // The lambda drops empty and already-added addresses. The sweep's answers are added first, so
    // an address that also appears in arpOnly keeps "echo" as its foundBy.
    auto add = [&](const QString &address, const char *foundBy) {
        if (address.isEmpty() || seen.contains(address))
            return;
        seen.insert(address);
        HostObservation host;
        host.address = address;
        host.foundBy = QString::fromLatin1(foundBy);
        if (const auto row = rows.constFind(address); row != rows.constEnd()) {
            const auto cell = [&](QLatin1String caption) {
                return list.cell(row->first, row->second, caption).trimmed();
            };
            host.mac = cell(Column::Mac);
            host.name = cell(Column::Dns);
            host.nameSource = host.name.isEmpty() ? QString() : QStringLiteral("DNS");
            host.vendor = cell(Column::MacOui);
            host.deviceType = cell(Column::DeviceType);
            host.subType = cell(Column::SubType);
            host.ports = cell(Column::Ports);
        }
        record.hosts.append(host);
    };
    for (const scan::SweepAnswer &answer : last.answers)
        add(answer.addressText(), "echo");
    for (const QString &address : last.arpOnly)
        add(address, "ARP");
    return record;
}

QString history::NewDeviceLine(const DeviceSummary &device)
{
    QStringList parts = {device.address};
    for (const QString &part : {device.mac, device.vendor, device.name}) {
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts.join(QStringLiteral("  "));
}

NewDeviceAlert history::AlertForNewDevices(const RecordResult &result, const QString &network,
                                           const settings::QrvnOptions &options)
{
    NewDeviceAlert alert;
    // Any one of the three conditions returns the default alert, with notify and mail both false,
    // so the caller sends nothing.
    if (!options.alertNewDevices || !result.ok || result.newDevices.isEmpty())
        return alert;
    const int count = int(result.newDevices.size());
    QStringList lines;
    for (const DeviceSummary &device : result.newDevices)
        lines.append(NewDeviceLine(device));
    alert.notify = true;
    alert.summary =
        count == 1 ? QCoreApplication::translate("HistoryController", "A new device on %1").arg(network)
                   : QCoreApplication::translate("HistoryController", "%1 new devices on %2").arg(count).arg(network);
    // Example: 13 new devices give ten device lines and a last line "and 3 more". Exactly 10 give
    // ten lines and no extra line.
    QStringList shown = lines.mid(0, MaxListedInNotification);
    if (count > MaxListedInNotification)
        shown.append(
            QCoreApplication::translate("HistoryController", "and %1 more").arg(count - MaxListedInNotification));
    alert.body = shown.join(u'\n');
    const QString address = options.alertEmailAddress.trimmed();
    // The e-mail carries every device line, not the shortened body, and reuses the summary as its
    // subject. An address that fails validation leaves mail false, while the notification still
    // goes out.
    if (options.alertByEmail && sharing::ValidateEmailAddress(address)) {
        alert.mail = true;
        alert.mailRequest.recipient = address;
        alert.mailRequest.subject = alert.summary;
        alert.mailRequest.bodyLines = lines;
    }
    return alert;
}

HistoryController::HistoryController(HistoryEngines engines, common::ControllerContext context, HistoryView &view,
                                     QObject *parent)
    : QObject(parent), m_engines(std::move(engines)), m_ctx(std::move(context)), m_view(view)
{
}

// The recorder first: it records what was handed in before this object's signals go.
HistoryController::~HistoryController()
{
    m_recorder.reset();
}

LocationResult HistoryController::location() const
{
    // An empty database option falls back to the engines' default path. Both texts go through the
    // same parser, so a bad default also yields a failed LocationResult.
    const QString text = m_ctx.options.options().historyDatabase.trimmed();
    if (text.isEmpty())
        return ParseDatabaseLocation(m_engines.defaultDatabase);
    return ParseDatabaseLocation(text);
}

void HistoryController::record(const scan::SweepResult &last, const QDateTime &time)
{
    const settings::QrvnOptions &o = m_ctx.options.options();
    // isAvailable is false when no default database was given, so such a run never records. A scan
    // with no network is dropped before any database work.
    if (!isAvailable() || !o.recordScans || last.network.isEmpty())
        return;
    const LocationResult where = location();
    if (!where.ok) {
        fail(where.error);
        return;
    }
    // A changed database takes effect at the next scan; the old recorder finishes its scans first.
    const QString text = o.historyDatabase.trimmed();
    if (!m_recorder || text != m_recorderText) {
        // The old recorder records what it was handed before it goes, but its answers are
        // dropped with it: those scans are recorded without an alert.
        m_recorder.reset();
        // The dropped recorder's answers never reach answered. Restarting the count and the queue
        // from empty keeps them paired with the new recorder's answers.
        m_pending = 0;
        m_networks.clear();
        m_recorder = std::make_unique<HistoryRecorder>(where.location);
        m_recorderText = text;
        connect(m_recorder.get(), &HistoryRecorder::recorded, this, &HistoryController::answered);
        connect(m_recorder.get(), &HistoryRecorder::purged, this, [this](const PurgeResult &result) {
            if (!result.ok)
                fail(result.error);
        });
    }
    // The time goes in as UTC. The purge below counts keepDays back from this same scan time, not
    // from the clock.
    const ScanRecord scan = ScanRecordFromHostList(m_ctx.list, last, o.siteName.trimmed(), time.toUTC());
    // m_pending and m_networks grow together here and shrink together in answered, one entry per
    // scan handed in.
    ++m_pending;
    m_networks.append(scan.network);
    m_recorder->record(scan);
    // A keepDays of 0 or less keeps every scan. A purge failure arrives through the purged
    // connection made above and goes to fail.
    if (o.keepDays > 0)
        m_recorder->purgeOlderThan(o.keepDays, scan.time);
}

void HistoryController::answered(const RecordResult &result)
{
    // An answer with nothing queued gets an empty network instead of failing.
    const QString network = m_networks.isEmpty() ? QString() : m_networks.takeFirst();
    if (m_pending > 0)
        --m_pending;
    if (!result.ok) {
        fail(result.error);
    } else {
        // A good recording forgets the failures already shown, so the next occurrence of any of
        // them reaches the view again. A warning, such as a damaged file set aside, still goes
        // through fail.
        m_shown.clear();
        if (!result.warning.isEmpty())
            fail(result.warning);
        const NewDeviceAlert alert = AlertForNewDevices(result, network, m_ctx.options.options());
        // A null desktopNotify skips the notification. If the notification cannot be shown, the
        // error comes back later through fail.
        if (alert.notify && m_engines.desktopNotify)
            m_engines.desktopNotify(alert.summary, alert.body, this, [this](const QString &error) { fail(error); });
        if (alert.mail)
            sendMail(alert.mailRequest);
    }
    // The signal goes out for both outcomes, after any alert was started.
    Q_EMIT recorded(result, network);
}

void HistoryController::fail(const QString &message)
{
    // A message already shown goes only to the status line, so the same failure at every scan
    // opens the view's error just once.
    if (m_shown.contains(message)) {
        m_ctx.status.setStatusText(message);
        return;
    }
    m_shown.insert(message);
    m_view.showHistoryError(message);
}

void HistoryController::sendMail(const sharing::MailRequest &request)
{
    // The engine is made on first use and kept. If the factory returns null, the next request asks
    // it again.
    if (!m_mail && m_engines.mailDelivery) {
        m_mail = m_engines.mailDelivery();
        if (m_mail) {
            // Each finished delivery starts the next queued request, so e-mails go out one at a
            // time, in order.
            connect(m_mail.get(), &MailDeliveryEngine::finished, this, [this](const sharing::MailResult &result) {
                if (!result.ok)
                    fail(result.error);
                if (!m_mailQueue.isEmpty())
                    m_mail->start(m_mailQueue.takeFirst());
            });
        }
    }
    // Without an engine, the request is dropped.
    if (!m_mail)
        return;
    if (m_mail->isBusy())
        m_mailQueue.append(request);
    else
        m_mail->start(request);
}
