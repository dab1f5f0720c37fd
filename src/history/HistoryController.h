#pragma once
#include "common/ControllerContext.h"
#include "history/DatabaseLocation.h"
#include "history/HistoryTypes.h"
#include "sharing/MailDelivery.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>

class HistoryRecorder;
class HostListModel;
namespace settings {
struct QrvnOptions;
} // namespace settings
namespace scan {
struct SweepResult;
} // namespace scan

namespace history {

// The hosts a finished scan saw, as the host list shows them now: one observation per address
// that answered the last sweep or was found by ARP alone (`last.arpOnly`), read from the first
// row of the list with that "Device IP" (rows an earlier scan left in the list are not this
// scan's). An address listed twice by the sweep counts once; an address without a row is
// recorded with its address alone. The name's source is "DNS" when the "DNS" cell holds one;
// `foundBy` is "echo", or "ARP" for the hosts found by ARP alone.
ScanRecord ScanRecordFromHostList(const HostListModel &list, const scan::SweepResult &last, const QString &site,
                                  const QDateTime &time);

// What to tell about the devices a recorded scan saw for the first time.
struct NewDeviceAlert
{
    bool notify = false; // a desktop notification with `summary` and `body`
    QString summary;
    QString body;      // one line per device: address, MAC, vendor, name (the parts it has)
    bool mail = false; // an e-mail with the same lines to `mailRequest.recipient`
    sharing::MailRequest mailRequest;
};

// The alert for `result` under the options: nothing unless "Tell me about new devices" is on, the
// scan was recorded and saw new devices; the e-mail only with "Send an e-mail about new devices"
// on and an address that reads as one. The notification lists at most MaxListed devices and
// says how many more there are; the e-mail lists all.
inline constexpr int MaxListedInNotification = 10;
NewDeviceAlert AlertForNewDevices(const RecordResult &result, const QString &network,
                                  const settings::QrvnOptions &options);

// One device as an alert's line shows it: "192.0.2.7  00-1A-2B-3C-4D-5E  Vendor  name".
QString NewDeviceLine(const DeviceSummary &device);

// What the history needs of the system. A missing `defaultDatabase` means the run keeps no
// history at all (window tests); a missing notifier or mail engine leaves that alert out.
struct HistoryEngines
{
    // The SQLite file used when the options name no database (DefaultHistoryPath).
    QString defaultDatabase;
    // Shows a desktop notification and returns at once; `failed` is called later (on `context`'s
    // thread, not after `context` is gone) with why it could not be shown.
    std::function<void(const QString &summary, const QString &body, QObject *context,
                       std::function<void(const QString &error)> failed)>
        desktopNotify;
    // Makes the engine that delivers an alert's e-mail.
    std::function<std::unique_ptr<MailDeliveryEngine>()> mailDelivery;
};

} // namespace history

// What the history needs of its front end.
class HistoryView
{
public:
    virtual ~HistoryView() = default;
    // The history could not be written (or an alert not sent); said once per kind of failure.
    virtual void showHistoryError(const QString &message) = 0;
};

// Records every finished scan (window, timer or command line) once the steps after it have
// written their cells (Workbench::scanChainFinished), with "Record every scan" on. The recording
// runs on the recorder's worker; the host list is read once, when the scan is handed in, and
// never changed. A failure is shown once per kind of failure, not at every scan, and comes again
// only after a scan was recorded. With "Tell me about new devices" on, the devices a scan saw
// first are told once: a desktop notification and, if chosen, an e-mail. Takes no gate.
class HistoryController : public QObject
{
    Q_OBJECT

public:
    HistoryController(history::HistoryEngines engines, common::ControllerContext context, HistoryView &view,
                      QObject *parent = nullptr);
    ~HistoryController() override;

    // Whether this run keeps a history at all, and where the options say it lives.
    bool isAvailable() const { return !m_engines.defaultDatabase.isEmpty(); }
    history::LocationResult location() const;

    // Hands in the scan that ended at `time` (its steps done), when "Record every scan" is on.
    void record(const scan::SweepResult &last, const QDateTime &time);
    // Scans handed in and not yet answered.
    bool isRecording() const { return m_pending > 0; }

Q_SIGNALS:
    // A scan handed in was recorded, or failed (after the alert, if any, went out).
    void recorded(const history::RecordResult &result, const QString &network);

private:
    void answered(const history::RecordResult &result);
    void fail(const QString &message);
    void sendMail(const sharing::MailRequest &request);

    history::HistoryEngines m_engines;
    common::ControllerContext m_ctx;
    HistoryView &m_view;
    std::unique_ptr<HistoryRecorder> m_recorder;
    QString m_recorderText;    // the database text m_recorder was made for
    QList<QString> m_networks; // the network of each scan handed in and not yet answered
    int m_pending = 0;
    QSet<QString> m_shown; // failures already shown since the last good recording
    std::unique_ptr<MailDeliveryEngine> m_mail;
    QList<sharing::MailRequest> m_mailQueue;
};
