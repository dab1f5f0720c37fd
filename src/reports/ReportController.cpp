/*
 * Saves the host list as a report file, CSV or JSON; loads a report into the list; keeps the
 * reports menu in step with the storage directory; takes dropped files into storage; and edits and
 * shows the report's title and details. m_report holds the loaded or edited report's title, dates,
 * signature and versions. Loading and the title dialog write it; saving and the details view read
 * it. The session's reportLoaded flag, set by a load, makes a save keep the report's created-on
 * date and stops a pending gateway wait from reopening a report. Loads go through the
 * long-operation gate, and every read and check comes before any state changes.
 */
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
#include "scan/AddressRange.h"
#include "scan/NetworkScan.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace reports;

// The text is marked for translation in the LongOperationGate context but stored untranslated; it
// names a report load to the gate that LoadReport takes.
const QString ReportController::LoadOperation = QString::fromLatin1(
    QT_TRANSLATE_NOOP("LongOperationGate", "A report load"));

namespace {

// Joins the lines of the drop preview and details texts.
const QString CrLf = QStringLiteral("\r\n");

// Throws a QrvnError naming the path when the file cannot be opened, and also when readAll stops
// on an error; without that check, such a failure would pass as a short file.
QByteArray ReadWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw QrvnError(
            QCoreApplication::translate("ReportController", "Cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw QrvnError(
            QCoreApplication::translate("ReportController", "Cannot read %1: %2").arg(path, file.errorString()));
    return bytes;
}

// The created-on text a save of a loaded report writes: the date in this computer's short date
// format when the text reads as one; otherwise the text as it stands (a report from another
// locale keeps what it says); today's date when it is empty.
QString KeptCreatedOn(const QString &text, const QString &today, const QLocale &locale)
{
    if (text.isEmpty())
        return today;
    const std::optional<QDate> date = ParseReportDate(text, locale);
    return date ? FormatReportDate(*date, locale) : text;
}

// Counts rows over every group; a list with no group counts 0.
int HostCount(const HostListModel &list)
{
    int count = 0;
    for (int g = 0; g < list.groupCount(); ++g)
        count += list.groupRowCount(g);
    return count;
}

} // namespace

// Takes the caption of every column but only the rows of group 0; rows of any other group are not
// written. The title and dates are left empty here, for the caller to fill.
ReportContent reports::ListReportContent(const HostListModel &list)
{
    ReportContent content;
    content.programVersion = common::GetProgramVersion();
    for (int c = 0; c < list.columnTotal(); ++c)
        content.columnCaptions.append(list.ColumnCaption(c));
    if (list.groupCount() > 0)
        content.rows = list.group(0).rows;
    return content;
}

// m_questions is held by reference, so the questions object must outlive this controller.
ReportController::ReportController(ReportEngines engines, common::ControllerContext context, ReportQuestions &questions,
                                   OnShow shown, QObject *parent)
    : QObject(parent), m_engines(std::move(engines)), m_ctx(std::move(context)), m_questions(questions),
      m_shown(std::move(shown))
{
}

// Without a programDirectory function the prefix is empty, and report paths are then just the file
// name.
QString ReportController::storageDirectory() const
{
    return m_ctx.programDirectory ? m_ctx.programDirectory() : QString();
}

// m_today, when set, replaces the system date; saved dates come from here.
QDate ReportController::today() const
{
    return m_today ? m_today() : QDate::currentDate();
}

// --- Saving ------------------------------------------------------------------------------------

void ReportController::Menu_SaveExecute()
{
    // The name joins the session's gateway MAC and the network box text, the same name that
    // reopenNetworkReport looks for.
    const QString name = NetworkReportName(m_ctx.session.gatewayMac(),
                                           m_shown.networkText ? m_shown.networkText() : QString());
    // The name comes from the network box: it must not lead out of the storage directory.
    if (!IsPlainFileName(name)) {
        m_questions.notify(QCoreApplication::translate("ReportController", "Invalid User Input"),
                           QCoreApplication::translate("ReportController",
                                                       "The network box holds no network to name the report after"));
        return;
    }
    SaveReport(storageDirectory() + name + ReportExtension);
}

void ReportController::Menu_SaveAsExecute()
{
    // MacNotFound goes to the dialog when no local adapter MAC is known.
    const QString mac = m_engines.localAdapterMac ? m_engines.localAdapterMac() : QString();
    Q_EMIT saveDialogRequested(true, mac.isEmpty() ? MacNotFound : mac);
}

// Returns true when writing may go on: the file is missing, or the user chose to replace it. On
// false, `outcome` is AnotherName if the save dialog was asked for again, else NotWritten.
bool ReportController::confirmReplace(const QString &path, SaveOutcome &outcome)
{
    if (!QFileInfo::exists(path))
        return true;
    switch (m_questions.askFileExists()) {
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

// A list with no group writes nothing and asks nothing.
ReportController::SaveOutcome ReportController::SaveReport(const QString &path)
{
    HostListModel &list = m_ctx.list;
    if (list.groupCount() == 0)
        return SaveOutcome::NotWritten;
    SaveOutcome outcome = SaveOutcome::NotWritten;
    if (!confirmReplace(path, outcome))
        return outcome;

    // Last-updated is always today. Created-on is today too, unless a loaded report's own
    // created-on is kept.
    const QString lastUpdated = FormatReportDate(today(), m_locale);
    QString createdOn = lastUpdated;
    if (m_ctx.session.reportLoaded())
        createdOn = KeptCreatedOn(m_report.createdOn, lastUpdated, m_locale);

    // Sorting by column 0 before the rows are taken fixes the order in which the file lists them.
    list.setSortColumn(0);
    ReportContent content = ListReportContent(list);
    content.title = m_report.title;
    content.createdOn = createdOn;
    content.lastUpdated = lastUpdated;

    // A failed write throws before the menu refresh and the status text, so neither claims a save.
    const QString error = common::WriteLineFile(path, ReportLines(content));
    if (!error.isEmpty())
        throw QrvnError(error);
    RefreshReportsMenu();
    m_ctx.status.setStatusText(QCoreApplication::translate("ReportController", "Report Saved"));
    return SaveOutcome::Written;
}

ReportController::SaveOutcome ReportController::SaveCsv(const QString &path)
{
    SaveOutcome outcome = SaveOutcome::NotWritten;
    if (!confirmReplace(path, outcome))
        return outcome;
    // Only the columns on show are written; with no visibleColumns function the list passed is
    // empty.
    const QList<int> columns = m_shown.visibleColumns ? m_shown.visibleColumns() : QList<int>();
    const QString error = WriteCsvFile(path, HostListCsvRecords(m_ctx.list, columns));
    if (!error.isEmpty())
        throw QrvnError(error);
    m_ctx.status.setStatusText(QCoreApplication::translate("ReportController", "Report Saved as CSV"));
    return SaveOutcome::Written;
}

ReportController::SaveOutcome ReportController::SaveJson(const QString &path)
{
    SaveOutcome outcome = SaveOutcome::NotWritten;
    if (!confirmReplace(path, outcome))
        return outcome;
    const QString box = m_shown.networkText ? m_shown.networkText() : QString();
    // A range as it is written the one way; one /24 as its network text.
    const scan::RangeCheck network = scan::CheckScanText(box);
    const ScanFacts facts{network.ok ? network.text : box, m_ctx.session.lastScanTime(), common::GetProgramVersion()};
    const QString error = common::WriteFileAtomically(path, HostListJson(m_ctx.list, facts));
    if (!error.isEmpty())
        throw QrvnError(error);
    m_ctx.status.setStatusText(QCoreApplication::translate("ReportController", "Report Saved as JSON"));
    return SaveOutcome::Written;
}

// --- Loading -----------------------------------------------------------------------------------

void ReportController::LoadReport(const QString &stem)
{
    // Held for this scope: a thrown error gives it back too.
    const GateTurn turn = m_ctx.gate.tryTake(LoadOperation, m_ctx.status);
    // When another long operation holds the gate, the load stops here and changes nothing.
    if (!turn)
        return;

    // Everything is read and checked before anything changes: a bad file leaves all as it was.
    const QString path = stem + ReportExtension;
    // A read failure throws here, before m_report, the session or the list is touched.
    const QByteArray bytes = ReadWholeFile(path);
    const QStringList lines = common::LinesFromBytes(bytes);
    const ParsedReport parsed = ParseReportLines(lines, path);
    // A malformed file throws; a rejected one still goes on to have its signature recorded below.
    if (parsed.status == ParsedReport::Malformed)
        throw QrvnError(parsed.error);

    // The signature is taken before the header check, so a refused file shows its own.
    m_report.signature = ReportSignature(bytes);
    m_report.headerVersion = parsed.header.version;
    if (parsed.status == ParsedReport::Rejected) {
        m_questions.showReportError(ReportRejectionText(lines.first()));
        return;
    }
    // Only a version-2 header carries a report version; for other headers m_report.reportVersion
    // keeps whatever it held before.
    if (parsed.header.version == 2)
        m_report.reportVersion = parsed.header.reportVersion;
    m_report.title = parsed.fields.title;
    m_report.createdOn = parsed.fields.createdOn;
    m_report.lastUpdated = parsed.fields.lastUpdated;
    Q_EMIT titleShown(m_report.title);
    // From now on a save keeps this report's created-on date, and a pending gateway wait will not
    // reopen a report over it.
    m_ctx.session.setReportLoaded(true);
    // The list is the report's now, not that of the last scan.
    m_ctx.session.setLastScanTime(QDateTime());

    HostListModel &list = m_ctx.list;
    {
        // The batch object lives only for the clear and refill; the sort below runs after it is
        // gone.
        const HostListUpdate batch(list);
        list.clear();
        // The loaded list is one group headed by the Device IP caption, with each parsed row
        // appended as that row's cells.
        const int g = list.addGroup(QString(Column::DeviceIp));
        for (const QStringList &row : parsed.rows)
            list.appendCells(g, list.appendRow(g), row);
    }
    list.setSortColumn(list.ColumnIndex(Column::DeviceIp));
    m_ctx.status.setStatusText(QCoreApplication::translate("ReportController", "Report Loaded"));
}

// --- Storage -----------------------------------------------------------------------------------

void ReportController::RefreshReportsMenu()
{
    // Rebuilt from the *.qrvn files in storage; the emitted list replaces the whole menu.
    m_reportNames.clear();
    for (const QString &file : ListReportFiles(storageDirectory(), QStringLiteral("*.qrvn")))
        m_reportNames.append(ReportMenuName(file));
    Q_EMIT reportsMenuChanged(m_reportNames);
}

void ReportController::ReportsMenuItemClick(const QString &name)
{
    // Menu names carry no extension; LoadReport adds it.
    LoadReport(storageDirectory() + name);
}

void ReportController::reopenNetworkReport()
{
    const QString name = NetworkReportName(m_ctx.session.gatewayMac(),
                                           m_shown.networkText ? m_shown.networkText() : QString());
    // A name that is not plain, or that has no stored file, means nothing is reopened and nothing
    // is said.
    if (!IsPlainFileName(name))
        return;
    const QString stem = storageDirectory() + name;
    if (QFileInfo(stem + ReportExtension).isFile())
        LoadReport(stem);
}

void ReportController::awaitGatewayForReopen(std::function<bool()> discovering, std::chrono::milliseconds bound)
{
    // Any earlier wait is ended first, so at most one timer and one gateway connection exist.
    endGatewayWait();
    // A missing discovering function counts as discovery having ended.
    const auto stillDiscovering = [discovering = std::move(discovering)] { return discovering && discovering(); };
    // With the MAC already known, or no discovery running, the reopen is due at once.
    if (!m_ctx.session.gatewayMac().isEmpty() || !stillDiscovering()) {
        Q_EMIT reopenDue();
        return;
    }
    // The report's name begins with the gateway's MAC: wait for the discovery to end, a little.
    const QDeadlineTimer deadline(bound);
    const auto end = [this] {
        endGatewayWait();
        // Meanwhile the user may have scanned or opened a report: that list stays.
        const bool untouched = !m_ctx.session.reportLoaded() && !m_ctx.gate.isBusy() && HostCount(m_ctx.list) == 0;
        if (untouched)
            Q_EMIT reopenDue();
    };
    // The wait ends on the first gateway change, or when the poll finds discovery over or the
    // deadline passed. Because end disconnects and stops the timer first, each wait ends once.
    m_gatewayWaitConnection = connect(&m_ctx.session, &Session::gatewayChanged, this, end);
    // The timer polls every GatewayWaitPoll; the deadline is measured from the moment the wait
    // began.
    m_gatewayWait = new QTimer(this);
    m_gatewayWait->setInterval(GatewayWaitPoll);
    connect(m_gatewayWait, &QTimer::timeout, this, [end, stillDiscovering, deadline] {
        if (!stillDiscovering() || deadline.hasExpired())
            end();
    });
    m_gatewayWait->start();
}

void ReportController::endGatewayWait()
{
    // deleteLater is needed because this runs from the timer's own timeout slot; deleting the
    // timer outright there would destroy it inside its signal.
    disconnect(m_gatewayWaitConnection);
    if (m_gatewayWait) {
        m_gatewayWait->stop();
        m_gatewayWait->deleteLater();
        m_gatewayWait = nullptr;
    }
}

namespace {

// Far more than any list of hosts fills; a larger file is not read into memory.
constexpr qint64 MaxReportBytes = 64 * 1024 * 1024;

// A dropped file, read and checked once: what is previewed and stored is what was checked.
struct DroppedFile
{
    // The full path, used for viewing and as the copy source.
    QString path;
    QString name;
    // Each refusal text completes a sentence that starts with the file's name, as in "a.txt: its
    // name does not end in ".qrvn"".
    QString refusal; // why it is not taken; empty for a report
    QByteArray bytes;
    QStringList lines;
};

// The checks run in order: extension, that the path is a file, size, read, size again, layout. The
// first failing check gives the refusal. At most MaxReportBytes + 1 bytes are read, so a file that
// grew after its size was taken still shows as too large.
DroppedFile ExamineDroppedFile(const QString &path)
{
    DroppedFile file;
    file.path = path;
    const QFileInfo info(path);
    file.name = info.fileName();
    if (!HasReportExtension(path)) {
        file.refusal = ReportController::tr("its name does not end in \".qrvn\"");
        return file;
    }
    if (!info.isFile()) {
        file.refusal = info.exists() ? ReportController::tr("it is not a file")
                                     : ReportController::tr("it does not exist (any more)");
        return file;
    }
    if (info.size() > MaxReportBytes) {
        file.refusal = ReportController::tr("it is larger than any report");
        return file;
    }
    QFile in(path);
    if (in.open(QIODevice::ReadOnly))
        file.bytes = in.read(MaxReportBytes + 1);
    // Both an open failure and an error during the read give a refusal with Qt's error text.
    if (!in.isOpen() || in.error() != QFileDevice::NoError) {
        file.refusal = ReportController::tr("it cannot be read: %1").arg(in.errorString());
        return file;
    }
    if (file.bytes.size() > MaxReportBytes) {
        file.refusal = ReportController::tr("it is larger than any report");
        return file;
    }
    // The lines are kept, so the preview shows, and the copy stores, exactly the bytes that were
    // checked here.
    file.lines = common::LinesFromBytes(file.bytes);
    const ParsedReport parsed = ParseReportLines(file.lines, path);
    if (parsed.status == ParsedReport::Malformed) {
        file.refusal = ReportController::tr("it is not laid out as a report (version, title and dates, column "
                                            "captions, notes)");
    } else if (parsed.status == ParsedReport::Rejected) {
        file.refusal = ReportController::tr("its first line is not that of a report this program reads");
    }
    return file;
}

// What may not be replaced by a copy into storage: anything but a plain report file.
QString StorageTargetRefusal(const QString &target)
{
    // A copy goes only to a plain name with the report extension. A symlink, or an existing entry
    // that is not a file, is refused; an existing regular file may be replaced.
    const QFileInfo info(target);
    if (!IsPlainFileName(info.fileName()) || !HasReportExtension(target))
        return ReportController::tr("it would not be stored as a report");
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return ReportController::tr("the report storage holds something else under that name");
    return QString();
}

} // namespace

// Every path is examined and refusals are collected. The user sees the first report's header and
// chooses to copy, view (one file only) or cancel. Copies then go one by one into storage.
void ReportController::FileDragnDropDrop(const QStringList &paths)
{
    if (paths.isEmpty())
        return;

    // Every dropped file is looked at; only reports are offered, and the others are named.
    QList<DroppedFile> reports;
    QStringList refused;
    for (const QString &path : paths) {
        DroppedFile file = ExamineDroppedFile(path);
        if (file.refusal.isEmpty())
            reports.append(std::move(file));
        else
            refused.append(tr("%1: %2").arg(file.name, file.refusal));
    }
    // When no dropped file is a report, only the refusals are shown.
    if (reports.isEmpty()) {
        m_questions.notify(tr("Not a Report"), refused.join(u'\n'));
        return;
    }

    const bool single = reports.size() == 1;
    const DroppedFile &first = reports.first();
    // The preview shows only the first report's header, even when several reports were dropped.
    const HeaderVersion header = ReadHeaderVersion(first.lines.at(0));
    const ReportHeader fields = *ReadReportHeader(first.lines.at(1));
    ReportQuestions::DropPreview preview;
    // With one report the second button views it; with several it cancels.
    preview.firstButton = single ? tr("Copy to Storage") : tr("Copy All");
    preview.secondButton = single ? tr("View") : tr("Cancel");
    preview.instruction = tr("Report Title: %1").arg(fields.title);
    preview.details = tr("Created on: %1").arg(fields.createdOn) + CrLf +
                      tr("Last Updated: %1").arg(fields.lastUpdated) + CrLf +
                      tr("Report Header Version: %1").arg(header.version) + CrLf +
                      tr("Report Version: %1").arg(header.reportVersion);
    // Refused files are listed beside the preview, so the choice is made knowing what will be left
    // out.
    preview.refused = refused;

    switch (m_questions.askDrop(preview)) {
    case ReportQuestions::DropChoice::Second:
        // LoadReport adds the extension back, so it is cut off here: "/tmp/a.qrvn" becomes
        // "/tmp/a".
        if (single)
            LoadReport(first.path.chopped(ReportExtension.size()));
        return;
    case ReportQuestions::DropChoice::Cancel:
        return;
    case ReportQuestions::DropChoice::First:
        break;
    }

    QStringList alreadyStored;
    QStringList notStored;
    bool copied = false;
    // Refreshes the menu if anything was copied, then names the files kept as they were and those
    // not copied. It also runs before a failure is thrown, so copies already made are shown.
    auto tell = [&] {
        if (copied)
            RefreshReportsMenu();
        if (!alreadyStored.isEmpty()) {
            m_questions.notify(QCoreApplication::translate("ReportController", "Already in Storage"),
                               QCoreApplication::translate("ReportController",
                                                           "Kept as it is in the report storage: ") +
                                   alreadyStored.join(QStringLiteral(", ")));
        }
        if (!notStored.isEmpty())
            m_questions.notify(tr("Not Copied"), notStored.join(u'\n'));
    };
    for (const DroppedFile &file : std::as_const(reports)) {
        // The target keeps the dropped file's name, so a same-named stored report is the one that
        // would be replaced.
        const QString target = storageDirectory() + file.name;
        const QString refusal = StorageTargetRefusal(target);
        if (!refusal.isEmpty()) {
            notStored.append(tr("%1: %2").arg(file.name, refusal));
            continue;
        }
        const CopyResult copy = StoreCopy(file.path, file.bytes, target);
        // A SameFile result is not a copy: the file is listed as already in storage and the menu
        // is not refreshed for it.
        if (copy.status == CopyResult::SameFile) {
            alreadyStored.append(file.name);
        } else if (copy.status == CopyResult::Failed) {
            tell();
            // The first failed copy stops the loop; later files are not tried.
            throw QrvnError(copy.error);
        } else {
            copied = true;
        }
    }
    tell();
}

// --- Title and details -------------------------------------------------------------------------

void ReportController::SetReportTitle()
{
    // Cancel keeps the current title but still validates it and shows it again.
    const ReportQuestions::TitleAnswer answer = m_questions.askTitle(m_report.title);
    QString candidate;
    switch (answer.kind) {
    case ReportQuestions::TitleAnswer::Ok:
        candidate = answer.text;
        break;
    case ReportQuestions::TitleAnswer::UseWorkgroup:
        // With no workgroup function the candidate is empty, and IsValidName decides whether that
        // is accepted.
        candidate = m_engines.workgroupName ? m_engines.workgroupName() : QString();
        break;
    case ReportQuestions::TitleAnswer::Cancel:
        candidate = m_report.title;
        break;
    }
    // An invalid candidate leaves m_report.title as it was.
    if (!common::IsValidName(candidate)) {
        m_questions.notify(QCoreApplication::translate("ReportController", "Invalid User Input"),
                           QCoreApplication::translate("ReportController", "Error in title name"));
        return;
    }
    m_report.title = candidate;
    Q_EMIT titleShown(candidate);
}

// Joins what the report file said (title, dates, versions, signature) with what the list on show
// holds now (networks, host count, scan time).
ReportQuestions::Details ReportController::details() const
{
    ReportQuestions::Details d;
    d.instruction = tr("Report Title: %1").arg(m_report.title);
    d.content = tr("Created on: %1").arg(m_report.createdOn) + CrLf + tr("Last Updated: %1").arg(m_report.lastUpdated);
    // What the list on show holds, beside what the report file says.
    const QDateTime scanned = m_ctx.session.lastScanTime();
    d.content += CrLf + tr("Network: %1").arg(listNetworks().join(QStringLiteral(", "))) + CrLf +
                 tr("Hosts: %1").arg(HostCount(m_ctx.list)) + CrLf +
                 tr("Scan Time: %1")
                     .arg(scanned.isValid() ? m_locale.toString(scanned, QLocale::ShortFormat)
                                            : tr("no scan of this list"));
    d.details = tr("Report Header Version: %1").arg(m_report.headerVersion) + CrLf +
                tr("SHA1 Signature: %1").arg(m_report.signature);
    d.footer = tr("Report Version: %1").arg(m_report.reportVersion);
    return d;
}

// Collects each distinct network of the Device IP cells in the order first seen; with none, the
// network box's network stands in, and an invalid box gives an empty list.
QStringList ReportController::listNetworks() const
{
    QStringList networks;
    const HostListModel &list = m_ctx.list;
    const int address = list.ColumnIndex(Column::DeviceIp);
    // Cells are one place behind column indexes, since column 0 holds no cell: a Device IP at
    // column 3 is read from cell 2. An index below 1 skips every row.
    for (int g = 0; address >= 1 && g < list.groupCount(); ++g) {
        for (const hostlist::HostRow &row : list.group(g).rows) {
            const scan::NetworkCheck network = scan::CheckNetworkText(row.value(address - 1));
            if (network.ok && !networks.contains(network.network))
                networks.append(network.network);
        }
    }
    if (networks.isEmpty()) {
        // No host yet: the network the list is scanned and saved for.
        const scan::NetworkCheck box = scan::CheckNetworkText(m_shown.networkText ? m_shown.networkText() : QString());
        if (box.ok)
            networks.append(box.network);
    }
    return networks;
}

void ReportController::ReportDetailsButtonClick()
{
    // The details are built fresh for each click, so they reflect the list at that moment.
    m_questions.showDetails(details());
}
