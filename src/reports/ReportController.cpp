#include "reports/ReportController.h"

#include "common/LineFile.h"
#include "common/LongOperation.h"
#include "common/Names.h"
#include "common/QrvnError.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "common/Version.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "reports/ReportCsv.h"
#include "reports/ReportFormats.h"
#include "reports/ReportStorage.h"
#include "scan/NetworkScan.h"

#include <QFile>
#include <QFileInfo>

const QString ReportController::LoadOperation = QStringLiteral("A report load");

namespace {

const QString InvalidUserInput = QStringLiteral("Invalid User Input");
const QString CrLf = QStringLiteral("\r\n");

// Holds the long-operation gate for one scope, so a thrown error still gives it back.
class GateTurn
{
public:
    GateTurn(LongOperationGate &gate, const QString &name) : m_gate(gate), m_name(name) {}
    ~GateTurn() { m_gate.end(m_name); }
    GateTurn(const GateTurn &) = delete;
    GateTurn &operator=(const GateTurn &) = delete;

private:
    LongOperationGate &m_gate;
    QString m_name;
};

QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QrvnError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw QrvnError(QStringLiteral("Cannot read ") + path + QStringLiteral(": ") + file.errorString());
    return bytes;
}

} // namespace

ReportContent ListReportContent(const HostListModel &list)
{
    ReportContent content;
    content.programVersion = GetProgramVersion();
    for (int c = 0; c < list.columnTotal(); ++c)
        content.columnCaptions.append(list.ColumnCaption(c));
    if (list.groupCount() > 0)
        content.rows = list.group(0).rows;
    return content;
}

ReportController::ReportController(ReportEngines engines, Context context, QObject *parent)
    : QObject(parent), m_engines(std::move(engines)), m_ctx(std::move(context))
{
}

QString ReportController::storageDirectory() const
{
    return m_ctx.storageDirectory ? m_ctx.storageDirectory() : QString();
}

QDate ReportController::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

// --- Saving ------------------------------------------------------------------------------------

void ReportController::Menu_SaveExecute()
{
    const QString name = NetworkReportName(m_ctx.session.gatewayMac(), m_ctx.networkText ? m_ctx.networkText() : QString());
    // The name comes from the network box: it must not lead out of the storage directory.
    if (!IsPlainFileName(name)) {
        m_ctx.questions.notify(InvalidUserInput,
                               QStringLiteral("The network box holds no network to name the report after"));
        return;
    }
    SaveReport(storageDirectory() + name + ReportExtension);
}

void ReportController::Menu_SaveAsExecute()
{
    const QString mac = m_engines.localAdapterMac ? m_engines.localAdapterMac() : QString();
    Q_EMIT saveDialogRequested(true, mac.isEmpty() ? MacNotFound : mac);
}

bool ReportController::confirmReplace(const QString &path, SaveOutcome &outcome)
{
    if (!QFileInfo::exists(path))
        return true;
    switch (m_ctx.questions.askFileExists()) {
    case ReportQuestions::FileExists::Save:
        return true;
    case ReportQuestions::FileExists::SaveAs:
        outcome = SaveOutcome::AnotherName;
        Q_EMIT saveDialogRequested(false, QString());
        return false;
    case ReportQuestions::FileExists::Cancel:
        break;
    }
    outcome = SaveOutcome::NotWritten;
    return false;
}

ReportController::SaveOutcome ReportController::SaveReport(const QString &path)
{
    HostListModel &list = m_ctx.list;
    if (list.groupCount() == 0)
        return SaveOutcome::NotWritten;
    SaveOutcome outcome = SaveOutcome::NotWritten;
    if (!confirmReplace(path, outcome))
        return outcome;

    const QString lastUpdated = FormatReportDate(today(), m_locale);
    QString createdOn = lastUpdated;
    if (m_ctx.session.reportLoaded()) {
        const std::optional<QDate> created = ParseReportDate(m_report.createdOn, m_locale);
        if (!created)
            throw QrvnError(InvalidReportDateMessage(m_report.createdOn, m_locale));
        createdOn = FormatReportDate(*created, m_locale);
    }

    list.setSortColumn(0);
    ReportContent content = ListReportContent(list);
    content.title = m_report.title;
    content.createdOn = createdOn;
    content.lastUpdated = lastUpdated;

    const QString error = WriteLineFile(path, ReportLines(content));
    if (!error.isEmpty())
        throw QrvnError(error);
    RefreshReportsMenu();
    m_ctx.status.setStatusText(QStringLiteral("Report Saved"));
    return SaveOutcome::Written;
}

ReportController::SaveOutcome ReportController::SaveCsv(const QString &path)
{
    SaveOutcome outcome = SaveOutcome::NotWritten;
    if (!confirmReplace(path, outcome))
        return outcome;
    const QList<int> columns = m_ctx.visibleColumns ? m_ctx.visibleColumns() : QList<int>();
    const QString error = WriteCsvFile(path, HostListCsvRecords(m_ctx.list, columns));
    if (!error.isEmpty())
        throw QrvnError(error);
    m_ctx.status.setStatusText(QStringLiteral("Report Saved as CSV"));
    return SaveOutcome::Written;
}

ReportController::SaveOutcome ReportController::SaveJson(const QString &path)
{
    SaveOutcome outcome = SaveOutcome::NotWritten;
    if (!confirmReplace(path, outcome))
        return outcome;
    const QString box = m_ctx.networkText ? m_ctx.networkText() : QString();
    const NetworkCheck network = CheckNetworkText(box);
    const ScanFacts facts{network.ok ? network.network : box, m_ctx.session.lastScanTime(), GetProgramVersion()};
    const QString error = WriteFileAtomically(path, HostListJson(m_ctx.list, facts));
    if (!error.isEmpty())
        throw QrvnError(error);
    m_ctx.status.setStatusText(QStringLiteral("Report Saved as JSON"));
    return SaveOutcome::Written;
}

// --- Loading -----------------------------------------------------------------------------------

void ReportController::LoadReport(const QString &stem)
{
    LongOperationGate &gate = m_ctx.gate;
    if (!gate.tryBegin(LoadOperation)) {
        m_ctx.status.setStatusText(gate.busyMessage());
        return;
    }
    const GateTurn turn(gate, LoadOperation);

    // Everything is read and checked before anything changes: a bad file leaves all as it was.
    const QString path = stem + ReportExtension;
    const QByteArray bytes = ReadWholeFile(path);
    const QStringList lines = LinesFromBytes(bytes);
    const ParsedReport parsed = ParseReportLines(lines, path);
    if (parsed.status == ParsedReport::Malformed)
        throw QrvnError(parsed.error);

    // The signature is taken before the header check, so a refused file shows its own.
    m_report.signature = ReportSignature(bytes);
    m_report.headerVersion = parsed.header.version;
    if (parsed.status == ParsedReport::Rejected) {
        m_ctx.questions.showReportError(ReportRejectionText(lines.first()));
        return;
    }
    if (parsed.header.version == 2)
        m_report.reportVersion = parsed.header.reportVersion;
    m_report.title = parsed.fields.title;
    m_report.createdOn = parsed.fields.createdOn;
    m_report.lastUpdated = parsed.fields.lastUpdated;
    Q_EMIT titleShown(m_report.title);
    m_ctx.session.setReportLoaded(true);

    HostListModel &list = m_ctx.list;
    {
        const HostListUpdate batch(list);
        list.clear();
        const int g = list.addGroup(QString(Column::DeviceIp));
        for (const QStringList &row : parsed.rows)
            list.appendCells(g, list.appendRow(g), row);
    }
    list.setSortColumn(list.ColumnIndex(Column::DeviceIp));
    m_ctx.status.setStatusText(QStringLiteral("Report Loaded"));
}

// --- Storage -----------------------------------------------------------------------------------

void ReportController::RefreshReportsMenu()
{
    m_reportNames.clear();
    for (const QString &file : ListReportFiles(storageDirectory(), QStringLiteral("*.qrvn")))
        m_reportNames.append(ReportMenuName(file));
    Q_EMIT reportsMenuChanged(m_reportNames);
}

void ReportController::ReportsMenuItemClick(const QString &name)
{
    LoadReport(storageDirectory() + name);
}

void ReportController::reopenNetworkReport()
{
    const QString name = m_ctx.session.gatewayMac() + u'-' + (m_ctx.networkText ? m_ctx.networkText() : QString());
    if (!IsPlainFileName(name + ReportExtension))
        return;
    const QString stem = storageDirectory() + name;
    if (QFileInfo(stem + ReportExtension).isFile())
        LoadReport(stem);
}

void ReportController::FileDragnDropDrop(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const bool single = paths.size() == 1;
    ReportQuestions::DropPreview preview;
    preview.firstButton = single ? QStringLiteral("Copy to Storage") : QStringLiteral("Copy All");
    preview.secondButton = single ? QStringLiteral("View") : QStringLiteral("Cancel");

    // Only the first path decides whether the drop is a report.
    const QString &first = paths.first();
    if (!QFileInfo(first).isFile() || !HasReportExtension(first))
        return;
    const LineFileResult read = ReadLineFile(first);
    if (!read.ok)
        throw QrvnError(read.error);
    const QString structure = ReportStructureError(read.lines, first);
    if (!structure.isEmpty())
        throw QrvnError(structure);
    const HeaderVersion header = ReadHeaderVersion(read.lines.at(0));
    const ReportHeader fields = *ReadReportHeader(read.lines.at(1));
    preview.instruction = QStringLiteral("Report Title: ") + fields.title;
    preview.details = QStringLiteral("Created on: ") + fields.createdOn + CrLf + QStringLiteral("Last Updated: ") +
        fields.lastUpdated + CrLf + QStringLiteral("Report Header Version: ") + QString::number(header.version) +
        CrLf + QStringLiteral("Report Version: ") + header.reportVersion;

    switch (m_ctx.questions.askDrop(preview)) {
    case ReportQuestions::DropChoice::Second:
        if (single)
            LoadReport(first.chopped(ReportExtension.size()));
        return;
    case ReportQuestions::DropChoice::Cancel:
        return;
    case ReportQuestions::DropChoice::First:
        break;
    }

    QStringList alreadyStored;
    auto tellAlreadyStored = [&] {
        if (!alreadyStored.isEmpty()) {
            m_ctx.questions.notify(QStringLiteral("Already in Storage"),
                                   QStringLiteral("Kept as it is in the report storage: ") +
                                       alreadyStored.join(QStringLiteral(", ")));
        }
    };
    for (const QString &source : paths) {
        const QString name = QFileInfo(source).fileName();
        const CopyResult copy = CopyFileTo(source, storageDirectory() + name);
        if (copy.status == CopyResult::SameFile) {
            alreadyStored.append(name);
        } else if (copy.status == CopyResult::Failed) {
            tellAlreadyStored();
            throw QrvnError(copy.error);
        }
    }
    tellAlreadyStored();
}

// --- Title and details -------------------------------------------------------------------------

void ReportController::SetReportTitle()
{
    const ReportQuestions::TitleAnswer answer = m_ctx.questions.askTitle(m_report.title);
    QString candidate;
    switch (answer.kind) {
    case ReportQuestions::TitleAnswer::Ok:
        candidate = answer.text;
        break;
    case ReportQuestions::TitleAnswer::UseWorkgroup:
        candidate = m_engines.workgroupName ? m_engines.workgroupName() : QString();
        break;
    case ReportQuestions::TitleAnswer::Cancel:
        candidate = m_report.title;
        break;
    }
    if (!IsValidName(candidate)) {
        m_ctx.questions.notify(InvalidUserInput, QStringLiteral("Error in title name"));
        return;
    }
    m_report.title = candidate;
    Q_EMIT titleShown(candidate);
}

ReportQuestions::Details ReportController::details() const
{
    ReportQuestions::Details d;
    d.instruction = QStringLiteral("Report Title: ") + m_report.title;
    d.content = QStringLiteral("Created on: ") + m_report.createdOn + CrLf + QStringLiteral("Last Updated: ") +
        m_report.lastUpdated;
    d.details = QStringLiteral("Report Header Version: ") + QString::number(m_report.headerVersion) + CrLf +
        QStringLiteral("SHA1 Signature: ") + m_report.signature;
    d.footer = QStringLiteral("Report Version: ") + m_report.reportVersion;
    return d;
}

void ReportController::ReportDetailsButtonClick()
{
    m_ctx.questions.showDetails(details());
}
