#pragma once
#include "app/CommandLine.h"
#include "app/Engines.h"
#include "app/Workbench.h"
#include "common/StatusSink.h"
#include "history/HistoryController.h"
#include "mac/MacController.h"
#include "ports/PortScanController.h"
#include "scan/ScanController.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class HostListModel;

// A scan without a window: a workbench of its own, the front end of which this is, the scan
// followed by the steps the command line switches on (MAC addresses, ports, names). The
// settings file of the program directory is read, never written; the command line's switches
// replace the window's. Messages and progress go to the two callbacks; the result is the host
// list in the format asked for. The scan is recorded in the history as the settings say (with
// --alert always, and the result is then its new devices); a command-line scan shows no desktop
// notification and sends no e-mail: --alert's output and exit status are its alert.
class HeadlessScan : public QObject,
                     private StatusSink,
                     private ScanView,
                     private MacView,
                     private PortScanView,
                     private HistoryView
{
    Q_OBJECT

public:
    struct Output
    {
        std::function<void(const QString &)> message; // errors and warnings, a line each
        // A progress line (ProgressLineText), once for each change: what one turn of the event
        // loop reports is told once, as it stands at the end of the turn.
        std::function<void(const QString &)> progress;
    };

    // The longest the scan waits for gateway discovery before sweeping.
    static constexpr int GatewayWaitMs = 5000;

    HeadlessScan(app::Engines engines, app::CommandLine command, Output output, QObject *parent = nullptr);
    ~HeadlessScan() override;

    // Starts and returns at once; done() follows with the exit status.
    void start();
    // SIGINT or SIGTERM: ends the scan at once with what it found (a running sweep gives its hosts
    // so far, a step after it is not waited for); done() follows with ExitStatus::Stopped.
    void stop();
    // The scan's result was applied to the list (a step after it may still have failed).
    bool hasResult() const { return m_scanned; }
    // The host list in the command's format (after done()).
    QByteArray result() const;
    const HostListModel &hostList() const { return m_bench->hostList(); }
    bool hasHosts() const;

Q_SIGNALS:
    void done(int exitStatus);

private:
    // StatusSink
    void setStatusText(const QString &text) override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    void setTaskbarProgress(int, int) override {}
    // ScanView
    QString networkText() const override { return m_command.network; }
    void setNetworkText(const QString &) override {}
    QStringList historyEntries() const override { return {}; }
    void addHistoryEntry(const QString &) override {}
    void setChangeIndicator(const QString &) override {}
    void setGatewayHint(const QString &, const QString &) override {}
    void notify(const QString &title, const QString &text) override;
    void showError(const QString &message) override;
    bool isWaitingForUser() const override { return false; }
    // MacView
    void showColumn(const QString &) override {}
    // PortScanView
    void showPortsColumn() override {}
    // HistoryView: a message; it fails the run only with --alert, which needs the record.
    void showHistoryError(const QString &message) override;

    void progressChanged();
    void flushProgress();
    void loadSettings();
    void startSweep();
    void poll();
    void finish(int exitStatus);

    enum class Stage { Idle, Gateway, Scanning, Steps, Done };

    app::CommandLine m_command;
    Output m_output;
    Workbench *m_bench = nullptr;
    QTimer m_poll;
    Stage m_stage = Stage::Idle;
    qint64 m_deadline = 0;
    bool m_failed = false;
    bool m_scanned = false;
    bool m_recorded = false; // the history answered with this scan's record
    QVector<history::DeviceSummary> m_newDevices;
    bool m_stopped = false;
    QString m_status;
    int m_progressMaximum = 0;
    int m_progressPosition = 0;
    bool m_progressPending = false;
    QString m_progressShown;
};

namespace app {

// The line a terminal shows for a step's status text and progress. The steps that count their
// work as they go (the sweep's "Scanning...", the port step's "Scanning IP: ... Port: ...")
// carry " (n of m)"; other texts stand alone.
QString ProgressLineText(const QString &status, int position, int maximum);

// --history: the device inventory of the command's network from the database the command or the
// settings file (in `settings.directory`) names, in the command's format. `error` is set (and
// nothing else) when the history cannot be read; a password never appears in it.
struct HistoryListing
{
    QString error;
    QByteArray bytes;
};
HistoryListing ListHistory(const CommandLine &command, const settings::SettingsEngines &settings,
                           const history::HistoryEngines &history);

// The command line's whole run: help, version, arguments, one scan at a time for this user, the
// scan and its output. Needs a QCoreApplication; returns the exit status.
int RunCommandLine(const QStringList &arguments, const std::function<Engines()> &realEngines);

} // namespace app
