#pragma once
#include "app/Engines.h"
#include "common/ControllerContext.h"
#include "scan/NetworkScan.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class HistoryController;
class HistoryView;
class HostListModel;
class HttpClient;
class LongOperationGate;
class MacController;
class NameController;
class MacLibrary;
class OptionsStore;
class OuiDownloadController;
class PortScanController;
class ReportController;
class ScanController;
class ScanView;
class MacView;
class PortScanView;
class ReportQuestions;
class Session;
class StatusSink;

// The core of a run, the same under the window and the command line: the shared state (host
// list, options, session, long-operation gate, MAC library, the one HTTP client) and every
// controller over it, built from `Engines` in one fixed order and owned here. A front end builds
// the workbench first, then hands it its views (attach); until then, and after detach, the
// workbench's views are neutral: reports are dropped, questions get "Cancel", the network box
// reads empty. So a front end may build its own pieces in any order.
//
// What follows a scan is decided here, in followScan().
class Workbench : public QObject
{
    Q_OBJECT

public:
    // What a front end shows and answers. Any of them may be missing: that part stays neutral.
    struct Views
    {
        StatusSink *status = nullptr;
        ScanView *scan = nullptr;
        MacView *mac = nullptr;
        PortScanView *ports = nullptr;
        ReportQuestions *reports = nullptr;
        // The host-list columns on show, for a CSV report; none when missing.
        std::function<QList<int>()> visibleColumns;
        HistoryView *history = nullptr;
    };

    // `programDirectory` ends in '/': the vendor list, the MAC library and the stored reports.
    Workbench(app::Engines engines, QString programDirectory, QObject *parent = nullptr);
    ~Workbench() override;

    // Hands the workbench a front end's views, in place of any handed before.
    void attach(const Views &views);
    // Back to neutral views: a front end that goes away first calls it.
    void detach();

    const app::Engines &engines() const { return m_engines; }
    QString programDirectory() const { return m_programDirectory; }
    // The context every controller here was built with.
    const common::ControllerContext &context() const { return *m_context; }

    HostListModel &hostList() const { return *m_list; }
    OptionsStore &options() const { return *m_options; }
    Session &session() const { return *m_session; }
    LongOperationGate &gate() const { return *m_gate; }
    // Loaded by the front end (the options window at its creation, the command line with --mac),
    // applied to the host list by the MAC step.
    MacLibrary &macLibrary() const { return *m_library; }
    // The one HTTP client of the run: the vendor list download shares it with the other
    // update-server requests, one request at a time.
    HttpClient &httpClient() const { return *m_http; }

    ScanController &scan() const { return *m_scan; }
    MacController &mac() const { return *m_mac; }
    PortScanController &ports() const { return *m_ports; }
    ReportController &reports() const { return *m_reports; }
    OuiDownloadController &ouiDownload() const { return *m_ouiDownload; }
    NameController &names() const { return *m_names; }
    HistoryController &history() const { return *m_history; }

    // What follows a scan; called when the scan has applied its last sweep and given back the gate
    // (ScanController::scanFinished). In this order:
    //   1. "Reverse DNS Lookup": the names of the hosts that answered, looked up meanwhile; a lookup
    //      is no long operation and takes no gate. "Ask devices for their names": the listed hosts
    //      are asked beside everything else, likewise without the gate; their answers come at once.
    //   2. "Resolve MAC Addresses": the MAC step, which takes the gate at once, before a command or
    //      the timer's tick queued meanwhile can.
    //   3. "Port Scan": the port step, which waits until the gate is free, so after the MAC step.
    // A switch that is off leaves its step out; a scan that left no row has no MAC or port step.
    // A scan the user stopped has no MAC or port step either.
    // Errors of a step go to its view's error box. When all of them have ended, the scan is
    // recorded in the history (scanChainFinished). A scan that starts before the steps of the
    // one before have ended takes its place: only the later one is recorded.
    void followScan(const scan::SweepResult &last);
    // A step after the scan still runs or waits, names are still coming in, or the scan is not
    // recorded yet.
    bool isFollowingScan() const;

Q_SIGNALS:
    // The steps after the scan of `last` have all ended and written their cells; `finishedAt` is
    // when the scan itself finished.
    void scanChainFinished(const scan::SweepResult &last, const QDateTime &finishedAt);

private:
    class Relays;
    bool stepsRunning() const;
    void checkChainEnd();

    app::Engines m_engines;
    QString m_programDirectory;
    std::unique_ptr<Relays> m_relays;
    HostListModel *m_list = nullptr;
    OptionsStore *m_options = nullptr;
    Session *m_session = nullptr;
    LongOperationGate *m_gate = nullptr;
    MacLibrary *m_library = nullptr;
    HttpClient *m_http = nullptr;
    std::unique_ptr<common::ControllerContext> m_context;
    ScanController *m_scan = nullptr;
    MacController *m_mac = nullptr;
    PortScanController *m_ports = nullptr;
    ReportController *m_reports = nullptr;
    OuiDownloadController *m_ouiDownload = nullptr;
    NameController *m_names = nullptr;
    HistoryController *m_history = nullptr;
    // The scan whose steps still run, to be recorded once they have ended.
    bool m_chainPending = false;
    std::unique_ptr<scan::SweepResult> m_chainLast;
    QDateTime m_chainFinishedAt;
    QTimer m_chainCheck; // looks again while steps run: not every step's end is a signal
};
