#include "app/HeadlessScan.h"

#include "common/LineFile.h"
#include "common/LongOperation.h"
#include "common/ProgramDirectory.h"
#include "common/Session.h"
#include "common/Version.h"
#include "devices/MacLibrary.h"
#include "history/HistoryDatabase.h"
#include "history/InventoryText.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "reports/ReportController.h"
#include "reports/ReportCsv.h"
#include "reports/ReportFile.h"
#include "reports/ReportFormats.h"
#include "scan/IPUtils.h"
#include "settings/OptionTable.h"
#include "settings/Options.h"
#include "settings/SettingsFile.h"

#include <QDateTime>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

using namespace app;

namespace {

// A port scan of a whole network with long time-outs is the slowest case; nothing takes longer.
constexpr qint64 RunLimitMs = 30 * 60 * 1000;
constexpr int PollMs = 20;

const QString LockFileName = QStringLiteral(".quorvane-scan.lock");

// The header a text result has when no host was found: the columns the asked steps fill, in
// the list's order, so that a script sees the same columns whatever the network held.
QByteArray EmptyListText(const HostListModel &list, const CommandLine &command)
{
    QStringList filled = {Column::Status, Column::DeviceIp, Column::Time, Column::Ttl};
    if (command.isOn(&settings::QrvnOptions::reverseDns))
        filled.append(Column::Dns);
    if (command.isOn(&settings::QrvnOptions::resolveMacAddresses))
        filled << Column::DeviceType << Column::SubType << Column::Mac << Column::MacOui;
    if (command.isOn(&settings::QrvnOptions::portScan))
        filled.append(Column::Ports);
    QStringList captions;
    for (int c = 1; c < list.columnTotal(); ++c) {
        const QString caption = list.ColumnCaption(c);
        if (filled.contains(caption))
            captions.append(caption);
    }
    return QString(captions.join(QStringLiteral("  ")) + u'\n').toUtf8();
}

} // namespace

QString app::ProgressLineText(const QString &status, int position, int maximum)
{
    // The texts of the two steps that report each piece of work as it ends.
    const bool counting = status == QLatin1String("Scanning...") || status.startsWith(QLatin1String("Scanning IP: "));
    if (!counting || maximum <= 0)
        return status;
    return status + QStringLiteral(" (%1 of %2)").arg(qBound(0, position, maximum)).arg(maximum);
}

bool HeadlessScan::hasHosts() const
{
    for (int g = 0; g < m_bench->hostList().groupCount(); ++g)
        if (m_bench->hostList().groupRowCount(g) > 0)
            return true;
    return false;
}

HeadlessScan::HeadlessScan(Engines engines, CommandLine command, Output output, QObject *parent)
    : QObject(parent), m_command(std::move(command)), m_output(std::move(output))
{
    const QString directory = engines.settings.directory;
    // The command line's alert is its output and exit status.
    engines.history.desktopNotify = nullptr;
    engines.history.mailDelivery = nullptr;
    m_bench = new Workbench(std::move(engines), directory, this);
    m_bench->attach(Workbench::Views{this, this, this, this, nullptr, {}, this});
    connect(&m_bench->history(), &HistoryController::recorded, this, [this](const history::RecordResult &result) {
        m_recorded = result.ok;
        m_newDevices = result.newDevices;
    });
    // The workbench follows the scan with the steps switched on; this front end waits for them.
    connect(&m_bench->scan(), &ScanController::scanFinished, this, [this] {
        m_stage = Stage::Steps;
        m_scanned = true;
    });
    m_poll.setInterval(PollMs);
    connect(&m_poll, &QTimer::timeout, this, &HeadlessScan::poll);
}

HeadlessScan::~HeadlessScan()
{
    // The workbench, a child, goes after this object's own part: it reports to nobody then.
    m_bench->detach();
}

void HeadlessScan::loadSettings()
{
    const settings::SettingsFileRead file = settings::ReadSettingsFile(m_bench->engines().settings.directory);
    if (!file.error.isEmpty())
        notify(QStringLiteral("Settings"), file.error);
    settings::QrvnOptions options = settings::ReadSettings(file.lines,
                                                           settings::OptionsBeforeTheFile(m_bench->options().options(),
                                                                                          m_bench->engines().settings))
                                        .options;
    // The command line's switches decide the steps; a scan without a window never repeats by itself.
    for (const settings::OptionRow &row : settings::OptionTable) {
        if (row.commandLine)
            options.*row.flag = m_command.isOn(row.flag);
    }
    options.scanEveryMinute = false;
    if (!m_command.database.isEmpty())
        options.historyDatabase = m_command.database;
    if (m_command.site)
        options.siteName = *m_command.site;
    if (m_command.alert)
        options.recordScans = true;
    m_bench->options().set(options);
    if (options.resolveMacAddresses && !m_bench->engines().settings.directory.isEmpty()) {
        const QString error = m_bench->macLibrary().load(MacLibrary::filePath(m_bench->engines().settings.directory));
        if (!error.isEmpty())
            notify(QStringLiteral("MAC library"), error);
    }
}

void HeadlessScan::start()
{
    m_bench->hostList().setColumns(hostlist::StandardColumns());
    loadSettings();
    const QString local = m_bench->engines().scan.localAddress ? m_bench->engines().scan.localAddress() : QString();
    m_bench->session().setStartupNetwork(scan::NetworkOf(local));
    m_poll.start();
    if (m_bench->scan().hasGatewayDiscovery()) {
        // The gateway's row is marked when the sweep is applied: it is known by then.
        m_stage = Stage::Gateway;
        m_deadline = QDateTime::currentMSecsSinceEpoch() + GatewayWaitMs;
        m_bench->scan().startGatewayDiscovery();
        return;
    }
    startSweep();
}

void HeadlessScan::startSweep()
{
    m_stage = Stage::Scanning;
    m_deadline = QDateTime::currentMSecsSinceEpoch() + RunLimitMs;
    try {
        m_bench->scan().scanNetwork();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        finish(ExitStatus::ScanFailed);
        return;
    }
    if (!m_bench->gate().isBusy()) {
        showError(m_status.isEmpty() ? QStringLiteral("The scan could not start.") : m_status);
        finish(ExitStatus::ScanFailed);
    }
}

void HeadlessScan::stop()
{
    if (m_stage == Stage::Done)
        return;
    m_stopped = true;
    // The sweep hands over what it found before this returns (scanFinished: Stage::Steps).
    if (m_stage == Stage::Scanning)
        m_bench->scan().stop();
    finish(ExitStatus::Stopped);
}

void HeadlessScan::poll()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    switch (m_stage) {
    case Stage::Gateway:
        if (!m_bench->scan().isDiscoveringGateway() || now >= m_deadline)
            startSweep();
        return;
    case Stage::Scanning:
    case Stage::Steps:
        if (now >= m_deadline) {
            showError(QStringLiteral("The scan did not finish within %1 minutes.").arg(RunLimitMs / 60000));
            finish(ExitStatus::ScanFailed);
            return;
        }
        if (m_bench->gate().isBusy() || m_bench->isFollowingScan())
            return;
        if (m_stage == Stage::Steps) {
            if (m_command.alert && !m_recorded && !m_failed)
                showError(QStringLiteral("--alert needs the scan recorded in the history, and it was not."));
            finish(m_failed                                     ? ExitStatus::ScanFailed
                   : m_command.alert && !m_newDevices.isEmpty() ? ExitStatus::NewDevices
                                                                : ExitStatus::Success);
        } else if (m_failed)
            finish(ExitStatus::ScanFailed); // the sweep failed before its result was applied
        return;
    case Stage::Idle:
    case Stage::Done:
        return;
    }
}

void HeadlessScan::finish(int exitStatus)
{
    if (m_stage == Stage::Done)
        return;
    flushProgress();
    m_stage = Stage::Done;
    m_poll.stop();
    Q_EMIT done(exitStatus);
}

QByteArray HeadlessScan::result() const
{
    if (m_command.alert) {
        if (!m_recorded)
            return {};
        return history::InventoryText(m_newDevices, m_command.network,
                                      m_command.format == CommandLine::Format::Csv    ? history::InventoryFormat::Csv
                                      : m_command.format == CommandLine::Format::Json ? history::InventoryFormat::Json
                                                                                      : history::InventoryFormat::Text);
    }
    switch (m_command.format) {
    case CommandLine::Format::Text:
        return hasHosts() ? reports::HostListText(m_bench->hostList()) : EmptyListText(m_bench->hostList(), m_command);
    case CommandLine::Format::Csv:
        return common::BytesFromLines(reports::HostListCsvRecords(m_bench->hostList(), {}));
    case CommandLine::Format::Json:
        return reports::HostListJson(m_bench->hostList(),
                                     reports::ScanFacts{m_command.network, m_bench->session().lastScanTime(),
                                                        common::GetProgramVersion()});
    case CommandLine::Format::Qrvn: {
        reports::ReportContent content = reports::ListReportContent(m_bench->hostList());
        content.createdOn = reports::FormatReportDate(m_bench->session().lastScanTime().isValid()
                                                          ? m_bench->session().lastScanTime().date()
                                                          : QDate::currentDate(),
                                                      QLocale::system());
        content.lastUpdated = content.createdOn;
        return common::BytesFromLines(reports::ReportLines(content));
    }
    }
    return {};
}

void HeadlessScan::setStatusText(const QString &text)
{
    m_status = text;
    progressChanged();
}

void HeadlessScan::setProgressMaximum(int maximum)
{
    m_progressMaximum = maximum;
    progressChanged();
}

void HeadlessScan::setProgressPosition(int position)
{
    m_progressPosition = position;
    progressChanged();
}

// A step sets its status text and its position one after the other, in either order: the line
// is made once both are in, at the end of this turn of the event loop.
void HeadlessScan::progressChanged()
{
    if (m_progressPending || !m_output.progress)
        return;
    m_progressPending = true;
    QMetaObject::invokeMethod(this, &HeadlessScan::flushProgress, Qt::QueuedConnection);
}

void HeadlessScan::flushProgress()
{
    if (!m_progressPending)
        return;
    m_progressPending = false;
    const QString line = ProgressLineText(m_status, m_progressPosition, m_progressMaximum);
    if (line.isEmpty() || line == m_progressShown)
        return;
    m_progressShown = line;
    m_output.progress(line);
}

void HeadlessScan::notify(const QString &title, const QString &text)
{
    flushProgress();
    if (m_output.message)
        m_output.message(title + QStringLiteral(": ") + text);
}

void HeadlessScan::showHistoryError(const QString &message)
{
    if (m_command.alert) {
        showError(message);
        return;
    }
    flushProgress();
    if (m_output.message)
        m_output.message(message);
}

void HeadlessScan::showError(const QString &message)
{
    m_failed = true;
    flushProgress();
    if (m_output.message)
        m_output.message(message);
}

// --- The command line's run ----------------------------------------------------------------------

namespace {

void WriteTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// The write end of the pipe that SIGINT and SIGTERM write to while a scan runs.
int StopSignalPipe = -1;

void OnStopSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(StopSignalPipe, &byte, 1);
    errno = saved;
}

// While it lives, SIGINT and SIGTERM call `stop` on the object's thread instead of ending the
// process: the handler only writes a byte to a pipe that the event loop watches.
class StopOnSignals
{
public:
    explicit StopOnSignals(std::function<void()> stop) : m_stop(std::move(stop))
    {
        if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        StopSignalPipe = m_pipe[1];
        m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            char bytes[16];
            while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
            }
            m_stop();
        });
        struct sigaction action = {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        m_installed = ::sigaction(SIGINT, &action, &m_oldInt) == 0 && ::sigaction(SIGTERM, &action, &m_oldTerm) == 0;
    }
    ~StopOnSignals()
    {
        if (m_installed) {
            ::sigaction(SIGINT, &m_oldInt, nullptr);
            ::sigaction(SIGTERM, &m_oldTerm, nullptr);
        }
        m_notifier.reset();
        if (m_pipe[0] >= 0) {
            StopSignalPipe = -1;
            ::close(m_pipe[0]);
            ::close(m_pipe[1]);
        }
    }
    StopOnSignals(const StopOnSignals &) = delete;
    StopOnSignals &operator=(const StopOnSignals &) = delete;

private:
    std::function<void()> m_stop;
    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_installed = false;
    struct sigaction m_oldInt = {};
    struct sigaction m_oldTerm = {};
};

} // namespace

HistoryListing app::ListHistory(const CommandLine &command, const settings::SettingsEngines &settings,
                                const history::HistoryEngines &history)
{
    HistoryListing listing;
    QString text = command.database;
    if (text.isEmpty()) {
        const settings::SettingsFileRead file = settings::ReadSettingsFile(settings.directory);
        text = settings::ReadSettings(file.lines, settings::OptionsBeforeTheFile(settings::QrvnOptions(), settings))
                   .options.historyDatabase.trimmed();
    }
    if (text.isEmpty())
        text = history.defaultDatabase;
    if (text.isEmpty()) {
        listing.error = QStringLiteral("No history database is known: name one with --database.");
        return listing;
    }
    const history::LocationResult location = history::ParseDatabaseLocation(text);
    if (!location.ok) {
        listing.error = location.error;
        return listing;
    }
    // Reading must not start a history where there is none: an SQLite file that does not exist
    // holds no scan.
    history::InventoryResult inventory;
    if (location.location.kind == history::DatabaseLocation::Sqlite && !QFileInfo::exists(location.location.path)) {
        inventory.ok = true;
    } else {
        HistoryDatabase database(location.location);
        history::InventoryRequest request;
        request.network = command.network;
        request.site = command.site;
        inventory = database.inventory(request);
    }
    if (!inventory.ok) {
        listing.error = inventory.error;
        return listing;
    }
    QVector<history::DeviceSummary> devices;
    for (const history::DeviceSummary &device : std::as_const(inventory.devices)) {
        if (!command.since.isValid() || device.lastSeen >= command.since)
            devices.append(device);
    }
    listing.bytes = history::InventoryText(devices, command.network,
                                           command.format == CommandLine::Format::Csv ? history::InventoryFormat::Csv
                                           : command.format == CommandLine::Format::Json
                                               ? history::InventoryFormat::Json
                                               : history::InventoryFormat::Text);
    return listing;
}

namespace {

// Writes the result to standard output or, replaced whole, to `output`; false with a message.
bool WriteResult(const QString &output, const QByteArray &bytes)
{
    if (output.isEmpty()) {
        const size_t written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        if (written != size_t(bytes.size()) || std::fflush(stdout) != 0) {
            WriteTo(stderr, QStringLiteral("quorvane: cannot write the result to standard output\n"));
            return false;
        }
        return true;
    }
    const QString error = common::WriteFileAtomically(output, bytes);
    if (!error.isEmpty()) {
        WriteTo(stderr, QStringLiteral("quorvane: %1\n").arg(error));
        return false;
    }
    return true;
}

} // namespace

int app::RunCommandLine(const QStringList &arguments, const std::function<Engines()> &realEngines)
{
    const CommandLine command = ParseCommandLine(arguments);
    switch (command.mode) {
    case CommandLine::Mode::Help:
        WriteTo(stdout, CommandLineHelp());
        return ExitStatus::Success;
    case CommandLine::Mode::Version:
        WriteTo(stdout, QStringLiteral("Quorvane %1\n").arg(common::GetProgramVersion()));
        return ExitStatus::Success;
    case CommandLine::Mode::Window:
    case CommandLine::Mode::Invalid:
        WriteTo(stderr, QStringLiteral("quorvane: %1\n").arg(command.error) + CommandLineUsage());
        return ExitStatus::BadArguments;
    case CommandLine::Mode::History: {
        const Engines engines = realEngines();
        const HistoryListing listing = ListHistory(command, engines.settings, engines.history);
        if (!listing.error.isEmpty()) {
            WriteTo(stderr, QStringLiteral("quorvane: %1\n").arg(listing.error));
            return ExitStatus::ScanFailed;
        }
        return WriteResult(command.output, listing.bytes) ? ExitStatus::Success : ExitStatus::ScanFailed;
    }
    case CommandLine::Mode::Scan:
        break;
    }

    Engines engines = realEngines();
    // One scan at a time for this user, as in the window; a lock left by a killed run is taken over.
    const QString directory = engines.settings.directory.isEmpty() ? common::ProgramDirectory()
                                                                   : engines.settings.directory;
    QLockFile lock(directory + LockFileName);
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0)) {
        WriteTo(stderr,
                lock.error() == QLockFile::LockFailedError
                    ? QStringLiteral("quorvane: %1\n")
                          .arg(LongOperationGate::BusyMessage(QString::fromLatin1(ScanController::OperationName)))
                    : QStringLiteral("quorvane: cannot take the scan lock %1\n").arg(directory + LockFileName));
        return ExitStatus::ScanFailed;
    }

    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    bool progressShown = false;
    HeadlessScan::Output output;
    output.message = [&](const QString &message) {
        if (progressShown)
            WriteTo(stderr, QStringLiteral("\n"));
        progressShown = false;
        WriteTo(stderr, QStringLiteral("quorvane: %1\n").arg(message));
    };
    if (terminal) {
        output.progress = [&](const QString &line) {
            WriteTo(stderr, QStringLiteral("\r\x1b[K") + line);
            progressShown = true;
        };
    }

    HeadlessScan scan(std::move(engines), command, output);
    QEventLoop loop;
    QObject::connect(&scan, &HeadlessScan::done, &loop, &QEventLoop::exit, Qt::QueuedConnection);
    QTimer::singleShot(0, &scan, &HeadlessScan::start);
    int status = 0;
    {
        const StopOnSignals stopOnSignals([&scan] { scan.stop(); });
        status = loop.exec();
    }
    if (progressShown)
        WriteTo(stderr, QStringLiteral("\n"));
    // A scan that never ran has no list to write.
    if (!scan.hasResult())
        return status;

    // --alert without a record has no list of new devices to write.
    if (command.alert && status == ExitStatus::ScanFailed && scan.result().isEmpty())
        return status;
    if (!WriteResult(command.output, scan.result()))
        return ExitStatus::ScanFailed;
    return status;
}
