/*
 * Exercises the report controller against a real host list, session, operation gate and temporary
 * storage directory, with fakes standing in for the status bar and for every question put to the
 * user. The fixture builds the controller from its own members, and tests that switch storage
 * directory or engines call makeController to start again from a fresh controller. Saves, loads,
 * drops, titles, details and file modes are checked through the bytes on disk, the rows left in
 * the list, what the fakes recorded and the controller's signals. The locale is British English
 * and the clock is fixed at 7 March 2024, so today's date appears as 07/03/2024 in the expected
 * text.
 */
#include "reports/ReportController.h"

#include "common/Hash.h"
#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "common/Version.h"
#include "devices/MacLibrary.h"
#include "hostlist/HostList.h"
#include "settings/Options.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include "QtPrinters.h"
#include "QtTestApp.h"
#include "TestFiles.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <sys/stat.h>

using namespace common;
using namespace hostlist;
using namespace reports;

namespace {

// Keeps only the latest status text so tests can compare it with the expected message; progress
// calls are accepted and dropped.
struct FakeStatus : StatusSink
{
    // Stays empty until the controller sets a status; tests clear it before an action whose status
    // they check.
    QString text;
    void setStatusText(const QString &t) override { text = t; }
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void setTaskbarProgress(int, int) override {}
};

// Answers the questions as a test scripts them and keeps what was asked.
struct FakeQuestions : ReportQuestions
{
    // Scripted answers to the file-exists question, taken from the front, one per question; once
    // the queue is empty every further question is answered Cancel.
    std::deque<FileExists> fileExistsAnswers;
    // Counts every file-exists question, including those answered from an empty queue.
    int fileExistsAsked = 0;
    QStringList reportErrors;
    // Answer given to the drop preview; Cancel unless a test picks a button.
    DropChoice dropChoice = DropChoice::Cancel;
    // Each preview shown, in order, so tests can check its buttons, header text and refused files.
    QList<DropPreview> previews;
    TitleAnswer titleAnswer;
    // The title offered with each title question, which is the controller's current title at that
    // moment.
    QStringList titlesOffered;
    QList<Details> detailsShown;
    // Each notice as a pair of title and text.
    QList<QPair<QString, QString>> notes;

    FileExists askFileExists() override
    {
        ++fileExistsAsked;
        // An exhausted script answers Cancel, so an unexpected extra question leaves the existing
        // file untouched.
        if (fileExistsAnswers.empty())
            return FileExists::Cancel;
        const FileExists a = fileExistsAnswers.front();
        fileExistsAnswers.pop_front();
        return a;
    }
    void showReportError(const QString &content) override { reportErrors.append(content); }
    std::function<void()> whileAskingDrop; // what happens while the preview is on show
    DropChoice askDrop(const DropPreview &preview) override
    {
        previews.append(preview);
        // Runs before the answer is returned, letting a test change files while the preview is
        // still open.
        if (whileAskingDrop)
            whileAskingDrop();
        return dropChoice;
    }
    TitleAnswer askTitle(const QString &current) override
    {
        titlesOffered.append(current);
        return titleAnswer;
    }
    void showDetails(const Details &d) override { detailsShown.append(d); }
    void notify(const QString &title, const QString &text) override { notes.append({title, text}); }
};

// Gateway MAC that prefixes report names in storage, as in C8-0E-14-4C-A1-01-192.0.2.0.qrvn.
const QString Mac = s("C8-0E-14-4C-A1-01");

// Builds a full-width row with status, address, DNS, ports and vendor in cells 0, 1, 2, 7 and 9;
// every other cell stays empty, which the golden report shows as empty fields between commas.
HostRow row(const char *status, const char *address, const char *dns = "", const char *ports = "",
            const char *vendor = "")
{
    // Sized to kHostRowCells; a row built with fewer cells keeps its own width through a save and
    // load, as the round-trip test shows.
    HostRow r(kHostRowCells);
    r[0] = s(status);
    r[1] = s(address);
    r[2] = s(dns);
    r[7] = s(ports);
    r[9] = s(vendor);
    return r;
}

// Owns everything the controller is built from; the controller is declared last, so it is
// destroyed before the members it refers to.
class ReportControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Fails early if the temporary directory could not be made, since every path below is
        // built from it.
        ASSERT_TRUE(storage.isValid());
        // The trailing '/' lets path() append a bare file name, so path("r.qrvn") gives
        // <storage>/r.qrvn.
        storageDir = storage.path() + u'/';
        makeController();
    }

    // Replaces any earlier controller, so a test that changes storageDir or engines gets a
    // controller with an empty current report.
    void makeController()
    {
        // The storage, network box and visible-column callbacks read the fixture fields each time
        // they run, so a test may change network or visible between calls without rebuilding.
        controller = std::make_unique<ReportController>(
            engines, ControllerContext{list, gate, status, options, session, library, [this] { return storageDir; }},
            questions, ReportController::OnShow{[this] { return network; }, [this] { return visible; }});
        // British short dates and the fixed clock make today's date 07/03/2024 in every written
        // report and expected text.
        controller->setLocale(uk);
        controller->setClock([this] { return today; });
    }

    void setRows(const QList<HostRow> &rows)
    {
        // Clears the list and puts every row into a single group captioned "Device IP", the same
        // layout a loaded report leaves.
        list.clear();
        const int g = list.addGroup(s("Device IP"));
        for (const HostRow &r : rows)
            list.appendCells(g, list.appendRow(g), r);
    }

    // Rows of the first group only, or an empty list when there is no group, so comparisons work
    // before anything is loaded.
    QList<HostRow> rows() const { return list.groupCount() ? list.group(0).rows : QList<HostRow>(); }
    QString path(const char *name) const { return storageDir + s(name); }
    // Drops the five characters of ".qrvn": stem("round.qrvn") is <storage>/round, the form
    // LoadReport takes.
    QString stem(const char *name) const { return path(name).chopped(5); }

    QTemporaryDir storage;
    QString storageDir; // the report storage directory, ending in '/'
    HostListModel list;
    LongOperationGate gate;
    FakeStatus status;
    OptionsStore options;
    Session session;
    MacLibrary library;
    FakeQuestions questions;
    ReportEngines engines;
    QString network = s("192.0.2.77");
    // Indices of the columns on show; the CSV export writes only these.
    QList<int> visible = {1, 2, 3};
    QLocale uk{QLocale::English, QLocale::UnitedKingdom};
    // The date the controller's clock gives as today.
    QDate today{2024, 3, 7};
    std::unique_ptr<ReportController> controller;
};

// "Save" writes the report of the network under gateway MAC, "-", network, byte for byte.
TEST_F(ReportControllerTest, SaveWritesTheReportOfTheNetworkAndListsIt)
{
    // One row has a comma inside its ports field and a space in its vendor, the other a space in
    // its status, so the golden bytes show which fields are quoted.
    setRows({row("Gateway", "192.0.2.1", "gw.example", "21,FTP", "Acme Inc."), row("This PC", "192.0.2.100")});
    // The title is set by answering the title question, as a user would.
    questions.titleAnswer = {ReportQuestions::TitleAnswer::Ok, s("Office LAN")};
    controller->SetReportTitle();
    // The gateway MAC becomes the first part of the file name.
    session.setGateway(s("192.0.2.1"), Mac);
    QSignalSpy menu(controller.get(), &ReportController::reportsMenuChanged);

    controller->Menu_SaveExecute();

    // First the magic qRVN and the program version; then title, created-on and last-updated, both
    // today because nothing was loaded; then the column captions; then a Notes line and three
    // empty lines; then one line per row, every line ended by CRLF. Fields holding a comma or a
    // space are quoted, the others are bare.
    const QByteArray golden = "qRVN;" + GetProgramVersion().toUtf8() +
                              "\r\n"
                              "Office LAN;07/03/2024;07/03/2024;\r\n"
                              "Default;Status;Device IP;DNS;Time;TTL;Device Type;Sub Type;Ports;MAC;MAC OUI;\r\n"
                              "Notes\r\n"
                              "\r\n"
                              "\r\n"
                              "\r\n"
                              "Gateway,192.0.2.1,gw.example,,,,,\"21,FTP\",,\"Acme Inc.\",,,\r\n"
                              "\"This PC\",192.0.2.100,,,,,,,,,,,\r\n";
    EXPECT_EQ(ReadBytes(path("C8-0E-14-4C-A1-01-192.0.2.0.qrvn")), golden);
    EXPECT_EQ(status.text, s("Report Saved"));
    EXPECT_EQ(questions.fileExistsAsked, 0);
    // The Reports menu is rebuilt once and lists the new report by its name without extension.
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu.at(0).at(0).toStringList(), QStringList{s("C8-0E-14-4C-A1-01-192.0.2.0")});
    // Saving changes nothing of the current report.
    EXPECT_EQ(controller->current().createdOn, QString());
    EXPECT_EQ(controller->current().signature, QString());
    // Storage holds the report and nothing besides it.
    EXPECT_EQ(QDir(storageDir).entryList(QDir::Files), QStringList{s("C8-0E-14-4C-A1-01-192.0.2.0.qrvn")});
}

// Saves a one-row report, then saves two rows under the same name with one scripted answer to the
// file-exists question; whether the bytes change, the status text and any Save As dialog all
// follow that answer.
TEST_F(ReportControllerTest, SavingAgainAsksAndTheAnswerDecides)
{
    using FE = ReportQuestions::FileExists;
    // dialogRequests counts saveDialogRequested signals; only the Save As answer asks for the
    // dialog and returns AnotherName without writing.
    const struct
    {
        const char *what;
        FE answer;
        ReportController::SaveOutcome outcome;
        bool replaced;
        int dialogRequests;
    } cases[] = {
        {"Save", FE::Save, ReportController::SaveOutcome::Written, true, 0},
        {"Cancel", FE::Cancel, ReportController::SaveOutcome::NotWritten, false, 0},
        {"Save As...", FE::SaveAs, ReportController::SaveOutcome::AnotherName, false, 1},
    };
    for (const auto &c : cases) {
        const QString file = path("r.qrvn");
        // Removing the file first makes the first save of each case a fresh write that asks
        // nothing.
        QFile::remove(file);
        setRows({row("", "192.0.2.5")});
        ASSERT_EQ(controller->SaveReport(file), ReportController::SaveOutcome::Written);
        const QByteArray first = ReadBytes(file);
        status.text.clear();

        // A second row guarantees different bytes, so a replaced file can be told apart from a
        // kept one.
        setRows({row("", "192.0.2.5"), row("", "192.0.2.6")});
        // Exactly one scripted answer, with the counter reset so it counts only this save's
        // questions.
        questions.fileExistsAnswers = {c.answer};
        questions.fileExistsAsked = 0;
        QSignalSpy dialog(controller.get(), &ReportController::saveDialogRequested);
        EXPECT_EQ(controller->SaveReport(file), c.outcome) << c.what;
        EXPECT_EQ(questions.fileExistsAsked, 1) << c.what;
        EXPECT_EQ(ReadBytes(file) != first, c.replaced) << c.what;
        EXPECT_EQ(status.text, c.replaced ? s("Report Saved") : QString()) << c.what;
        ASSERT_EQ(dialog.size(), c.dialogRequests) << c.what;
        // The false argument asks for the dialog without resetting its name box, whereas Save As
        // from the menu passes true.
        if (c.dialogRequests) {
            EXPECT_FALSE(dialog.at(0).at(0).toBool()) << "the file name box keeps its text";
        }
    }
}

// A file that cannot be created stops the save with the reason; nothing reports success.
TEST_F(ReportControllerTest, AnUnwritableFileStopsTheSave)
{
    // The target sits inside folders that do not exist, so the file cannot be created.
    setRows({row("", "192.0.2.5")});
    QSignalSpy menu(controller.get(), &ReportController::reportsMenuChanged);
    const QString target = path("no/such/folder/r.qrvn");
    // The failure comes out of SaveReport as a QrvnError whose message starts with the path that
    // could not be written.
    try {
        controller->SaveReport(target);
        ADD_FAILURE() << "no error";
    } catch (const QrvnError &e) {
        EXPECT_TRUE(e.message().startsWith(s("Cannot write ") + target)) << e.message().toStdString();
    }
    // Neither a success status nor a menu rebuild follows the failure.
    EXPECT_TRUE(status.text.isEmpty());
    EXPECT_EQ(menu.size(), 0);
}

// The fixture's list has no group yet, so SaveReport returns NotWritten and creates no file,
// status or menu rebuild.
TEST_F(ReportControllerTest, NothingIsSavedWithoutAGroup)
{
    QSignalSpy menu(controller.get(), &ReportController::reportsMenuChanged);
    EXPECT_EQ(controller->SaveReport(path("x.qrvn")), ReportController::SaveOutcome::NotWritten);
    EXPECT_FALSE(QFile::exists(path("x.qrvn")));
    EXPECT_TRUE(status.text.isEmpty());
    EXPECT_EQ(menu.size(), 0);
}

// A network box that names a path cannot put the report outside the storage directory.
TEST_F(ReportControllerTest, SaveRefusesANetworkBoxThatIsAPath)
{
    // A sibling temporary directory that the network box text tries to reach.
    QTemporaryDir outside;
    setRows({row("", "192.0.2.5")});
    // Two ".." components followed by the outside directory's name would climb out of storage if
    // this text were used as part of the path.
    network = s("/../../") + QDir(outside.path()).dirName() + s("/x.5");
    controller->Menu_SaveExecute();
    // The save is refused with one Invalid User Input notice and no file appears in either
    // directory.
    ASSERT_EQ(questions.notes.size(), 1);
    EXPECT_EQ(questions.notes.at(0).first, s("Invalid User Input"));
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(storageDir).entryList(QDir::Files).isEmpty());
}

// Rows with spaces, commas, quotes and empty fields come back exactly; so do the header fields.
TEST_F(ReportControllerTest, ASavedReportReopensIdentically)
{
    // Ports with a comma and a space, a DNS name with a space, a vendor with quotes, empty fields
    // and a two-cell row, all of which must come back unchanged.
    const QList<HostRow> original = {
        row("Gateway", "192.0.2.1", "a b", "21,FTP 22,SSH", "say \"hi\""),
        row("", "192.0.2.20", "", "", ""),
        HostRow{s("short"), s("192.0.2.30")},
    };
    setRows(original);
    questions.titleAnswer = {ReportQuestions::TitleAnswer::Ok, s("Round trip 1.0")};
    controller->SetReportTitle();
    ASSERT_EQ(controller->SaveReport(path("round.qrvn")), ReportController::SaveOutcome::Written);

    // A different list before the load shows that the rows come from the file.
    setRows({row("", "198.51.100.9")});
    // LoadReport takes the path without ".qrvn".
    controller->LoadReport(stem("round.qrvn"));
    EXPECT_EQ(rows(), original);
    EXPECT_EQ(list.groupCount(), 1);
    EXPECT_EQ(list.group(0).caption, s("Device IP"));
    // A load leaves the list sorted on the Device IP column.
    EXPECT_EQ(list.sortColumn(), list.ColumnIndex(s("Device IP")));
    EXPECT_EQ(controller->current().title, s("Round trip 1.0"));
    EXPECT_EQ(controller->current().createdOn, s("07/03/2024"));
    EXPECT_EQ(controller->current().lastUpdated, s("07/03/2024"));
    // A file whose first line starts with qRVN loads as header version 2, and its version field
    // becomes the report version.
    EXPECT_EQ(controller->current().headerVersion, 2);
    EXPECT_EQ(controller->current().reportVersion, GetProgramVersion());
    // The signature is the hash of the whole file as HashFile computes it.
    EXPECT_EQ(controller->current().signature, HashFile(path("round.qrvn")));
    EXPECT_TRUE(session.reportLoaded());
    EXPECT_EQ(status.text, s("Report Loaded"));
    // No operation is left marked as running once the load is done.
    EXPECT_FALSE(gate.isBusy());
}

// Hand-made files: the three magics load alike but give their own header version; a version-1
// or version-0 file leaves the report version as it was; other first lines are refused.
TEST_F(ReportControllerTest, LoadsOrRefusesHandMadeFiles)
{
    const QString notCompatible = s("The selected report isnt compatible with this version of QRVN, please check that "
                                    "you have the latest version.");
    const struct
    {
        const char *line0;
        int version;
        const char *reportVersion; // after a version-2 load of "7.7.7.7"
        const char *error;
    } cases[] = {
        {"qRVN;1.2.3.4", 2, "1.2.3.4", nullptr}, {"QRVN;1.2.3.4", 1, "7.7.7.7", nullptr},
        {"zolt", 0, "7.7.7.7", nullptr},         {"Qrvn;1.2.3.4", -1, "7.7.7.7", "compat"},
        {"ZOLT", -1, "7.7.7.7", "compat"},       {"garbage", -1, "7.7.7.7", "Invalid report file."},
    };
    // The base report is reloaded before each case, so every case starts from the same rows, title
    // and version.
    WriteBytes(path("base.qrvn"),
               "qRVN;7.7.7.7\r\nBase;01/01/2024;02/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\n0,192.0.2.9\r\n");
    for (const auto &c : cases) {
        questions.reportErrors.clear();
        controller->LoadReport(stem("base.qrvn"));
        ASSERT_EQ(controller->current().reportVersion, s("7.7.7.7"));
        const QList<HostRow> before = rows();

        const QByteArray bytes = QByteArray(c.line0) +
                                 "\r\nHand;03/02/2024;04/02/2024;\r\nwhatever;\r\nNotes\r\n\r\n\r\n\r\n"
                                 "x,192.0.2.1\r\ny 192.0.2.2 \"two words\"\r\n";
        WriteBytes(path("hand.qrvn"), bytes);
        controller->LoadReport(stem("hand.qrvn"));

        const CurrentReport &r = controller->current();
        EXPECT_EQ(r.headerVersion, c.version) << c.line0;
        EXPECT_EQ(r.reportVersion, s(c.reportVersion)) << c.line0;
        // Even a refused file replaces the signature with that of its bytes.
        EXPECT_EQ(r.signature, ReportSignature(bytes)) << c.line0;
        if (c.error) {
            ASSERT_EQ(questions.reportErrors.size(), 1) << c.line0;
            // For "compat" the full notCompatible text is expected, otherwise the literal error.
            EXPECT_EQ(questions.reportErrors.at(0), std::string(c.error) == "compat" ? notCompatible : s(c.error));
            // The list and the rest of the current report stay as the last good load left them.
            EXPECT_EQ(rows(), before) << c.line0;
            EXPECT_EQ(r.title, s("Base")) << c.line0;
            EXPECT_EQ(r.createdOn, s("01/01/2024")) << c.line0;
        } else {
            EXPECT_TRUE(questions.reportErrors.isEmpty()) << c.line0;
            EXPECT_EQ(rows(), (QList<HostRow>{{s("x"), s("192.0.2.1")}, {s("y"), s("192.0.2.2"), s("two words")}}))
                << c.line0;
            EXPECT_EQ(r.title, s("Hand")) << c.line0;
            EXPECT_EQ(r.createdOn, s("03/02/2024")) << c.line0;
            EXPECT_EQ(r.lastUpdated, s("04/02/2024")) << c.line0;
        }
        EXPECT_FALSE(gate.isBusy()) << c.line0;
    }
}

// A file that cannot be read or is not shaped as a report gives a clear error and changes
// nothing: not the list, not the current report, not its signature.
TEST_F(ReportControllerTest, FailedLoadsChangeNothing)
{
    // bytes is written only when not null; QByteArray("") is empty but not null, so the empty case
    // writes a zero-byte file, while the missing and folder cases write nothing.
    const struct
    {
        const char *what;
        const char *file;
        QByteArray bytes; // not written when null
        const char *errorStart;
    } cases[] = {
        {"missing", "missing.qrvn", QByteArray(), "Cannot read "},
        {"three lines", "short.qrvn", "qRVN;1\r\nT;1;2;\r\n\r\n", "Cannot load "},
        {"empty", "empty.qrvn", QByteArray(""), "Cannot load "},
        {"two separators", "line1.qrvn", "qRVN;1\r\nT;1;2\r\n\r\nNotes\r\n\r\n\r\n\r\na,b\r\n", "Cannot load "},
        {"a folder", "folder.qrvn", QByteArray(), "Cannot read "},
    };
    // A directory with a report's name, which cannot be read as a file.
    ASSERT_TRUE(QDir(storageDir).mkdir(s("folder.qrvn")));
    WriteBytes(path("good.qrvn"),
               "qRVN;5.5.5.5\r\nGood;01/01/2024;02/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\nx,192.0.2.9\r\n");
    // A good load first, whose rows, signature, header version and title every failed case must
    // leave untouched.
    controller->LoadReport(stem("good.qrvn"));
    const CurrentReport good = controller->current();
    const QList<HostRow> goodRows = rows();
    for (const auto &c : cases) {
        if (!c.bytes.isNull())
            WriteBytes(path(c.file), c.bytes);
        status.text.clear();
        try {
            controller->LoadReport(stem(c.file));
            ADD_FAILURE() << c.what << ": no error";
        } catch (const QrvnError &e) {
            // The message names the path with its ".qrvn" extension, although LoadReport was given
            // the stem; unreadable files give "Cannot read ", files that are not shaped as reports
            // give "Cannot load ".
            EXPECT_TRUE(e.message().startsWith(s(c.errorStart) + path(c.file))) << e.message().toStdString();
        }
        EXPECT_EQ(rows(), goodRows) << c.what;
        EXPECT_EQ(controller->current().signature, good.signature) << c.what;
        EXPECT_EQ(controller->current().headerVersion, good.headerVersion) << c.what;
        EXPECT_EQ(controller->current().title, good.title) << c.what;
        EXPECT_TRUE(status.text.isEmpty()) << c.what;
        EXPECT_FALSE(gate.isBusy()) << c.what;
    }
}

// A load asked for while another operation holds the gate is turned away with a status naming that
// operation, and changes neither the list, the signature nor the session.
TEST_F(ReportControllerTest, LoadWaitsForItsTurn)
{
    setRows({row("", "192.0.2.5")});
    WriteBytes(path("r.qrvn"), "qRVN;1\r\nT;01/01/2024;01/01/2024;\r\n\r\nNotes\r\n");
    // Holds the gate under the name A scan, as if a scan were running.
    ASSERT_TRUE(gate.tryBegin(s("A scan")));
    controller->LoadReport(stem("r.qrvn"));
    EXPECT_EQ(status.text, s("A scan is running: wait until it has finished"));
    EXPECT_EQ(rows(), QList<HostRow>{row("", "192.0.2.5")});
    EXPECT_EQ(controller->current().signature, QString());
    EXPECT_FALSE(session.reportLoaded());
    // Releases the gate under the same name it was taken with.
    gate.end(s("A scan"));
}

// After a load every save keeps the loaded report's created-on date. One written under another
// locale's short date format (or any text that is no date here) is kept as it stands, and the
// save goes through; an empty one becomes today's.
TEST_F(ReportControllerTest, CreatedOnIsKeptAfterALoad)
{
    // written is the created-on text expected in the saved file; only the empty one is replaced by
    // today's date in the controller's locale.
    const struct
    {
        const char *what;
        const char *createdOn;
        const char *written;
    } cases[] = {
        {"this computer's format", "01/02/2023", "01/02/2023"},
        {"German", "1.2.23", "1.2.23"},
        {"United States", "2/1/23", "2/1/23"},
        {"ISO", "2023-02-01", "2023-02-01"},
        {"no date at all", "last winter", "last winter"},
        {"empty", "", "07/03/2024"},
    };
    for (const auto &c : cases) {
        // A version-1 file whose created-on field comes from the case and whose last-updated field
        // is 5.2.23.
        WriteBytes(path("old.qrvn"),
                   QByteArray("qRVN;1\r\nOld;") + c.createdOn + ";5.2.23;\r\n\r\nNotes\r\n\r\n\r\n\r\nx,192.0.2.9\r\n");
        controller->LoadReport(stem("old.qrvn"));
        setRows({row("", "192.0.2.50")});
        QFile::remove(path("new.qrvn"));
        status.text.clear();
        ASSERT_EQ(controller->SaveReport(path("new.qrvn")), ReportController::SaveOutcome::Written) << c.what;
        // Last-updated is written as today, 07/03/2024, whatever the loaded file held.
        const QByteArray line1 = QByteArray("\r\nOld;") + c.written + ";07/03/2024;\r\n";
        EXPECT_TRUE(ReadBytes(path("new.qrvn")).contains(line1))
            << c.what << ": " << ReadBytes(path("new.qrvn")).toStdString();
        EXPECT_EQ(status.text, s("Report Saved")) << c.what;
        // Saved again, it stays as it is.
        controller->LoadReport(stem("new.qrvn"));
        EXPECT_EQ(controller->current().createdOn, s(c.written)) << c.what;
    }

    // Under a German locale a report from a British one saves, and keeps its date.
    controller->setLocale(QLocale(QLocale::German, QLocale::Germany));
    WriteBytes(path("uk.qrvn"), "qRVN;1\r\nUK;31/12/2023;31/12/2023;\r\n\r\nNotes\r\n");
    controller->LoadReport(stem("uk.qrvn"));
    ASSERT_EQ(controller->SaveReport(path("de.qrvn")), ReportController::SaveOutcome::Written);
    // The loaded created-on 31/12/2023 is kept as it stands, and today is written as 07.03.24, the
    // German short date.
    EXPECT_TRUE(ReadBytes(path("de.qrvn")).contains("\r\nUK;31/12/2023;07.03.24;\r\n"))
        << ReadBytes(path("de.qrvn")).toStdString();
}

// A range in the network box names the report with a name that stays a file in storage.
TEST_F(ReportControllerTest, SaveNamesTheReportOfARange)
{
    setRows({row("", "198.18.0.1"), row("", "198.18.200.9")});
    session.setGateway(s("198.18.0.1"), Mac);
    network = s("198.18.0.0/16");
    // The slash of the range becomes an underscore in the file name, so the name stays one file in
    // storage and not a subfolder.
    controller->Menu_SaveExecute();
    EXPECT_EQ(QDir(storageDir).entryList(QDir::Files), QStringList{s("C8-0E-14-4C-A1-01-198.18.0.0_16.qrvn")});
    EXPECT_EQ(controller->reportNames(), QStringList{s("C8-0E-14-4C-A1-01-198.18.0.0_16")});
    // The range is accepted without any notice.
    EXPECT_TRUE(questions.notes.isEmpty());

    // The JSON export says the range as written the one way.
    network = s("198.18.7.9/16");
    ASSERT_EQ(controller->SaveJson(path("r.json")), ReportController::SaveOutcome::Written);
    EXPECT_TRUE(ReadBytes(path("r.json")).contains("\"network\": \"198.18.0.0/16\""))
        << ReadBytes(path("r.json")).toStdString();
}

// The Reports menu lists stored reports by name, is rebuilt after saves, and opens a listed report
// by name.
TEST_F(ReportControllerTest, ReportsMenuListsStoredReportsAndOpensThem)
{
    QSignalSpy menu(controller.get(), &ReportController::reportsMenuChanged);
    // Empty storage gives an empty menu.
    controller->RefreshReportsMenu();
    EXPECT_TRUE(controller->reportNames().isEmpty());

    setRows({row("", "192.0.2.5")});
    session.setGateway(s("192.0.2.1"), Mac);
    controller->Menu_SaveExecute();
    EXPECT_EQ(controller->reportNames(), QStringList{s("C8-0E-14-4C-A1-01-192.0.2.0")});
    // A second report saved by path straight into storage.
    controller->SaveReport(path("second.qrvn"));
    // Saving the network's report again answers Save to the file-exists question; the report must
    // still be listed once.
    questions.fileExistsAnswers = {ReportQuestions::FileExists::Save};
    controller->Menu_SaveExecute();
    // Each stored report is listed once; a report saved elsewhere is not.
    QTemporaryDir elsewhere;
    // A report saved outside storage is written but not listed.
    controller->SaveReport(elsewhere.filePath(s("away.qrvn")));
    EXPECT_EQ(controller->reportNames(), (QStringList{s("C8-0E-14-4C-A1-01-192.0.2.0"), s("second")}));
    // The latest menu signal carries the same names as reportNames.
    EXPECT_EQ(menu.last().at(0).toStringList(), controller->reportNames());

    setRows({});
    // Clicking a name loads the stored report of that name into the list.
    controller->ReportsMenuItemClick(s("second"));
    EXPECT_EQ(rows(), QList<HostRow>{row("", "192.0.2.5")});
    // A stored report removed after the menu was built cannot be opened.
    QFile::remove(path("second.qrvn"));
    EXPECT_THROW(controller->ReportsMenuItemClick(s("second")), QrvnError);
}

// reopenNetworkReport loads the stored report named by the gateway MAC and the network box, and no
// other file.
TEST_F(ReportControllerTest, FirstActivationReopensTheReportOfTheNetwork)
{
    // A version-1 report whose title and single row identify it once loaded.
    const QByteArray report = "qRVN;1\r\nStored;01/01/2024;01/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\nx,192.0.2.9\r\n";
    const struct
    {
        const char *what;
        const char *gatewayMac;
        const char *networkBox;
        const char *file;
        bool loads;
    } cases[] = {
        {"gateway not known yet", "", "192.0.2.0", "-192.0.2.0.qrvn", true},
        {"gateway known", "C8-0E-14-4C-A1-01", "192.0.2.0", "C8-0E-14-4C-A1-01-192.0.2.0.qrvn", true},
        {"another network's report", "", "192.0.2.0", "-198.51.100.0.qrvn", false},
        {"no report", "", "192.0.2.0", nullptr, false},
        {"a path in the network box", "", "../x", "-..qrvn", false},
        {"a range", "C8-0E-14-4C-A1-01", "198.18.0.0/16", "C8-0E-14-4C-A1-01-198.18.0.0_16.qrvn", true},
        {"a list", "", "10.0.0.1-50,10.0.1.0/24", "-10.0.0.1-50+10.0.1.0.qrvn", true},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Each case gets its own numbered storage subfolder and a new controller, so files planted
        // by earlier cases cannot be found.
        storageDir = storage.filePath(QString::number(++n)) + u'/';
        ASSERT_TRUE(QDir().mkpath(storageDir));
        makeController();
        setRows({row("", "198.51.100.1")});
        // A null file name plants nothing.
        if (c.file)
            WriteBytes(path(c.file), report);
        // Only the MAC is set here; with an empty MAC the expected name begins with "-".
        session.setGateway(QString(), s(c.gatewayMac));
        network = s(c.networkBox);
        controller->reopenNetworkReport();
        const QList<HostRow> stored = {{s("x"), s("192.0.2.9")}};
        EXPECT_EQ(rows() == stored, c.loads) << c.what;
        EXPECT_EQ(controller->current().title, c.loads ? s("Stored") : QString()) << c.what;
    }
}

// The report of the network is named after the gateway's MAC, which discovery finds after
// start-up: the reopen waits for it, a bounded time, and not for a discovery that is not running.
TEST_F(ReportControllerTest, ReopenWaitsForTheGatewayMacThatNamesTheReport)
{
    // The timers and signal waits below need a Qt application and its event loop.
    EnsureQtApp();
    using namespace std::chrono_literals;
    // due says whether reopenDue is emitted at all, atLeastMs how long the wait must have lasted
    // by then, and macAtEnd the session's MAC afterwards.
    const struct
    {
        const char *what;
        const char *macAtStart;
        bool discovering;
        int gatewayAfterMs;  // -1: the gateway is never found
        int discoveryEndsMs; // -1: the discovery runs past the bound
        bool userScans;      // the list fills while waiting
        bool due;
        int atLeastMs;
        const char *macAtEnd;
    } cases[] = {
        {"known at start", "C8-0E-14-4C-A1-01", true, -1, -1, false, true, 0, "C8-0E-14-4C-A1-01"},
        {"no discovery running", "", false, -1, -1, false, true, 0, ""},
        {"found while waiting", "", true, 150, -1, false, true, 150, "C8-0E-14-4C-A1-01"},
        {"discovery fails", "", true, -1, 150, false, true, 150, ""},
        {"never answers: the bound", "", true, -1, -1, false, true, 600, ""},
        {"the user scanned meanwhile", "", true, 150, -1, true, false, 0, "C8-0E-14-4C-A1-01"},
    };
    for (const auto &c : cases) {
        // The case's MAC at start, with no gateway address.
        session.setGateway(QString(), s(c.macAtStart));
        list.clear();
        // Discovery state the controller polls through the lambda handed to awaitGatewayForReopen.
        bool discovering = c.discovering;
        QSignalSpy due(controller.get(), &ReportController::reopenDue);
        if (c.gatewayAfterMs >= 0) {
            // Parented to the controller, the timer fires while the event loop runs inside
            // due.wait.
            QTimer::singleShot(c.gatewayAfterMs, controller.get(), [&] {
                // When the list fills before the gateway is found, reopenDue is expected not to
                // come.
                if (c.userScans)
                    setRows({row("", "192.0.2.5")});
                session.setGateway(s("192.0.2.1"), Mac);
                discovering = false;
            });
        }
        if (c.discoveryEndsMs >= 0)
            QTimer::singleShot(c.discoveryEndsMs, controller.get(), [&] { discovering = false; });
        QElapsedTimer clock;
        clock.start();
        // The 600 ms bound: the never-answering case expects reopenDue no sooner than that.
        controller->awaitGatewayForReopen([&] { return discovering; }, 600ms);
        // Bounded: the wait ends within its bound and a few polls; one that is not due stays so.
        while (due.isEmpty() && clock.elapsed() < 1200)
            due.wait(10);
        EXPECT_EQ(due.size(), c.due ? 1 : 0) << c.what;
        if (c.due) {
            EXPECT_GE(clock.elapsed(), c.atLeastMs) << c.what;
            EXPECT_LT(clock.elapsed(), 1200) << c.what;
        }
        EXPECT_EQ(session.gatewayMac(), s(c.macAtEnd)) << c.what;
        // Leaves discovery stopped before the next case.
        discovering = false;
    }

    // The reopen after the wait opens the report the MAC names.
    WriteBytes(path("C8-0E-14-4C-A1-01-192.0.2.0.qrvn"),
               "qRVN;1\r\nBehind the router;01/01/2024;01/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\nx,192.0.2.9\r\n");
    network = s("192.0.2.0");
    session.setGateway(QString(), QString());
    list.clear();
    bool discovering = true;
    // Each reopenDue triggers a reopen, so the signal drives the load.
    QObject::connect(controller.get(), &ReportController::reopenDue, controller.get(),
                     [this] { controller->reopenNetworkReport(); });
    QTimer::singleShot(100, controller.get(), [&] {
        session.setGateway(s("192.0.2.1"), Mac);
        discovering = false;
    });
    // A 3 s bound, far beyond the 100 ms at which the gateway appears.
    controller->awaitGatewayForReopen([&] { return discovering; }, 3s);
    QSignalSpy shown(controller.get(), &ReportController::titleShown);
    // titleShown after the reopen shows the load has finished; up to 2 s is allowed.
    ASSERT_TRUE(shown.wait(2000));
    EXPECT_EQ(controller->current().title, s("Behind the router"));
    EXPECT_EQ(rows(), (QList<HostRow>{{s("x"), s("192.0.2.9")}}));
}

// Drops: every file is looked at; the preview shows the first report's header and names the files
// not taken; the answer views one report or copies the reports, which the Reports menu then lists.
TEST_F(ReportControllerTest, DroppedReportsAreViewedOrCopied)
{
    using DC = ReportQuestions::DropChoice;
    // Files outside storage, standing for those the user drops.
    QTemporaryDir desk;
    auto onDesk = [&](const char *name) { return desk.filePath(s(name)); };
    const QByteArray report =
        "qRVN;3.2.1.0\r\nDesk;10/01/2024;11/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\nd,192.0.2.77\r\n";
    WriteBytes(onDesk("desk.qrvn"), report);
    // Starts with QRVN, which is still taken as a report.
    WriteBytes(onDesk("second.qrvn"), "QRVN;old\r\nSecond;1;2;\r\n\r\nNotes\r\n");
    // Refused for its extension.
    WriteBytes(onDesk("notes.txt"), "not a report");
    // Refused because it is not laid out as a report.
    WriteBytes(onDesk("more.qrvn"), "anything");
    const QList<HostRow> mine = {row("", "198.51.100.1")};
    const QString notesRefused = s("notes.txt: its name does not end in \".qrvn\"");
    const QString moreRefused = s(
        "more.qrvn: it is not laid out as a report (version, title and dates, column captions, notes)");

    // first and second are the expected button labels, refused the reasons listed in the preview,
    // rowsAfter and storedAfter the list and storage contents after the answer.
    const struct
    {
        const char *what;
        QStringList paths;
        DC choice;
        const char *first;
        const char *second;
        QStringList refused;
        QList<HostRow> rowsAfter;
        QStringList storedAfter;
    } cases[] = {
        {"view one", {onDesk("desk.qrvn")}, DC::Second, "Copy to Storage", "View", {}, {{s("d"), s("192.0.2.77")}}, {}},
        {"copy one", {onDesk("desk.qrvn")}, DC::First, "Copy to Storage", "View", {}, mine, {s("desk.qrvn")}},
        {"cancel one", {onDesk("desk.qrvn")}, DC::Cancel, "Copy to Storage", "View", {}, mine, {}},
        {"copy all: the reports only",
         {onDesk("desk.qrvn"), onDesk("notes.txt"), onDesk("more.qrvn"), onDesk("second.qrvn")},
         DC::First,
         "Copy All",
         "Cancel",
         {notesRefused, moreRefused},
         mine,
         {s("desk.qrvn"), s("second.qrvn")}},
        {"one report among other files",
         {onDesk("notes.txt"), onDesk("desk.qrvn")},
         DC::First,
         "Copy to Storage",
         "View",
         {notesRefused},
         mine,
         {s("desk.qrvn")}},
        {"one report among other files, viewed",
         {onDesk("more.qrvn"), onDesk("desk.qrvn")},
         DC::Second,
         "Copy to Storage",
         "View",
         {moreRefused},
         {{s("d"), s("192.0.2.77")}},
         {}},
        {"several: the second button cancels",
         {onDesk("desk.qrvn"), onDesk("second.qrvn")},
         DC::Second,
         "Copy All",
         "Cancel",
         {},
         mine,
         {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        // Fresh storage and controller per case, so copies from one case do not show up in the
        // next.
        storageDir = storage.filePath(QString::number(++n)) + u'/';
        ASSERT_TRUE(QDir().mkpath(storageDir));
        makeController();
        setRows(mine);
        questions.previews.clear();
        questions.notes.clear();
        // First picks the preview's first button, Second its second.
        questions.dropChoice = c.choice;
        QSignalSpy menu(controller.get(), &ReportController::reportsMenuChanged);
        controller->FileDragnDropDrop(c.paths);
        ASSERT_EQ(questions.previews.size(), 1) << c.what;
        const ReportQuestions::DropPreview &p = questions.previews.at(0);
        EXPECT_EQ(p.firstButton, s(c.first)) << c.what;
        EXPECT_EQ(p.secondButton, s(c.second)) << c.what;
        // The header always comes from desk.qrvn, the first report among the dropped files, even
        // when other files come before it.
        EXPECT_EQ(p.instruction, s("Report Title: Desk")) << c.what;
        // Header version 2 because desk.qrvn starts with qRVN; the report version is its 3.2.1.0.
        EXPECT_EQ(p.details, s("Created on: 10/01/2024\r\nLast Updated: 11/01/2024\r\nReport Header Version: 2\r\n"
                               "Report Version: 3.2.1.0"))
            << c.what;
        EXPECT_EQ(p.refused, c.refused) << c.what;
        // With a report among the files, refusals go into the preview and no separate notice is
        // shown.
        EXPECT_TRUE(questions.notes.isEmpty()) << c.what;
        EXPECT_EQ(rows(), c.rowsAfter) << c.what;
        EXPECT_EQ(QDir(storageDir).entryList(QDir::Files), c.storedAfter) << c.what;
        // Each stored copy matches its source byte for byte.
        for (const QString &name : c.storedAfter)
            EXPECT_EQ(ReadBytes(storageDir + name), ReadBytes(desk.filePath(name))) << c.what;
        // Copied reports are in the Reports menu at once; a view sets the current report.
        QStringList listed;
        for (const QString &name : c.storedAfter)
            listed.append(name.chopped(5));
        EXPECT_EQ(controller->reportNames(), listed) << c.what;
        // One menu rebuild when something was copied, none otherwise.
        EXPECT_EQ(menu.size(), c.storedAfter.isEmpty() ? 0 : 1) << c.what;
        // Only choosing View sets the current report; with several files the second button is
        // Cancel and sets nothing.
        EXPECT_EQ(controller->current().title,
                  c.choice == DC::Second && c.second == std::string("View") ? s("Desk") : QString())
            << c.what;
    }

    // What is stored is what was checked, whatever the file holds by the time of the answer.
    storageDir = storage.filePath(s("checked")) + u'/';
    ASSERT_TRUE(QDir().mkpath(storageDir));
    makeController();
    questions.dropChoice = DC::First;
    // Rewrites the source file while the preview is open.
    questions.whileAskingDrop = [&] { WriteBytes(onDesk("desk.qrvn"), "replaced while the preview was open"); };
    controller->FileDragnDropDrop({onDesk("desk.qrvn")});
    questions.whileAskingDrop = nullptr;
    EXPECT_EQ(ReadBytes(storageDir + s("desk.qrvn")), report);
}

// A file that is not a report is named with the reason and never taken: nothing is asked when no
// report is among the files, and nothing changes.
TEST_F(ReportControllerTest, DroppedFilesThatAreNotReportsSayWhy)
{
    QTemporaryDir desk;
    // Uppercase extension: the name check tells case apart.
    WriteBytes(desk.filePath(s("X.QRVN")), "qRVN;1\r\nT;1;2;\r\n\r\nNotes\r\n");
    // Only two lines, with no captions or notes.
    WriteBytes(desk.filePath(s("short.qrvn")), "qRVN;1\r\nT;1;2;\r\n");
    // Title line with one separator only.
    WriteBytes(desk.filePath(s("line1.qrvn")), "qRVN;1\r\nT;1\r\n\r\nNotes\r\n");
    // First lines the reader does not accept; Qrvn differs from an accepted magic only in case.
    WriteBytes(desk.filePath(s("bad.qrvn")), "nonsense\r\nBad;1;2;\r\n\r\nNotes\r\n");
    WriteBytes(desk.filePath(s("Qrvn.qrvn")), "Qrvn;1\r\nCase;1;2;\r\n\r\nNotes\r\n");
    // A directory named like a report.
    ASSERT_TRUE(QDir(desk.path()).mkdir(s("folder.qrvn")));
    setRows({row("", "198.51.100.1")});

    const QString laidOut = s("it is not laid out as a report (version, title and dates, column captions, notes)");
    const QString firstLine = s("its first line is not that of a report this program reads");
    const struct
    {
        const char *file;
        QString why;
    } cases[] = {
        {"X.QRVN", s("its name does not end in \".qrvn\"")},
        {"folder.qrvn", s("it is not a file")},
        {"gone.qrvn", s("it does not exist (any more)")},
        {"short.qrvn", laidOut},
        {"line1.qrvn", laidOut},
        {"bad.qrvn", firstLine},
        {"Qrvn.qrvn", firstLine},
    };
    QStringList all;
    QStringList allWhy;
    // Each file dropped alone gives one Not a Report notice naming the file and its reason;
    // gone.qrvn is never written, so it does not exist. The texts are gathered for the combined
    // drop.
    for (const auto &c : cases) {
        questions.notes.clear();
        controller->FileDragnDropDrop({desk.filePath(s(c.file))});
        ASSERT_EQ(questions.notes.size(), 1) << c.file;
        EXPECT_EQ(questions.notes.at(0).first, s("Not a Report")) << c.file;
        EXPECT_EQ(questions.notes.at(0).second, s(c.file) + s(": ") + c.why) << c.file;
        all.append(desk.filePath(s(c.file)));
        allWhy.append(s(c.file) + s(": ") + c.why);
    }
    // Several at once: one notice naming each.
    questions.notes.clear();
    controller->FileDragnDropDrop(all);
    ASSERT_EQ(questions.notes.size(), 1);
    // The reasons are joined by newlines in drop order.
    EXPECT_EQ(questions.notes.at(0).second, allWhy.join(u'\n'));
    // Nothing dropped, nothing said.
    questions.notes.clear();
    controller->FileDragnDropDrop({});
    EXPECT_TRUE(questions.notes.isEmpty());

    // Across all these drops, no preview, no load error, and no change to the rows or to storage.
    EXPECT_TRUE(questions.previews.isEmpty());
    EXPECT_TRUE(questions.reportErrors.isEmpty());
    EXPECT_EQ(rows(), QList<HostRow>{row("", "198.51.100.1")});
    EXPECT_TRUE(QDir(storageDir).entryList(QDir::Files).isEmpty());
}

// "Copy All" of files named as the program's own (settings, MAC library, vendor list, the
// executable, a translation) replaces none of them: only the report is taken. Nor does a copy
// go through a link in storage that leads to one of them.
TEST_F(ReportControllerTest, DropsNeverReplaceTheProgramsOwnFiles)
{
    QTemporaryDir desk;
    // Names the program uses for its own files; none ends in ".qrvn".
    const QStringList own = {s("QRVNSettings.txt"), s("QRVNMACLibrary.txt"), s("qrvnoui.txt"), s("quorvane"),
                             s("de.lng")};
    WriteBytes(desk.filePath(s("real.qrvn")), "qRVN;1\r\nReal;1;2;\r\n\r\nNotes\r\n");
    QStringList dropped = {desk.filePath(s("real.qrvn"))};
    for (const QString &name : own) {
        // A storage copy of each own file with known content, so its survival can be checked.
        WriteBytes(storageDir + name, "the program's own " + name.toUtf8());
        // Desk files of the same names hold valid report text, so only the name keeps them out.
        WriteBytes(desk.filePath(name), "qRVN;1\r\nImpostor;1;2;\r\n\r\nNotes\r\n");
        dropped.append(desk.filePath(name));
    }
    // Even named as a report, a link in storage is not written through.
    ASSERT_TRUE(QFile::link(storageDir + s("QRVNSettings.txt"), storageDir + s("linked.qrvn")));
    WriteBytes(desk.filePath(s("linked.qrvn")), "qRVN;1\r\nThrough a link;1;2;\r\n\r\nNotes\r\n");
    dropped << desk.filePath(s("linked.qrvn"));

    questions.dropChoice = ReportQuestions::DropChoice::First;
    controller->FileDragnDropDrop(dropped);
    ASSERT_EQ(questions.previews.size(), 1);
    // The preview shows Real, the first dropped file that is a report.
    EXPECT_EQ(questions.previews.at(0).instruction, s("Report Title: Real"));
    QStringList refused;
    for (const QString &name : own)
        refused.append(name + s(": its name does not end in \".qrvn\""));
    EXPECT_EQ(questions.previews.at(0).refused, refused);
    for (const QString &name : own)
        EXPECT_EQ(ReadBytes(storageDir + name), "the program's own " + name.toUtf8()) << name.toStdString();
    // The link is still a link, and the settings file behind it is unchanged, so the copy went
    // neither over it nor through it.
    EXPECT_TRUE(QFileInfo(storageDir + s("linked.qrvn")).isSymLink());
    EXPECT_EQ(ReadBytes(storageDir + s("real.qrvn")), ReadBytes(desk.filePath(s("real.qrvn"))));
    ASSERT_EQ(questions.notes.size(), 1);
    // One notice names the linked file; the other report was copied.
    EXPECT_EQ(questions.notes.at(0),
              qMakePair(s("Not Copied"), s("linked.qrvn: the report storage holds something else under that name")));
    // linked is listed because storage holds an entry of that name.
    EXPECT_EQ(controller->reportNames(), (QStringList{s("linked"), s("real")}));
}

// A report dropped from the storage directory itself is not copied onto itself: it is kept
// and the user is told; the other files are still copied.
TEST_F(ReportControllerTest, ADropFromStorageKeepsTheStoredFile)
{
    QTemporaryDir desk;
    const QByteArray stored = "qRVN;1\r\nStored;1;2;\r\n\r\nNotes\r\n\r\n\r\n\r\nkeep,me\r\n";
    const QByteArray other = "qRVN;1\r\nOther;1;2;\r\n\r\nNotes\r\n";
    // The first dropped file already lies in storage.
    WriteBytes(path("r.qrvn"), stored);
    WriteBytes(desk.filePath(s("other.qrvn")), other);
    questions.dropChoice = ReportQuestions::DropChoice::First;
    controller->FileDragnDropDrop({path("r.qrvn"), desk.filePath(s("other.qrvn"))});
    // Source and destination are the same file, which keeps its bytes.
    EXPECT_EQ(ReadBytes(path("r.qrvn")), stored);
    // The file from the desk is still copied.
    EXPECT_EQ(ReadBytes(path("other.qrvn")), other);
    ASSERT_EQ(questions.notes.size(), 1);
    EXPECT_EQ(questions.notes.at(0).first, s("Already in Storage"));
    EXPECT_EQ(questions.notes.at(0).second, s("Kept as it is in the report storage: r.qrvn"));
}

// A copy that cannot be written says why and stores nothing.
TEST_F(ReportControllerTest, AFailedCopyStopsTheRest)
{
    QTemporaryDir desk;
    WriteBytes(desk.filePath(s("a.qrvn")), "qRVN;1\r\nA;1;2;\r\n\r\nNotes\r\n");
    WriteBytes(desk.filePath(s("c.qrvn")), "qRVN;1\r\nC;1;2;\r\n\r\nNotes\r\n");
    // A storage directory that does not exist, so the first copy cannot be written.
    storageDir = storage.filePath(s("no/such/folder")) + u'/';
    makeController();
    questions.dropChoice = ReportQuestions::DropChoice::First;
    try {
        controller->FileDragnDropDrop({desk.filePath(s("a.qrvn")), desk.filePath(s("c.qrvn"))});
        ADD_FAILURE() << "no error";
    } catch (const QrvnError &e) {
        // The error names the first file, and the copying ends there.
        EXPECT_TRUE(e.message().startsWith(s("Cannot write ") + storageDir + s("a.qrvn"))) << e.message().toStdString();
    }
    // No directory is created to make room for the copies.
    EXPECT_FALSE(QFileInfo::exists(storageDir));
}

TEST_F(ReportControllerTest, TitleIsCheckedBeforeItIsTaken)
{
    using TA = ReportQuestions::TitleAnswer;
    // A workgroup name for the UseWorkgroup answer; the rebuilt controller is given the engine.
    engines.workgroupName = [] { return s("WORKGROUP"); };
    makeController();
    // Cases run in order on one controller, so each sees the title left by the ones before;
    // cancelling while the title is still empty is itself refused, while cancelling later keeps
    // the title without a notice.
    const struct
    {
        const char *what;
        TA answer;
        const char *titleAfter;
        bool refused;
    } cases[] = {
        {"cancel before any title", {TA::Cancel, {}}, "", true},
        {"words, digits, spaces and dots", {TA::Ok, s("Floor 2. Lab 10")}, "Floor 2. Lab 10", false},
        {"semicolon", {TA::Ok, s("a;b")}, "Floor 2. Lab 10", true},
        {"slash", {TA::Ok, s("a/b")}, "Floor 2. Lab 10", true},
        {"equals", {TA::Ok, s("a=b")}, "Floor 2. Lab 10", true},
        {"empty", {TA::Ok, QString()}, "Floor 2. Lab 10", true},
        {"cancel keeps the title", {TA::Cancel, s("ignored")}, "Floor 2. Lab 10", false},
        {"workgroup", {TA::UseWorkgroup, s("ignored")}, "WORKGROUP", false},
        {"quotes and accents", {TA::Ok, s("\"Caf\u00e9\" & co")}, "\"Caf\u00e9\" & co", false},
    };
    QSignalSpy shown(controller.get(), &ReportController::titleShown);
    for (const auto &c : cases) {
        questions.notes.clear();
        shown.clear();
        // The question is offered the current title.
        const QString offered = controller->current().title;
        questions.titleAnswer = c.answer;
        controller->SetReportTitle();
        EXPECT_EQ(questions.titlesOffered.last(), offered) << c.what;
        EXPECT_EQ(controller->current().title, s(c.titleAfter)) << c.what;
        // A refused answer gives one Invalid User Input notice and no titleShown; an accepted one
        // emits titleShown with the new title.
        if (c.refused) {
            ASSERT_EQ(questions.notes.size(), 1) << c.what;
            EXPECT_EQ(questions.notes.at(0), qMakePair(s("Invalid User Input"), s("Error in title name"))) << c.what;
            EXPECT_EQ(shown.size(), 0) << c.what;
        } else {
            EXPECT_TRUE(questions.notes.isEmpty()) << c.what;
            ASSERT_EQ(shown.size(), 1) << c.what;
            EXPECT_EQ(shown.at(0).at(0).toString(), s(c.titleAfter)) << c.what;
        }
    }

    // No workgroup: the empty text is refused.
    engines.workgroupName = [] { return QString(); };
    makeController();
    questions.notes.clear();
    // UseWorkgroup with an empty workgroup name is refused like an empty typed title, and the
    // title stays empty.
    questions.titleAnswer = {TA::UseWorkgroup, {}};
    controller->SetReportTitle();
    EXPECT_EQ(questions.notes.size(), 1);
    EXPECT_EQ(controller->current().title, QString());
}

TEST_F(ReportControllerTest, DetailsShowTheCurrentReport)
{
    controller->ReportDetailsButtonClick();
    ASSERT_EQ(questions.detailsShown.size(), 1);
    const ReportQuestions::Details start = questions.detailsShown.at(0);
    EXPECT_EQ(start.instruction, s("Report Title: "));
    EXPECT_EQ(start.content, s("Created on: \r\nLast Updated: \r\nNetwork: 192.0.2.0\r\nHosts: 0\r\n"
                               "Scan Time: no scan of this list"));
    EXPECT_EQ(start.details, s("Report Header Version: 2\r\nSHA1 Signature: "));
    EXPECT_EQ(start.footer, s("Report Version: "));

    const QByteArray bytes = "qRVN;4.3.2.1\r\nLab;01/02/2024;03/04/2024;\r\n\r\nNotes\r\n";
    WriteBytes(path("lab.qrvn"), bytes);
    controller->LoadReport(stem("lab.qrvn"));
    // details() is read directly here instead of through the button.
    const ReportQuestions::Details loaded = controller->details();
    EXPECT_EQ(loaded.instruction, s("Report Title: Lab"));
    EXPECT_TRUE(loaded.content.startsWith(s("Created on: 01/02/2024\r\nLast Updated: 03/04/2024\r\n")));
    EXPECT_EQ(loaded.details, s("Report Header Version: 2\r\nSHA1 Signature: ") + ReportSignature(bytes));
    EXPECT_EQ(loaded.footer, s("Report Version: 4.3.2.1"));

    // After a refused file: its signature and -1, with the title and dates loaded before.
    const QByteArray refused = "Qrvn;9\r\nOther;1;2;\r\n\r\nNotes\r\n";
    WriteBytes(path("refused.qrvn"), refused);
    // Qrvn is refused, so only the signature and the header version change.
    controller->LoadReport(stem("refused.qrvn"));
    const ReportQuestions::Details after = controller->details();
    EXPECT_EQ(after.instruction, s("Report Title: Lab"));
    EXPECT_EQ(after.content, loaded.content);
    EXPECT_EQ(after.details, s("Report Header Version: -1\r\nSHA1 Signature: ") + ReportSignature(refused));
    EXPECT_EQ(after.footer, loaded.footer);
    // Two files that differ in one byte have different signatures.
    EXPECT_NE(ReportSignature(bytes), ReportSignature(QByteArray(bytes).replace("03/04", "03/05")));
}

// Beside the report's own fields: the networks of the hosts on show (the network box's while
// there are none), how many hosts, and when the list was scanned; a loaded report was not.
TEST_F(ReportControllerTest, DetailsShowTheNetworkHostsAndScanTime)
{
    setRows({row("Gateway", "192.0.2.1"), row("", "192.0.2.20"), row("", "198.51.100.7"), row("", "not an address")});
    // Shown in the British locale as 07/03/2024 14:05.
    session.setLastScanTime(QDateTime(QDate(2024, 3, 7), QTime(14, 5)));
    EXPECT_EQ(controller->details().content,
              s("Created on: \r\nLast Updated: \r\nNetwork: 192.0.2.0, 198.51.100.0\r\nHosts: 4\r\n"
                "Scan Time: 07/03/2024 14:05"));

    // A second group counts too.
    const int other = list.addGroup(s("Other"));
    list.appendCells(other, list.appendRow(other), row("", "203.0.113.9"));
    EXPECT_TRUE(
        controller->details().content.contains(s("\r\nNetwork: 192.0.2.0, 198.51.100.0, 203.0.113.0\r\nHosts: 5\r\n")));

    WriteBytes(path("lab.qrvn"), "qRVN;1\r\nLab;01/02/2024;03/04/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\n,198.51.100.3\r\n");
    // Loading replaces the list with the report's single row and clears the session's last scan
    // time.
    controller->LoadReport(stem("lab.qrvn"));
    EXPECT_EQ(controller->details().content,
              s("Created on: 01/02/2024\r\nLast Updated: 03/04/2024\r\nNetwork: 198.51.100.0\r\nHosts: 1\r\n"
                "Scan Time: no scan of this list"));
    EXPECT_FALSE(session.lastScanTime().isValid());
}

// Every file the reports write (report, CSV, JSON, a copy into storage) is created with the
// user's umask and, when replaced, keeps the mode it had.
TEST_F(ReportControllerTest, WrittenFilesFollowTheUmaskAndKeepTheirMode)
{
    // Restores the process umask when the test ends, whatever the cases set.
    struct UmaskGuard
    {
        mode_t saved = ::umask(077);
        ~UmaskGuard() { ::umask(saved); }
    } guard;
    // Permission bits of a file, or -1 when stat fails.
    const auto modeOf = [](const QString &file) {
        struct stat st
        {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    QTemporaryDir desk;
    WriteBytes(desk.filePath(s("dropped.qrvn")), "qRVN;1\r\nDropped;1;2;\r\n\r\nNotes\r\n");
    setRows({row("", "192.0.2.5")});
    questions.dropChoice = ReportQuestions::DropChoice::First;
    const struct
    {
        const char *file;
        std::function<void()> write;
    } writers[] = {
        {"r.qrvn", [&] { controller->SaveReport(path("r.qrvn")); }},
        {"r.csv", [&] { controller->SaveCsv(path("r.csv")); }},
        {"r.json", [&] { controller->SaveJson(path("r.json")); }},
        {"dropped.qrvn", [&] { controller->FileDragnDropDrop({desk.filePath(s("dropped.qrvn"))}); }},
    };
    // Each writer runs three times: under umask 077 a new file gets 0666 & ~077 = 0600, under 022
    // it gets 0644, and replacing a file set to 0640 under 077 keeps 0640.
    for (const auto &w : writers) {
        ::umask(077);
        w.write();
        EXPECT_EQ(modeOf(path(w.file)), 0600) << w.file << " under umask 077";
        // Removed so the next write creates the file anew.
        QFile::remove(path(w.file));
        ::umask(022);
        w.write();
        EXPECT_EQ(modeOf(path(w.file)), 0644) << w.file << " under umask 022";
        ASSERT_EQ(::chmod(QFile::encodeName(path(w.file)).constData(), 0640), 0);
        ::umask(077);
        // A Save answer is queued for writers that ask about the existing file.
        questions.fileExistsAnswers = {ReportQuestions::FileExists::Save};
        w.write();
        EXPECT_EQ(modeOf(path(w.file)), 0640) << w.file << " replaced";
        QFile::remove(path(w.file));
    }
}

// Save As asks for the dialog with its name box reset and offers the local adapter's MAC, or "mac
// not found" when the engine is missing or returns empty text; nothing is written.
TEST_F(ReportControllerTest, SaveAsOffersTheLocalAdapterMac)
{
    const struct
    {
        std::function<QString()> engine;
        const char *offered;
    } cases[] = {
        {[] { return s("00-1A-2B-3C-4D-5E"); }, "00-1A-2B-3C-4D-5E"},
        {[] { return QString(); }, "mac not found"},
        {nullptr, "mac not found"},
    };
    for (const auto &c : cases) {
        // Set before makeController so each controller is built with the case's engine.
        engines.localAdapterMac = c.engine;
        makeController();
        QSignalSpy dialog(controller.get(), &ReportController::saveDialogRequested);
        controller->Menu_SaveAsExecute();
        ASSERT_EQ(dialog.size(), 1) << c.offered;
        EXPECT_TRUE(dialog.at(0).at(0).toBool()) << c.offered;
        EXPECT_EQ(dialog.at(0).at(1).toString(), s(c.offered));
        EXPECT_TRUE(QDir(storageDir).entryList(QDir::Files).isEmpty());
    }
}

// The CSV holds only the visible columns with their captions first, quotes fields holding a comma,
// and prefixes a leading = with an apostrophe.
TEST_F(ReportControllerTest, CsvHoldsTheVisibleColumns)
{
    setRows({row("Gateway", "192.0.2.1", "gw, main", "21,FTP"), row("", "192.0.2.2", "=cmd")});
    // Indices into the column captions: 2 is Device IP, 3 is DNS, 8 is Ports.
    visible = {2, 3, 8};
    ASSERT_EQ(controller->SaveCsv(path("hosts.csv")), ReportController::SaveOutcome::Written);
    // The second row's DNS =cmd is written as '=cmd, and its empty ports field leaves a trailing
    // comma.
    EXPECT_EQ(ReadBytes(path("hosts.csv")),
              QByteArray("Device IP,DNS,Ports\r\n192.0.2.1,\"gw, main\",\"21,FTP\"\r\n192.0.2.2,'=cmd,\r\n"));
    EXPECT_EQ(status.text, s("Report Saved as CSV"));
    // An existing file is asked about, as a report is.
    questions.fileExistsAnswers = {ReportQuestions::FileExists::Cancel};
    visible = {2};
    // Cancel keeps the old three-column file even though the visible columns changed.
    EXPECT_EQ(controller->SaveCsv(path("hosts.csv")), ReportController::SaveOutcome::NotWritten);
    EXPECT_EQ(questions.fileExistsAsked, 1);
    EXPECT_TRUE(ReadBytes(path("hosts.csv")).startsWith("Device IP,DNS,Ports"));
}

} // namespace
