#include "reports/ReportController.h"

#include "common/Hash.h"
#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "common/Version.h"
#include "hostlist/HostList.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

struct FakeStatus : StatusSink
{
    QString text;
    void setStatusText(const QString &t) override { text = t; }
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void setTaskbarProgress(int, int) override {}
};

// Answers the questions as a test scripts them and keeps what was asked.
struct FakeQuestions : ReportQuestions
{
    std::deque<FileExists> fileExistsAnswers;
    int fileExistsAsked = 0;
    QStringList reportErrors;
    DropChoice dropChoice = DropChoice::Cancel;
    QList<DropPreview> previews;
    TitleAnswer titleAnswer;
    QStringList titlesOffered;
    QList<Details> detailsShown;
    QList<QPair<QString, QString>> notes;

    FileExists askFileExists() override
    {
        ++fileExistsAsked;
        if (fileExistsAnswers.empty())
            return FileExists::Cancel;
        const FileExists a = fileExistsAnswers.front();
        fileExistsAnswers.pop_front();
        return a;
    }
    void showReportError(const QString &content) override { reportErrors.append(content); }
    DropChoice askDrop(const DropPreview &preview) override
    {
        previews.append(preview);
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

const QString Mac = s("C8-0E-14-4C-A1-01");

HostRow row(const char *status, const char *address, const char *dns = "", const char *ports = "",
            const char *vendor = "")
{
    HostRow r(kHostRowCells);
    r[0] = s(status);
    r[1] = s(address);
    r[2] = s(dns);
    r[7] = s(ports);
    r[9] = s(vendor);
    return r;
}

class ReportControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(storage.isValid());
        storageDir = storage.path() + u'/';
        makeController();
    }

    void makeController()
    {
        controller = std::make_unique<ReportController>(
            engines,
            ReportController::Context{list, gate, status, session, questions, [this] { return network; },
                                      [this] { return visible; }, [this] { return storageDir; }});
        controller->setLocale(uk);
        controller->setClock([this] { return today; });
    }

    void setRows(const QList<HostRow> &rows)
    {
        list.clear();
        const int g = list.addGroup(s("Device IP"));
        for (const HostRow &r : rows)
            list.appendCells(g, list.appendRow(g), r);
    }

    QList<HostRow> rows() const { return list.groupCount() ? list.group(0).rows : QList<HostRow>(); }
    QString path(const char *name) const { return storageDir + s(name); }
    QString stem(const char *name) const { return path(name).chopped(5); }

    QTemporaryDir storage;
    QString storageDir; // the report storage directory, ending in '/'
    HostListModel list;
    LongOperationGate gate;
    FakeStatus status;
    Session session;
    FakeQuestions questions;
    ReportEngines engines;
    QString network = s("192.0.2.77");
    QList<int> visible = {1, 2, 3};
    QLocale uk{QLocale::English, QLocale::UnitedKingdom};
    QDate today{2024, 3, 7};
    std::unique_ptr<ReportController> controller;
};

// "Save" writes the report of the network under gateway MAC, "-", network, byte for byte.
TEST_F(ReportControllerTest, SaveWritesTheReportOfTheNetworkAndListsIt)
{
    setRows({row("Gateway", "192.0.2.1", "gw.example", "21,FTP", "Acme Inc."), row("This PC", "192.0.2.100")});
    questions.titleAnswer = {ReportQuestions::TitleAnswer::Ok, s("Office LAN")};
    controller->SetReportTitle();
    session.setGateway(s("192.0.2.1"), Mac);
    QSignalSpy menu(controller.get(), &ReportController::reportsMenuChanged);

    controller->Menu_SaveExecute();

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
    ASSERT_EQ(menu.size(), 1);
    EXPECT_EQ(menu.at(0).at(0).toStringList(), QStringList{s("C8-0E-14-4C-A1-01-192.0.2.0")});
    // Saving changes nothing of the current report.
    EXPECT_EQ(controller->current().createdOn, QString());
    EXPECT_EQ(controller->current().signature, QString());
    EXPECT_EQ(QDir(storageDir).entryList(QDir::Files), QStringList{s("C8-0E-14-4C-A1-01-192.0.2.0.qrvn")});
}

TEST_F(ReportControllerTest, SavingAgainAsksAndTheAnswerDecides)
{
    using FE = ReportQuestions::FileExists;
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
        QFile::remove(file);
        setRows({row("", "192.0.2.5")});
        ASSERT_EQ(controller->SaveReport(file), ReportController::SaveOutcome::Written);
        const QByteArray first = ReadBytes(file);
        status.text.clear();

        setRows({row("", "192.0.2.5"), row("", "192.0.2.6")});
        questions.fileExistsAnswers = {c.answer};
        questions.fileExistsAsked = 0;
        QSignalSpy dialog(controller.get(), &ReportController::saveDialogRequested);
        EXPECT_EQ(controller->SaveReport(file), c.outcome) << c.what;
        EXPECT_EQ(questions.fileExistsAsked, 1) << c.what;
        EXPECT_EQ(ReadBytes(file) != first, c.replaced) << c.what;
        EXPECT_EQ(status.text, c.replaced ? s("Report Saved") : QString()) << c.what;
        ASSERT_EQ(dialog.size(), c.dialogRequests) << c.what;
        if (c.dialogRequests) {
            EXPECT_FALSE(dialog.at(0).at(0).toBool()) << "the file name box keeps its text";
        }
    }
}

// A file that cannot be created stops the save with the reason; nothing reports success.
TEST_F(ReportControllerTest, AnUnwritableFileStopsTheSave)
{
    setRows({row("", "192.0.2.5")});
    QSignalSpy menu(controller.get(), &ReportController::reportsMenuChanged);
    const QString target = path("no/such/folder/r.qrvn");
    try {
        controller->SaveReport(target);
        ADD_FAILURE() << "no error";
    } catch (const QrvnError &e) {
        EXPECT_TRUE(e.message().startsWith(s("Cannot write ") + target)) << e.message().toStdString();
    }
    EXPECT_TRUE(status.text.isEmpty());
    EXPECT_EQ(menu.size(), 0);
}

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
    QTemporaryDir outside;
    setRows({row("", "192.0.2.5")});
    network = s("/../../") + QDir(outside.path()).dirName() + s("/x.5");
    controller->Menu_SaveExecute();
    ASSERT_EQ(questions.notes.size(), 1);
    EXPECT_EQ(questions.notes.at(0).first, s("Invalid User Input"));
    EXPECT_TRUE(QDir(outside.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(storageDir).entryList(QDir::Files).isEmpty());
}

// Rows with spaces, commas, quotes and empty fields come back exactly; so do the header fields.
TEST_F(ReportControllerTest, ASavedReportReopensIdentically)
{
    const QList<HostRow> original = {
        row("Gateway", "192.0.2.1", "a b", "21,FTP 22,SSH", "say \"hi\""),
        row("", "192.0.2.20", "", "", ""),
        HostRow{s("short"), s("192.0.2.30")},
    };
    setRows(original);
    questions.titleAnswer = {ReportQuestions::TitleAnswer::Ok, s("Round trip 1.0")};
    controller->SetReportTitle();
    ASSERT_EQ(controller->SaveReport(path("round.qrvn")), ReportController::SaveOutcome::Written);

    setRows({row("", "198.51.100.9")});
    controller->LoadReport(stem("round.qrvn"));
    EXPECT_EQ(rows(), original);
    EXPECT_EQ(list.groupCount(), 1);
    EXPECT_EQ(list.group(0).caption, s("Device IP"));
    EXPECT_EQ(list.sortColumn(), list.ColumnIndex(s("Device IP")));
    EXPECT_EQ(controller->current().title, s("Round trip 1.0"));
    EXPECT_EQ(controller->current().createdOn, s("07/03/2024"));
    EXPECT_EQ(controller->current().lastUpdated, s("07/03/2024"));
    EXPECT_EQ(controller->current().headerVersion, 2);
    EXPECT_EQ(controller->current().reportVersion, GetProgramVersion());
    EXPECT_EQ(controller->current().signature, HashFile(path("round.qrvn")));
    EXPECT_TRUE(session.reportLoaded());
    EXPECT_EQ(status.text, s("Report Loaded"));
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
        {"qRVN;1.2.3.4", 2, "1.2.3.4", nullptr},
        {"QRVN;1.2.3.4", 1, "7.7.7.7", nullptr},
        {"zolt", 0, "7.7.7.7", nullptr},
        {"Qrvn;1.2.3.4", -1, "7.7.7.7", "compat"},
        {"ZOLT", -1, "7.7.7.7", "compat"},
        {"garbage", -1, "7.7.7.7", "Invalid report file."},
    };
    WriteBytes(path("base.qrvn"), "qRVN;7.7.7.7\r\nBase;01/01/2024;02/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\n0,192.0.2.9\r\n");
    for (const auto &c : cases) {
        questions.reportErrors.clear();
        controller->LoadReport(stem("base.qrvn"));
        ASSERT_EQ(controller->current().reportVersion, s("7.7.7.7"));
        const QList<HostRow> before = rows();

        const QByteArray bytes = QByteArray(c.line0) + "\r\nHand;03/02/2024;04/02/2024;\r\nwhatever;\r\nNotes\r\n\r\n\r\n\r\n"
                                                       "x,192.0.2.1\r\ny 192.0.2.2 \"two words\"\r\n";
        WriteBytes(path("hand.qrvn"), bytes);
        controller->LoadReport(stem("hand.qrvn"));

        const CurrentReport &r = controller->current();
        EXPECT_EQ(r.headerVersion, c.version) << c.line0;
        EXPECT_EQ(r.reportVersion, s(c.reportVersion)) << c.line0;
        EXPECT_EQ(r.signature, ReportSignature(bytes)) << c.line0;
        if (c.error) {
            ASSERT_EQ(questions.reportErrors.size(), 1) << c.line0;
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
    ASSERT_TRUE(QDir(storageDir).mkdir(s("folder.qrvn")));
    WriteBytes(path("good.qrvn"), "qRVN;5.5.5.5\r\nGood;01/01/2024;02/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\nx,192.0.2.9\r\n");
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

TEST_F(ReportControllerTest, LoadWaitsForItsTurn)
{
    setRows({row("", "192.0.2.5")});
    WriteBytes(path("r.qrvn"), "qRVN;1\r\nT;01/01/2024;01/01/2024;\r\n\r\nNotes\r\n");
    ASSERT_TRUE(gate.tryBegin(s("A scan")));
    controller->LoadReport(stem("r.qrvn"));
    EXPECT_EQ(status.text, s("A scan is running: wait until it has finished"));
    EXPECT_EQ(rows(), QList<HostRow>{row("", "192.0.2.5")});
    EXPECT_EQ(controller->current().signature, QString());
    EXPECT_FALSE(session.reportLoaded());
    gate.end(s("A scan"));
}

// After a load every save keeps the loaded report's created-on date; one that does not convert
// in this computer's short date format stops the save and writes nothing.
TEST_F(ReportControllerTest, CreatedOnIsKeptAfterALoad)
{
    WriteBytes(path("old.qrvn"), "qRVN;1\r\nOld;01/02/2023;05/02/2023;\r\n\r\nNotes\r\n\r\n\r\n\r\nx,192.0.2.9\r\n");
    controller->LoadReport(stem("old.qrvn"));
    setRows({row("", "192.0.2.50")});
    ASSERT_EQ(controller->SaveReport(path("new.qrvn")), ReportController::SaveOutcome::Written);
    EXPECT_TRUE(ReadBytes(path("new.qrvn")).contains("\r\nOld;01/02/2023;07/03/2024;\r\n"));

    WriteBytes(path("foreign.qrvn"), "qRVN;1\r\nForeign;1.2.23;5.2.23;\r\n\r\nNotes\r\n");
    controller->LoadReport(stem("foreign.qrvn"));
    const QByteArray before = ReadBytes(path("new.qrvn"));
    questions.fileExistsAnswers = {ReportQuestions::FileExists::Save};
    status.text.clear();
    try {
        controller->SaveReport(path("new.qrvn"));
        ADD_FAILURE() << "no error";
    } catch (const QrvnError &e) {
        EXPECT_TRUE(e.message().startsWith(s("'1.2.23' is not a valid date"))) << e.message().toStdString();
    }
    EXPECT_EQ(ReadBytes(path("new.qrvn")), before);
    EXPECT_FALSE(QFile::exists(path("other.qrvn")));
    EXPECT_THROW(controller->SaveReport(path("other.qrvn")), QrvnError);
    EXPECT_FALSE(QFile::exists(path("other.qrvn")));
    EXPECT_TRUE(status.text.isEmpty());
}

TEST_F(ReportControllerTest, ReportsMenuListsStoredReportsAndOpensThem)
{
    QSignalSpy menu(controller.get(), &ReportController::reportsMenuChanged);
    controller->RefreshReportsMenu();
    EXPECT_TRUE(controller->reportNames().isEmpty());

    setRows({row("", "192.0.2.5")});
    session.setGateway(s("192.0.2.1"), Mac);
    controller->Menu_SaveExecute();
    EXPECT_EQ(controller->reportNames(), QStringList{s("C8-0E-14-4C-A1-01-192.0.2.0")});
    controller->SaveReport(path("second.qrvn"));
    questions.fileExistsAnswers = {ReportQuestions::FileExists::Save};
    controller->Menu_SaveExecute();
    // Each stored report is listed once; a report saved elsewhere is not.
    QTemporaryDir elsewhere;
    controller->SaveReport(elsewhere.filePath(s("away.qrvn")));
    EXPECT_EQ(controller->reportNames(), (QStringList{s("C8-0E-14-4C-A1-01-192.0.2.0"), s("second")}));
    EXPECT_EQ(menu.last().at(0).toStringList(), controller->reportNames());

    setRows({});
    controller->ReportsMenuItemClick(s("second"));
    EXPECT_EQ(rows(), QList<HostRow>{row("", "192.0.2.5")});
    // A stored report removed after the menu was built cannot be opened.
    QFile::remove(path("second.qrvn"));
    EXPECT_THROW(controller->ReportsMenuItemClick(s("second")), QrvnError);
}

TEST_F(ReportControllerTest, FirstActivationReopensTheReportOfTheNetwork)
{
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
    };
    int n = 0;
    for (const auto &c : cases) {
        storageDir = storage.filePath(QString::number(++n)) + u'/';
        ASSERT_TRUE(QDir().mkpath(storageDir));
        makeController();
        setRows({row("", "198.51.100.1")});
        if (c.file)
            WriteBytes(path(c.file), report);
        session.setGateway(QString(), s(c.gatewayMac));
        network = s(c.networkBox);
        controller->reopenNetworkReport();
        const QList<HostRow> stored = {{s("x"), s("192.0.2.9")}};
        EXPECT_EQ(rows() == stored, c.loads) << c.what;
        EXPECT_EQ(controller->current().title, c.loads ? s("Stored") : QString()) << c.what;
    }
}

// Drops: the preview shows the first file's header; the answer views one file or copies all.
TEST_F(ReportControllerTest, DroppedReportsAreViewedOrCopied)
{
    using DC = ReportQuestions::DropChoice;
    QTemporaryDir desk;
    auto onDesk = [&](const char *name) { return desk.filePath(s(name)); };
    const QByteArray report = "qRVN;3.2.1.0\r\nDesk;10/01/2024;11/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\nd,192.0.2.77\r\n";
    WriteBytes(onDesk("desk.qrvn"), report);
    WriteBytes(onDesk("notes.txt"), "not a report");
    WriteBytes(onDesk("more.qrvn"), "anything");
    WriteBytes(onDesk("X.QRVN"), report);
    WriteBytes(onDesk("old.qrvn"), "QRVN;ignored\r\nOld;1;2;\r\n\r\nNotes\r\n");
    WriteBytes(onDesk("bad.qrvn"), "nonsense\r\nBad;1;2;\r\n\r\nNotes\r\n");
    const QList<HostRow> mine = {row("", "198.51.100.1")};

    const struct
    {
        const char *what;
        QStringList paths;
        DC choice;
        const char *first;
        const char *second;
        QList<HostRow> rowsAfter;
        QStringList storedAfter;
    } cases[] = {
        {"view one", {onDesk("desk.qrvn")}, DC::Second, "Copy to Storage", "View", {{s("d"), s("192.0.2.77")}}, {}},
        {"copy one", {onDesk("desk.qrvn")}, DC::First, "Copy to Storage", "View", mine, {s("desk.qrvn")}},
        {"cancel one", {onDesk("desk.qrvn")}, DC::Cancel, "Copy to Storage", "View", mine, {}},
        {"copy all, whatever they are", {onDesk("desk.qrvn"), onDesk("notes.txt"), onDesk("more.qrvn")}, DC::First,
         "Copy All", "Cancel", mine, {s("desk.qrvn"), s("more.qrvn"), s("notes.txt")}},
        {"several: the second button cancels", {onDesk("desk.qrvn"), onDesk("notes.txt")}, DC::Second, "Copy All",
         "Cancel", mine, {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        storageDir = storage.filePath(QString::number(++n)) + u'/';
        ASSERT_TRUE(QDir().mkpath(storageDir));
        makeController();
        setRows(mine);
        questions.previews.clear();
        questions.dropChoice = c.choice;
        controller->FileDragnDropDrop(c.paths);
        ASSERT_EQ(questions.previews.size(), 1) << c.what;
        const ReportQuestions::DropPreview &p = questions.previews.at(0);
        EXPECT_EQ(p.firstButton, s(c.first)) << c.what;
        EXPECT_EQ(p.secondButton, s(c.second)) << c.what;
        EXPECT_EQ(p.instruction, s("Report Title: Desk")) << c.what;
        EXPECT_EQ(p.details, s("Created on: 10/01/2024\r\nLast Updated: 11/01/2024\r\nReport Header Version: 2\r\n"
                               "Report Version: 3.2.1.0"))
            << c.what;
        EXPECT_EQ(rows(), c.rowsAfter) << c.what;
        EXPECT_EQ(QDir(storageDir).entryList(QDir::Files), c.storedAfter) << c.what;
        for (const QString &name : c.storedAfter)
            EXPECT_EQ(ReadBytes(storageDir + name), ReadBytes(desk.filePath(name))) << c.what;
        // A copy does not rebuild the Reports menu; a view sets the current report.
        EXPECT_TRUE(controller->reportNames().isEmpty()) << c.what;
        EXPECT_EQ(controller->current().title, c.choice == DC::Second && c.paths.size() == 1 ? s("Desk") : QString());
    }

    // Previews of older and refused files: their own header version, no report version.
    questions.previews.clear();
    questions.dropChoice = DC::Cancel;
    controller->FileDragnDropDrop({onDesk("old.qrvn")});
    controller->FileDragnDropDrop({onDesk("bad.qrvn")});
    ASSERT_EQ(questions.previews.size(), 2);
    EXPECT_EQ(questions.previews.at(0).details,
              s("Created on: 1\r\nLast Updated: 2\r\nReport Header Version: 1\r\nReport Version: "));
    EXPECT_TRUE(questions.previews.at(1).details.contains(s("Report Header Version: -1\r\n")));
    // "View" of a refused file shows the rejection and keeps the list.
    setRows(mine);
    questions.dropChoice = DC::Second;
    controller->FileDragnDropDrop({onDesk("bad.qrvn")});
    EXPECT_EQ(questions.reportErrors, QStringList{s("Invalid report file.")});
    EXPECT_EQ(rows(), mine);
    EXPECT_EQ(controller->current().headerVersion, -1);
}

TEST_F(ReportControllerTest, DropsThatAreNotReportsAskNothing)
{
    QTemporaryDir desk;
    WriteBytes(desk.filePath(s("X.QRVN")), "qRVN;1\r\nT;1;2;\r\n\r\nNotes\r\n");
    WriteBytes(desk.filePath(s("short.qrvn")), "qRVN;1\r\nT;1;2;\r\n");
    WriteBytes(desk.filePath(s("line1.qrvn")), "qRVN;1\r\nT;1\r\n\r\nNotes\r\n");
    ASSERT_TRUE(QDir(desk.path()).mkdir(s("folder.qrvn")));
    setRows({row("", "198.51.100.1")});

    // Ignored without a word: upper-case extension, a folder, a missing file, nothing.
    for (const QStringList &paths : {QStringList{desk.filePath(s("X.QRVN"))}, QStringList{desk.filePath(s("folder.qrvn"))},
                                     QStringList{desk.filePath(s("gone.qrvn"))}, QStringList{}}) {
        controller->FileDragnDropDrop(paths);
    }
    // Not shaped as a report: the error, and no question.
    for (const char *name : {"short.qrvn", "line1.qrvn"})
        EXPECT_THROW(controller->FileDragnDropDrop({desk.filePath(s(name))}), QrvnError) << name;
    EXPECT_TRUE(questions.previews.isEmpty());
    EXPECT_TRUE(questions.notes.isEmpty());
    EXPECT_EQ(rows(), QList<HostRow>{row("", "198.51.100.1")});
    EXPECT_TRUE(QDir(storageDir).entryList(QDir::Files).isEmpty());
}

// A report dropped from the storage directory itself is not copied onto itself: it is kept
// and the user is told; the other files are still copied.
TEST_F(ReportControllerTest, ADropFromStorageKeepsTheStoredFile)
{
    QTemporaryDir desk;
    const QByteArray stored = "qRVN;1\r\nStored;1;2;\r\n\r\nNotes\r\n\r\n\r\n\r\nkeep,me\r\n";
    WriteBytes(path("r.qrvn"), stored);
    WriteBytes(desk.filePath(s("other.qrvn")), "other");
    questions.dropChoice = ReportQuestions::DropChoice::First;
    controller->FileDragnDropDrop({path("r.qrvn"), desk.filePath(s("other.qrvn"))});
    EXPECT_EQ(ReadBytes(path("r.qrvn")), stored);
    EXPECT_EQ(ReadBytes(path("other.qrvn")), QByteArray("other"));
    ASSERT_EQ(questions.notes.size(), 1);
    EXPECT_EQ(questions.notes.at(0).first, s("Already in Storage"));
    EXPECT_EQ(questions.notes.at(0).second, s("Kept as it is in the report storage: r.qrvn"));
}

// A copy that fails stops there: the files before it stay copied, the ones after are not.
TEST_F(ReportControllerTest, AFailedCopyStopsTheRest)
{
    QTemporaryDir desk;
    WriteBytes(desk.filePath(s("a.qrvn")), "qRVN;1\r\nA;1;2;\r\n\r\nNotes\r\n");
    WriteBytes(desk.filePath(s("c.qrvn")), "c");
    questions.dropChoice = ReportQuestions::DropChoice::First;
    EXPECT_THROW(controller->FileDragnDropDrop({desk.filePath(s("a.qrvn")), desk.filePath(s("missing.qrvn")),
                                                desk.filePath(s("c.qrvn"))}),
                 QrvnError);
    EXPECT_EQ(QDir(storageDir).entryList(QDir::Files), QStringList{s("a.qrvn")});
}

TEST_F(ReportControllerTest, TitleIsCheckedBeforeItIsTaken)
{
    using TA = ReportQuestions::TitleAnswer;
    engines.workgroupName = [] { return s("WORKGROUP"); };
    makeController();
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
        const QString offered = controller->current().title;
        questions.titleAnswer = c.answer;
        controller->SetReportTitle();
        EXPECT_EQ(questions.titlesOffered.last(), offered) << c.what;
        EXPECT_EQ(controller->current().title, s(c.titleAfter)) << c.what;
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
    EXPECT_EQ(start.content, s("Created on: \r\nLast Updated: "));
    EXPECT_EQ(start.details, s("Report Header Version: 2\r\nSHA1 Signature: "));
    EXPECT_EQ(start.footer, s("Report Version: "));

    const QByteArray bytes = "qRVN;4.3.2.1\r\nLab;01/02/2024;03/04/2024;\r\n\r\nNotes\r\n";
    WriteBytes(path("lab.qrvn"), bytes);
    controller->LoadReport(stem("lab.qrvn"));
    const ReportQuestions::Details loaded = controller->details();
    EXPECT_EQ(loaded.instruction, s("Report Title: Lab"));
    EXPECT_EQ(loaded.content, s("Created on: 01/02/2024\r\nLast Updated: 03/04/2024"));
    EXPECT_EQ(loaded.details, s("Report Header Version: 2\r\nSHA1 Signature: ") + ReportSignature(bytes));
    EXPECT_EQ(loaded.footer, s("Report Version: 4.3.2.1"));

    // After a refused file: its signature and -1, with the title and dates loaded before.
    const QByteArray refused = "Qrvn;9\r\nOther;1;2;\r\n\r\nNotes\r\n";
    WriteBytes(path("refused.qrvn"), refused);
    controller->LoadReport(stem("refused.qrvn"));
    const ReportQuestions::Details after = controller->details();
    EXPECT_EQ(after.instruction, s("Report Title: Lab"));
    EXPECT_EQ(after.content, loaded.content);
    EXPECT_EQ(after.details, s("Report Header Version: -1\r\nSHA1 Signature: ") + ReportSignature(refused));
    EXPECT_EQ(after.footer, loaded.footer);
    // Two files that differ in one byte have different signatures.
    EXPECT_NE(ReportSignature(bytes), ReportSignature(QByteArray(bytes).replace("03/04", "03/05")));
}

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

TEST_F(ReportControllerTest, CsvHoldsTheVisibleColumns)
{
    setRows({row("Gateway", "192.0.2.1", "gw, main", "21,FTP"), row("", "192.0.2.2", "=cmd")});
    visible = {2, 3, 8};
    ASSERT_EQ(controller->SaveCsv(path("hosts.csv")), ReportController::SaveOutcome::Written);
    EXPECT_EQ(ReadBytes(path("hosts.csv")),
              QByteArray("Device IP,DNS,Ports\r\n192.0.2.1,\"gw, main\",\"21,FTP\"\r\n192.0.2.2,'=cmd,\r\n"));
    EXPECT_EQ(status.text, s("Report Saved as CSV"));
    // An existing file is asked about, as a report is.
    questions.fileExistsAnswers = {ReportQuestions::FileExists::Cancel};
    visible = {2};
    EXPECT_EQ(controller->SaveCsv(path("hosts.csv")), ReportController::SaveOutcome::NotWritten);
    EXPECT_EQ(questions.fileExistsAsked, 1);
    EXPECT_TRUE(ReadBytes(path("hosts.csv")).startsWith("Device IP,DNS,Ports"));
}

} // namespace
