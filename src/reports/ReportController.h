#pragma once
#include "common/ControllerContext.h"
#include "reports/ReportFile.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

class HostListModel;
class QTimer;

// The questions and boxes of the report commands, as the windows show them.
class ReportQuestions
{
public:
    enum class FileExists { SaveAs, Save, Cancel };
    // The report preview's two further buttons ("Copy to Storage" / "View", or "Copy All" /
    // "Cancel") and its own "Cancel" or closing it.
    enum class DropChoice { First, Second, Cancel };

    struct DropPreview
    {
        QString firstButton;
        QString secondButton;
        QString instruction; // "Report Title: " and the title
        QString details;     // dates and versions, lines joined by CR LF
        QStringList refused; // dropped files not taken, each "<name>: <why>"
    };

    struct TitleAnswer
    {
        enum Kind { Ok, UseWorkgroup, Cancel };
        Kind kind = Cancel;
        QString text; // what the box held on "OK"
    };

    struct Details
    {
        QString instruction;
        QString content;
        QString details;
        QString footer;
    };

    virtual ~ReportQuestions() = default;
    virtual FileExists askFileExists() = 0;
    virtual void showReportError(const QString &content) = 0;
    virtual DropChoice askDrop(const DropPreview &preview) = 0;
    virtual TitleAnswer askTitle(const QString &currentTitle) = 0;
    virtual void showDetails(const Details &details) = 0;
    virtual void notify(const QString &title, const QString &text) = 0;
};

namespace reports {

// What the reports ask of the system. The program hands in the real ones; tests hand in fakes.
// A missing one gives the empty text.
struct ReportEngines
{
    std::function<QString()> localAdapterMac; // MAC text; empty when this computer has none
    std::function<QString()> workgroupName;   // empty when there is none
};

// The report of the list as it stands: the program version, every column's caption and the rows
// of the first group in list order; title and dates are left for the caller.
ReportContent ListReportContent(const HostListModel &list);

// What "Save As..." offers as the file name when there is no local adapter MAC.
inline const QString MacNotFound = QStringLiteral("mac not found");

} // namespace reports

// The report commands: "Save" and "Save As...", the reader and writer of report files, the Reports
// menu, the reopening at first activation, dropped files, the title and the details. It holds
// the current report. Failures that the error box shows are thrown as QrvnError; a failed load
// or save changes neither the list, the current report nor any file.
class ReportController : public QObject
{
    Q_OBJECT

public:
    // What the front end shows that a report reads. A missing one gives the empty text or list.
    struct OnShow
    {
        std::function<QString()> networkText;       // the network box
        std::function<QList<int>()> visibleColumns; // model columns on show, for the CSV
    };

    enum class SaveOutcome {
        Written,
        NotWritten,  // nothing to save, "Cancel", or the file-exists question closed
        AnotherName, // "Save As..." in the file-exists question: the save dialog was asked for
    };

    static const QString LoadOperation; // the long-operation gate's name for a load

    // Reports are stored in the context's program directory.
    ReportController(reports::ReportEngines engines, common::ControllerContext context, ReportQuestions &questions,
                     OnShow shown, QObject *parent = nullptr);

    const reports::CurrentReport &current() const { return m_report; }
    QString storageDirectory() const;

    // Short date format and today's date; the system's unless a test sets its own.
    void setLocale(const QLocale &locale) { m_locale = locale; }
    QLocale locale() const { return m_locale; }
    void setClock(std::function<QDate()> today) { m_today = std::move(today); }

    // "Save": the report storage directory, NetworkReportName(gateway MAC, network box), ".qrvn".
    void Menu_SaveExecute();
    // "Save As...": asks for the save dialog with the local adapter MAC (or "mac not found") as
    // the file name.
    void Menu_SaveAsExecute();

    // Writes the host list to `path` (ending in ".qrvn"), asking first when the file exists;
    // then refreshes the Reports menu and shows "Report Saved". A loaded report keeps its
    // created-on date, rewritten in the short date format when it reads as one and kept as it
    // stands when not (written under another locale).
    SaveOutcome SaveReport(const QString &path);
    // The same question, then the visible columns of every host row as CSV.
    SaveOutcome SaveCsv(const QString &path);
    // The same question, then every host row as JSON (HostListJson) with the network box's
    // network and the time of the last scan.
    SaveOutcome SaveJson(const QString &path);

    // Reads stem + ".qrvn" into the host list (refused while another long operation runs).
    // A file that cannot be read or is not shaped as a report throws and changes nothing; a
    // refused magic takes the file's signature and header version -1, shows "Report Error" and
    // leaves the list and the rest of the current report as they were.
    void LoadReport(const QString &stem);

    // Rebuilds the Reports menu from the report storage directory.
    void RefreshReportsMenu();
    QStringList reportNames() const { return m_reportNames; }
    // A click on a Reports menu item: loads the stored report of that menu name.
    void ReportsMenuItemClick(const QString &name);

    // First activation: loads storage + NetworkReportName(gateway MAC, network box) + ".qrvn" when
    // it exists.
    void reopenNetworkReport();
    // The same name begins with the gateway's MAC, which discovery finds after start-up: emits
    // reopenDue at once when the MAC is known or `discovering` says no discovery runs, else when
    // the discovery has ended or `bound` has passed, whichever comes first. After a wait it is
    // not emitted when the user has meanwhile filled the list or opened a report.
    void awaitGatewayForReopen(std::function<bool()> discovering, std::chrono::milliseconds bound);

    // Files dropped on the main window, in the order the desktop gave them. Each is read and
    // checked; only reports are offered (the first one previewed) and copied, never over
    // anything in storage that is not a report file. The others are named with the reason.
    void FileDragnDropDrop(const QStringList &paths);

    // "Set Report Title" and the host menu's "Report Title".
    void SetReportTitle();
    // "Report Details": the current report, and the network, number of hosts and scan time of
    // the list on show.
    void ReportDetailsButtonClick();
    ReportQuestions::Details details() const;

Q_SIGNALS:
    // The title to show as the main page's caption.
    void titleShown(const QString &title);
    // The Reports menu's items, in order.
    void reportsMenuChanged(const QStringList &names);
    // The save dialog is to be shown; with presetName its file name box takes `name`.
    void saveDialogRequested(bool presetName, const QString &name);
    // The first activation's reopen may run now (see awaitGatewayForReopen).
    void reopenDue();

private:
    static constexpr std::chrono::milliseconds GatewayWaitPoll{100};
    void endGatewayWait();
    QStringList listNetworks() const;
    bool confirmReplace(const QString &path, SaveOutcome &outcome);
    QDate today() const;

    reports::ReportEngines m_engines;
    common::ControllerContext m_ctx;
    ReportQuestions &m_questions;
    OnShow m_shown;
    reports::CurrentReport m_report;
    QStringList m_reportNames;
    QLocale m_locale = QLocale::system();
    std::function<QDate()> m_today;
    QTimer *m_gatewayWait = nullptr;
    QMetaObject::Connection m_gatewayWaitConnection;
};
