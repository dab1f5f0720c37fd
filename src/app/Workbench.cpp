#include "app/Workbench.h"

#include "common/HttpClient.h"
#include "common/LongOperation.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "devices/MacLibrary.h"
#include "history/HistoryController.h"
#include "hostlist/HostList.h"
#include "mac/MacController.h"
#include "mac/OuiDownload.h"
#include "names/NameController.h"
#include "ports/PortScanController.h"
#include "reports/ReportController.h"
#include "scan/ScanController.h"
#include "settings/Options.h"

using namespace app;

namespace {

// How often the end of the steps after a scan is looked at while they run, besides the signals.
constexpr int ChainCheckMs = 100;

// The views the controllers are built with, one per interface: each passes every call to the
// front end's view of that interface once one is attached, and is neutral before (reports are
// dropped, questions answered "Cancel", the network box reads empty). So the controllers exist
// before any view does, and a front end may attach, replace or detach its views at any time.
class StatusRelay final : public StatusSink
{
public:
    explicit StatusRelay(const Workbench::Views &views) : m_views(views) {}
    void setStatusText(const QString &text) override
    {
        if (m_views.status)
            m_views.status->setStatusText(text);
    }
    void setProgressMaximum(int maximum) override
    {
        if (m_views.status)
            m_views.status->setProgressMaximum(maximum);
    }
    void setProgressPosition(int position) override
    {
        if (m_views.status)
            m_views.status->setProgressPosition(position);
    }
    void setTaskbarProgress(int maximum, int position) override
    {
        if (m_views.status)
            m_views.status->setTaskbarProgress(maximum, position);
    }

private:
    const Workbench::Views &m_views;
};

class ScanRelay final : public ScanView
{
public:
    explicit ScanRelay(const Workbench::Views &views) : m_views(views) {}
    QString networkText() const override { return m_views.scan ? m_views.scan->networkText() : QString(); }
    void setNetworkText(const QString &text) override
    {
        if (m_views.scan)
            m_views.scan->setNetworkText(text);
    }
    QStringList historyEntries() const override
    {
        return m_views.scan ? m_views.scan->historyEntries() : QStringList();
    }
    void addHistoryEntry(const QString &caption) override
    {
        if (m_views.scan)
            m_views.scan->addHistoryEntry(caption);
    }
    void setChangeIndicator(const QString &text) override
    {
        if (m_views.scan)
            m_views.scan->setChangeIndicator(text);
    }
    void setGatewayHint(const QString &address, const QString &mac) override
    {
        if (m_views.scan)
            m_views.scan->setGatewayHint(address, mac);
    }
    void notify(const QString &title, const QString &text) override
    {
        if (m_views.scan)
            m_views.scan->notify(title, text);
    }
    void showError(const QString &message) override
    {
        if (m_views.scan)
            m_views.scan->showError(message);
    }
    bool isWaitingForUser() const override { return m_views.scan && m_views.scan->isWaitingForUser(); }

private:
    const Workbench::Views &m_views;
};

class MacRelay final : public MacView
{
public:
    explicit MacRelay(const Workbench::Views &views) : m_views(views) {}
    void showColumn(const QString &caption) override
    {
        if (m_views.mac)
            m_views.mac->showColumn(caption);
    }
    void notify(const QString &title, const QString &text) override
    {
        if (m_views.mac)
            m_views.mac->notify(title, text);
    }
    void showError(const QString &message) override
    {
        if (m_views.mac)
            m_views.mac->showError(message);
    }

private:
    const Workbench::Views &m_views;
};

class PortScanRelay final : public PortScanView
{
public:
    explicit PortScanRelay(const Workbench::Views &views) : m_views(views) {}
    void showPortsColumn() override
    {
        if (m_views.ports)
            m_views.ports->showPortsColumn();
    }
    void showError(const QString &message) override
    {
        if (m_views.ports)
            m_views.ports->showError(message);
    }

private:
    const Workbench::Views &m_views;
};

// The name step's errors go where the scan's go.
class NameRelay final : public NameView
{
public:
    explicit NameRelay(const Workbench::Views &views) : m_views(views) {}
    void showError(const QString &message) override
    {
        if (m_views.scan)
            m_views.scan->showError(message);
    }

private:
    const Workbench::Views &m_views;
};

class ReportRelay final : public ReportQuestions
{
public:
    explicit ReportRelay(const Workbench::Views &views) : m_views(views) {}
    FileExists askFileExists() override
    {
        return m_views.reports ? m_views.reports->askFileExists() : FileExists::Cancel;
    }
    void showReportError(const QString &content) override
    {
        if (m_views.reports)
            m_views.reports->showReportError(content);
    }
    DropChoice askDrop(const DropPreview &preview) override
    {
        return m_views.reports ? m_views.reports->askDrop(preview) : DropChoice::Cancel;
    }
    TitleAnswer askTitle(const QString &currentTitle) override
    {
        return m_views.reports ? m_views.reports->askTitle(currentTitle) : TitleAnswer{};
    }
    void showDetails(const Details &details) override
    {
        if (m_views.reports)
            m_views.reports->showDetails(details);
    }
    void notify(const QString &title, const QString &text) override
    {
        if (m_views.reports)
            m_views.reports->notify(title, text);
    }

private:
    const Workbench::Views &m_views;
};

class HistoryRelay final : public HistoryView
{
public:
    explicit HistoryRelay(const Workbench::Views &views) : m_views(views) {}
    void showHistoryError(const QString &message) override
    {
        if (m_views.history)
            m_views.history->showHistoryError(message);
    }

private:
    const Workbench::Views &m_views;
};

} // namespace

class Workbench::Relays
{
public:
    Views views;
    StatusRelay status{views};
    ScanRelay scan{views};
    MacRelay mac{views};
    PortScanRelay ports{views};
    ReportRelay reports{views};
    NameRelay names{views};
    HistoryRelay history{views};
};

// The one order everything is built in: the shared state, then the controllers over it, then
// what follows a scan. Nothing here calls a view: views come later, through attach().
Workbench::Workbench(Engines engines, QString programDirectory, QObject *parent)
    : QObject(parent), m_engines(std::move(engines)), m_programDirectory(std::move(programDirectory)),
      m_relays(std::make_unique<Relays>())
{
    m_list = new HostListModel(this);
    m_options = new OptionsStore(this);
    m_session = new Session(this);
    m_gate = new LongOperationGate(this);
    m_library = new MacLibrary(this);
    m_http = new HttpClient(m_engines.mac.download, this);
    m_context = std::make_unique<common::ControllerContext>(common::ControllerContext{
        *m_list, *m_gate, m_relays->status, *m_options, *m_session, *m_library, [this] { return m_programDirectory; }});

    m_scan = new ScanController(m_engines.scan, *m_context, m_relays->scan, this);
    m_mac = new MacController(m_engines.mac, *m_context, m_relays->mac, this);
    m_ports = new PortScanController(m_engines.ports, *m_context, m_relays->ports, this);
    m_reports = new ReportController(m_engines.reports, *m_context, m_relays->reports,
                                     ReportController::OnShow{[this] { return m_relays->scan.networkText(); },
                                                              [this] {
                                                                  const auto &shown = m_relays->views.visibleColumns;
                                                                  return shown ? shown() : QList<int>();
                                                              }},
                                     this);
    m_ouiDownload = new OuiDownloadController(*m_http, *m_context, m_relays->mac, this);
    m_names = new NameController(m_engines.names, *m_context, m_relays->names, this);
    m_history = new HistoryController(m_engines.history, *m_context, m_relays->history, this);

    connect(m_scan, &ScanController::scanFinished, this, &Workbench::followScan);
    // The steps' ends, looked at once the turn of the event loop that ended them is over: a step
    // that gives back the gate may still count as running while the gate tells so.
    connect(m_gate, &LongOperationGate::busyChanged, this, &Workbench::checkChainEnd, Qt::QueuedConnection);
    connect(m_scan, &ScanController::namesFinished, this, &Workbench::checkChainEnd, Qt::QueuedConnection);
    m_chainCheck.setInterval(ChainCheckMs);
    connect(&m_chainCheck, &QTimer::timeout, this, &Workbench::checkChainEnd);
    connect(this, &Workbench::scanChainFinished, m_history,
            [this](const scan::SweepResult &last, const QDateTime &at) { m_history->record(last, at); });
}

Workbench::~Workbench()
{
    // The controllers go first (their workers stop and nothing more is reported), while the
    // relays they hold still exist.
    const QList<QObject *> controllers = {m_history, m_names, m_ouiDownload, m_reports, m_ports, m_mac, m_scan};
    for (QObject *controller : controllers)
        delete controller;
}

void Workbench::attach(const Views &views)
{
    m_relays->views = views;
}

void Workbench::detach()
{
    m_relays->views = Views();
}

void Workbench::followScan(const scan::SweepResult &last)
{
    const settings::QrvnOptions &o = m_options->options();
    // 1. Names come in meanwhile: a lookup is no long operation.
    if (o.reverseDns)
        m_scan->startReverseNames(last);
    if (o.askDeviceNames)
        m_names->askListedHosts();
    // A stopped scan is followed by no step that takes the gate: the user asked for the work to end.
    // 2. The MAC step takes the gate now, before anything queued meanwhile can.
    if (o.resolveMacAddresses && !last.stopped)
        m_mac->scanFinished(last);
    // 3. The port step waits until the gate is free: after the MAC step.
    if (o.portScan && !last.stopped)
        m_ports->networkScanFinished();
    // 4. The history, once the steps have ended (at once when none runs).
    m_chainPending = true;
    m_chainLast = std::make_unique<scan::SweepResult>(last);
    m_chainFinishedAt = QDateTime::currentDateTimeUtc();
    checkChainEnd();
}

bool Workbench::stepsRunning() const
{
    // The names from the devices are part of what is recorded.
    return m_mac->isRunning() || m_ports->isStepPending() || m_ports->isRunning() || m_scan->isResolvingNames() ||
           m_names->isRunning();
}

void Workbench::checkChainEnd()
{
    if (!m_chainPending || stepsRunning()) {
        if (m_chainPending && !m_chainCheck.isActive())
            m_chainCheck.start();
        return;
    }
    m_chainCheck.stop();
    m_chainPending = false;
    Q_EMIT scanChainFinished(*m_chainLast, m_chainFinishedAt);
}

bool Workbench::isFollowingScan() const
{
    return stepsRunning() || m_chainPending || m_history->isRecording();
}
