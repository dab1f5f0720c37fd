#pragma once
#include "scan/IcmpEcho.h"
#include "scan/PingThread.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class HostListModel;

// What the window reads from its controls at the moment a scan starts.
struct ScanRequest
{
    QString networkText;        // the network box as typed
    bool thorough = false;      // "Thorough Scan": two sweeps
    bool alwaysRefresh = false; // "Always Refresh List"
    bool keepPrevious = true;   // "Do not remove results of a previous scan"
    bool reportLoaded = false;
    QString startupNetwork;
    QString gatewayAddress;
    QString localAddress;
    QStringList history; // captions of the History menu
};

enum class ScanRefusal
{
    None,
    Busy,            // a scan is running already
    InvalidInput,    // show through Notify with `title`
    ConversionError, // show in the error box
    NotPermitted,    // ICMP may not be used: show in the error box, it says how to fix it
};

// The answer to a start request. When refused, nothing has changed: not the network box, not
// the History menu, not the host list.
struct ScanStart
{
    bool started = false;
    ScanRefusal refusal = ScanRefusal::None;
    QString title;             // "Invalid User Input" for InvalidInput
    QString message;           // the text to show when refused
    QString network;           // the normalised network text for the network box
    QString historyEntryToAdd; // a History caption to append; empty when already there
};

// How a scan probes: a permission check that runs before anything changes, and one probe per
// worker (created on the user-interface thread, called on the worker's thread).
struct ScanProbe
{
    std::function<IcmpPermission()> checkPermission;
    std::function<EchoProbe()> makeProbe;
};

// Real ICMP echo: the permission check opens one socket; probes wait `timeoutMs`.
ScanProbe IcmpScanProbe(int timeoutMs = IcmpEchoClient::DefaultTimeoutMs);

// Checks the network box text and derives the network to scan, changing nothing. On success
// `started` is true and `network` holds the normalised text (192.168.1.77 -> 192.168.1.0).
// Text without "." is invalid user input; parts that do not convert give the conversion
// error; a part outside 0..255 is invalid user input (it would wrap to another network).
ScanStart CheckNetworkText(const QString &text);

// Whether a sweep rebuilds the host list (otherwise it merges new hosts into it).
bool ShouldRebuild(const ScanRequest &request, const QString &network);

// The change indicator's new text for the before and after snapshots (row count and the
// "Device IP" cells joined): the signed count difference, "Change" when only the addresses
// differ, or the empty text when nothing changed (the indicator keeps its text).
QString ChangeIndicatorText(int beforeCount, const QString &beforeIps, int afterCount, const QString &afterIps);

QString ScanFinishedText(int devicesFound);

// Scans one /24 network: one sweep (two when thorough) of 254 ping workers, .1 to .254, then
// rebuilds or merges the host list. Everything but the probes runs on the user-interface
// thread, driven by a 50 ms timer; one scan at a time.
class NetworkScan : public QObject
{
    Q_OBJECT

public:
    static constexpr int HostCount = 254;
    static constexpr int PollIntervalMs = 50;

    explicit NetworkScan(HostListModel *list, ScanProbe probe = IcmpScanProbe(), QObject *parent = nullptr);
    ~NetworkScan() override; // waits for running workers (at most one probe time-out)

    // Checks the input and the ICMP permission, then starts. Returns at once.
    ScanStart start(const ScanRequest &request);
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void statusText(const QString &text);
    void progressMaximum(int maximum);
    void progress(int position);
    // The scan is over; `changeIndicator` is empty when the list did not change.
    void finished(int devicesFound, const QString &changeIndicator);
    // Updating the host list failed; the scan is over and the message is for the error box.
    void failed(const QString &message);

private:
    struct Answer
    {
        QString address;
        QString time;
        QString ttl;
    };

    void startSweep();
    void poll();
    void finishSweep();
    void rebuild(const std::vector<Answer> &answers);
    void merge(const std::vector<Answer> &answers);
    void endScan();

    QPointer<HostListModel> m_list;
    ScanProbe m_probe;
    QTimer m_timer;
    bool m_running = false;
    ScanRequest m_request;
    QString m_network;
    int m_sweepsLeft = 0;
    int m_beforeCount = 0;
    QString m_beforeIps;
    int m_lastFound = 0;
    std::vector<std::unique_ptr<TPingThread>> m_workers;
    int m_finishedInOrder = 0; // workers done without a gap from .1
};
