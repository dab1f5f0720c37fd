#pragma once
#include "app/Engines.h"
#include "common/ControllerContext.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class HostListModel;
class HttpClient;
class LongOperationGate;
class MacController;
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
struct SweepResult;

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
    };

    // `programDirectory` ends in '/': the vendor list, the MAC library and the stored reports.
    Workbench(Engines engines, QString programDirectory, QObject *parent = nullptr);
    ~Workbench() override;

    // Hands the workbench a front end's views, in place of any handed before.
    void attach(const Views &views);
    // Back to neutral views: a front end that goes away first calls it.
    void detach();

    const Engines &engines() const { return m_engines; }
    QString programDirectory() const { return m_programDirectory; }
    // The context every controller here was built with.
    const ControllerContext &context() const { return *m_context; }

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

    // What follows a scan; called when the scan has applied its last sweep and given back the gate
    // (ScanController::scanFinished). In this order:
    //   1. "Reverse DNS Lookup": the names of the hosts that answered, looked up meanwhile; a lookup
    //      is no long operation and takes no gate.
    //   2. "Resolve MAC Addresses": the MAC step, which takes the gate at once, before a command or
    //      the timer's tick queued meanwhile can.
    //   3. "Port Scan": the port step, which waits until the gate is free, so after the MAC step.
    // A switch that is off leaves its step out; a scan that left no row has no MAC or port step.
    // A scan the user stopped has no MAC or port step either.
    // Errors of a step go to its view's error box.
    void followScan(const SweepResult &last);
    // A step after the scan still runs or waits, or names are still coming in.
    bool isFollowingScan() const;

private:
    class Relays;

    Engines m_engines;
    QString m_programDirectory;
    std::unique_ptr<Relays> m_relays;
    HostListModel *m_list = nullptr;
    OptionsStore *m_options = nullptr;
    Session *m_session = nullptr;
    LongOperationGate *m_gate = nullptr;
    MacLibrary *m_library = nullptr;
    HttpClient *m_http = nullptr;
    std::unique_ptr<ControllerContext> m_context;
    ScanController *m_scan = nullptr;
    MacController *m_mac = nullptr;
    PortScanController *m_ports = nullptr;
    ReportController *m_reports = nullptr;
    OuiDownloadController *m_ouiDownload = nullptr;
};
