// Reports as a user meets them in the main window: scan a fake LAN, save, find the report in the
// Reports menu, open it again, title it, look at its details, drop files on the window, and
// save under another name with the save dialog. No packet leaves the process.
#include "app/ui/QRVNUnit.h"
#include "common/Hash.h"
#include "common/ProgramDirectory.h"
#include "common/Session.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/Ribbon.h"
#include "common/ui/TaskDialog.h"
#include "devices/ui/MainIPListMenu.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/ui/HostListView.h"
#include "reports/ReportController.h"
#include "reports/ui/QRVNFileUnit.h"

#include "Controls.h"
#include "FakeLan.h"
#include "QtPrinters.h"
#include "SharingDialogTest.h"
#include "TestFiles.h"
#include "TestText.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace common;
using namespace scan;

namespace {

const QString RouterMac = s("C8-0E-14-4C-A1-01");
// Adapter MAC that the Save As dialog offers as its default file name once it is shown.
const QString AdapterMac = s("00-1A-2B-3C-4D-5E");

// A LAN where the listed hosts answer at once; the reports' system services are fixed.
Engines fakeEngines(const std::shared_ptr<QStringList> &alive)
{
    Engines e;
    e.scan.localAddress = [] { return s("192.0.2.100"); };
    e.scan.probe = FakeEchoProbe(alive);
    // The adapter MAC feeds the Save As default name; the workgroup name is what the title
    // dialog's custom button (answer 100) puts on the page.
    e.reports.localAdapterMac = [] { return AdapterMac; };
    e.reports.workgroupName = [] { return s("WORKGROUP"); };
    return e;
}

// Collects every error box message in `messages` so that nothing is shown modally; most tests end
// by expecting the list to be empty and print what was caught if not.
struct ErrorBoxCatcher
{
    ErrorBoxCatcher()
    {
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { messages.append(message); });
    }
    // Removes the presenter, so no later error box calls into a destroyed catcher.
    ~ErrorBoxCatcher() { SetErrorBoxPresenter(nullptr); }
    QStringList messages;
};

// Answers the task dialogs by objectName; a dialog without an answer is a test failure.
struct Answers
{
    // Every task dialog is recorded in `asked` first, then passed to `inspect`, then answered. A
    // dialog with no answer adds a gtest failure but still returns Cancel, so the code under test
    // takes its cancel path and the test goes on.
    Answers()
    {
        TaskDialog::setResponder([this](TaskDialog &box) {
            asked.append(box.objectName());
            if (inspect)
                inspect(box);
            if (!answers.contains(box.objectName())) {
                ADD_FAILURE() << "unexpected question " << box.objectName().toStdString();
                return int(TaskDialog::CancelResult);
            }
            return answers.value(box.objectName())(box);
        });
    }
    // The responder captures `this`, so an Answers object must outlive every dialog it answers;
    // tests keep it as a local for the rest of the test body.
    ~Answers() { TaskDialog::setResponder(nullptr); }
    // QHash::insert replaces an earlier answer for the same dialog, so a test can change its reply
    // part way through.
    void set(const char *dialog, std::function<int(TaskDialog &)> answer)
    {
        answers.insert(s(dialog), std::move(answer));
    }
    // Shorthand for a fixed result, such as a TaskDialog result or a custom button id like 100 or
    // 101.
    void set(const char *dialog, int answer)
    {
        answers.insert(s(dialog), [answer](TaskDialog &) { return answer; });
    }

    QHash<QString, std::function<int(TaskDialog &)>> answers;
    std::function<void(TaskDialog &)> inspect;
    QStringList asked;
};

// Returns the toasts shown since `count`, which was read from NotifyToast::shownCount() before the
// action. `added` is the growth of that running total, and the last `added` entries of the history
// are taken. Example: count 5, shownCount now 6, history of 10 entries gives i from 9, so one
// note. qMax keeps the start at 0 when more toasts were counted than the history holds.
QList<QPair<QString, QString>> notesSince(qint64 count)
{
    QList<QPair<QString, QString>> notes;
    const QList<NotifyToast::Entry> &history = NotifyToast::history();
    const qint64 added = NotifyToast::shownCount() - count;
    for (qsizetype i = qMax<qsizetype>(0, history.size() - added); i < history.size(); ++i)
        notes.append({history.at(i).title, history.at(i).text});
    return notes;
}

class ReportsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both temporary folders must exist. The override makes `storage` the program directory,
        // so reports are saved there and the Reports menu lists them from there; `desk` is a
        // separate folder outside it.
        ASSERT_TRUE(storage.isValid() && desk.isValid());
        // Held until TearDown, so the override stays in force for the window's whole life.
        m_directory = std::make_unique<ProgramDirectoryOverride>(storage.path());
        *alive = {s("192.0.2.1"), s("192.0.2.10"), s("192.0.2.100")};
    }

    void TearDown() override
    {
        // The window goes first, while the program directory still points at `storage`, which
        // reverses the set-up order.
        w.reset();
        m_directory.reset();
    }

    void open()
    {
        // Each call builds fresh engines around the same `alive` pointer, so later changes to it
        // still reach this window's probe.
        w = std::make_unique<TNetworkScannerForm>(fakeEngines(alive));
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }

    void scan()
    {
        // The spy is attached before the click, so a scan that finishes during the click is still
        // counted; the wait fails after 10 s.
        QSignalSpy finished(&w->scanController(), &ScanController::scanFinished);
        QTest::mouseClick(Ctl<RibbonButton>(*w, "NetworkScannerButton"), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(10000));
    }

    QStringList addresses() const
    {
        QStringList values;
        const HostListModel &list = w->hostList();
        // Reads only the first group's "Device IP" cells; with no groups the loop does not run and
        // the list is empty.
        for (int i = 0; list.groupCount() > 0 && i < list.groupRowCount(0); ++i)
            values.append(list.cell(0, i, s("Device IP")));
        return values;
    }

    QStringList reportsMenu() const
    {
        QStringList captions;
        // The stored reports; "Compare with…" follows them after a separator.
        for (QAction *item : Ctl<QMenu>(*w, "ReportsPopUp")->actions()) {
            if (!item->isSeparator() && item->objectName() != s("CompareReportsAction"))
                captions.append(item->text());
        }
        return captions;
    }

    // The tab caption of the main page: the report's title once one is set, otherwise "QRVN".
    QString pageCaption() const
    {
        QTabWidget *pager = Ctl<Ribbon>(*w, "ToolBarPager")->pager();
        return pager->tabText(pager->indexOf(Ctl<QWidget>(*w, "MainPage")));
    }

    // Drops `paths` on `target` as the desktop does, and lets the window act on it.
    void drop(const QStringList &paths, QWidget *target = nullptr)
    {
        // With no target given, the drop goes to the main window itself.
        target = target ? target : w.get();
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls.append(QUrl::fromLocalFile(p));
        data.setUrls(urls);
        // The enter event must be accepted before the drop is sent, as a desktop drag would
        // require. processEvents lets anything the window queued on the drop run before the caller
        // checks the result.
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        // QDropEvent takes a QPointF where QDragEnterEvent takes a QPoint; both use the target's
        // centre.
        QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        ASSERT_TRUE(dropped.isAccepted());
        QCoreApplication::processEvents();
    }

    QTemporaryDir storage;
    QTemporaryDir desk;
    // Shared with every engine set that fakeEngines builds; SetUp fills it with the three default
    // hosts.
    std::shared_ptr<QStringList> alive = std::make_shared<QStringList>();
    ErrorBoxCatcher errors;
    std::unique_ptr<TNetworkScannerForm> w;

private:
    std::unique_ptr<ProgramDirectoryOverride> m_directory;
};

// Saves a three-host scan, replaces it with another scan, then restores it from the Reports menu,
// and finally checks that saving over the same name asks first.
TEST_F(ReportsWindow, SaveTheScanFindItInTheReportsMenuAndOpenItAgain)
{
    open();
    EXPECT_TRUE(reportsMenu().isEmpty());
    scan();
    // The gateway MAC is set after the scan; it is part of the saved file's name.
    w->session().setGateway(s("192.0.2.1"), RouterMac);
    const QStringList scanned = addresses();
    ASSERT_EQ(scanned, (QStringList{s("192.0.2.1"), s("192.0.2.10"), s("192.0.2.100")}));

    Ctl<QAction>(*w, "Menu_Save")->trigger();
    EXPECT_EQ(w->statusText(), s("Report Saved"));
    const QString saved = storage.filePath(s("C8-0E-14-4C-A1-01-192.0.2.0.qrvn"));
    const QByteArray bytes = ReadBytes(saved);
    EXPECT_TRUE(bytes.startsWith("qRVN;")) << bytes.toStdString();
    // One host row in the file: the quoted status "This PC", the address, an empty DNS, time 1,
    // TTL 128, then eight empty fields, ending in CR LF.
    EXPECT_TRUE(bytes.contains("\r\n\"This PC\",192.0.2.100,,1,128,,,,,,,,\r\n")) << bytes.toStdString();
    EXPECT_EQ(reportsMenu(), QStringList{s("C8-0E-14-4C-A1-01-192.0.2.0")});

    // Another scan finds another LAN; the stored report brings the first one back.
    *alive = {s("192.0.2.50")};
    scan();
    ASSERT_EQ(addresses(), QStringList{s("192.0.2.50")});
    // With one stored report, the first action of the menu is that report.
    Ctl<QMenu>(*w, "ReportsPopUp")->actions().at(0)->trigger();
    EXPECT_EQ(addresses(), scanned);
    EXPECT_EQ(w->statusText(), s("Report Loaded"));
    EXPECT_TRUE(w->session().reportLoaded());
    // The loaded report's signature is the hash of the file that was read, so it matches HashFile
    // on the saved path.
    EXPECT_EQ(w->reportController().current().signature, HashFile(saved));
    // A report without a title keeps the page's caption.
    EXPECT_EQ(pageCaption(), s("QRVN"));

    // Saving again asks first; "Cancel" leaves the file as it is.
    Answers answers;
    // Custom buttons 100 "Save As..." and 101 "Save" sit beside Cancel; the inspector checks them
    // only on the overwrite question.
    answers.set("FileExistsDialog", TaskDialog::CancelResult);
    answers.inspect = [](TaskDialog &box) {
        if (box.objectName() != s("FileExistsDialog"))
            return;
        EXPECT_EQ(box.title(), s("File already exists"));
        EXPECT_EQ(box.instruction(), s("Select what you would like to do"));
        EXPECT_EQ(box.content(), s("A Report with the same file name already exists."));
        EXPECT_EQ(box.icon(), TaskDialog::Question);
        EXPECT_EQ(box.button(100)->text(), s("Save As..."));
        EXPECT_EQ(box.button(101)->text(), s("Save"));
        EXPECT_TRUE(box.button(TaskDialog::CancelResult));
    };
    *alive = {s("192.0.2.60")};
    scan();
    Ctl<QAction>(*w, "Menu_Save")->trigger();
    EXPECT_EQ(answers.asked, QStringList{s("FileExistsDialog")});
    EXPECT_EQ(ReadBytes(saved), bytes);
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
}

TEST_F(ReportsWindow, TitleGoesOnThePageAndIntoTheReport)
{
    open();
    scan();
    Answers answers;
    // The answer types a title containing "&" and confirms with OK.
    answers.set("ReportTitleDlg", [](TaskDialog &box) {
        box.setInputText(s("Office & Lab 2.0"));
        return int(TaskDialog::OkResult);
    });
    answers.inspect = [](TaskDialog &box) {
        EXPECT_EQ(box.title(), s("Set Report Title"));
        EXPECT_EQ(box.instruction(), s("Report Title"));
        EXPECT_EQ(box.content(), s("Type the title of this report"));
        EXPECT_EQ(box.icon(), TaskDialog::Question);
        EXPECT_TRUE(box.isInputEnabled());
        EXPECT_EQ(box.customButtons(), QStringList{s("Use Workgroup/Domain name")});
        EXPECT_TRUE(box.button(TaskDialog::OkResult) && box.button(TaskDialog::CancelResult));
        EXPECT_EQ(accessibleNameOf(box.findChild<QLineEdit *>(s("TaskDialogInput"))), s("Report Title"));
    };
    QTest::mouseClick(Ctl<RibbonButton>(*w, "SetReportTitleButton"), Qt::LeftButton);
    EXPECT_EQ(w->reportController().current().title, s("Office & Lab 2.0"));
    // The tab text doubles "&" so that Qt shows a literal ampersand instead of reading it as a
    // mnemonic; the stored title keeps the single one.
    EXPECT_EQ(pageCaption(), s("Office && Lab 2.0"));
    // A screen reader reads the caption as shown.
    QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(
        Ctl<Ribbon>(*w, "ToolBarPager")->pager()->tabBar());
    ASSERT_TRUE(tabs && tabs->childCount() >= 1);
    EXPECT_EQ(tabs->child(0)->text(QAccessible::Name), s("Office & Lab 2.0"));

    // A refused title leaves everything as it was and says why.
    const qint64 before = NotifyToast::shownCount();
    // Replaces the earlier answer. The inspector still runs and checks the dialog's texts; this
    // answer also checks that the input starts from the current title.
    answers.set("ReportTitleDlg", [](TaskDialog &box) {
        EXPECT_EQ(box.inputText(), s("Office & Lab 2.0")); // the box offers the title it would change
        // A ";" in the title is refused; in the saved file ";" follows the title on its line, as
        // the "WORKGROUP;" check below shows.
        box.setInputText(s("a;b"));
        return int(TaskDialog::OkResult);
    });
    w->SetReportTitle();
    // Exactly one toast gives the reason, and the caption keeps its earlier value.
    EXPECT_EQ(notesSince(before),
              (QList<QPair<QString, QString>>{{s("Invalid User Input"), s("Error in title name")}}));
    EXPECT_EQ(pageCaption(), s("Office && Lab 2.0"));

    // The workgroup, and the title in the saved file's line 1.
    answers.set("ReportTitleDlg", 100);
    w->SetReportTitle();
    EXPECT_EQ(pageCaption(), s("WORKGROUP"));
    w->session().setGateway(s("192.0.2.1"), RouterMac);
    Ctl<QAction>(*w, "Menu_Save")->trigger();
    // Lines are split on CR LF, so index 1 is the second line, which begins with the title.
    const QStringList lines =
        QString::fromUtf8(ReadBytes(storage.filePath(s("C8-0E-14-4C-A1-01-192.0.2.0.qrvn")))).split(s("\r\n"));
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).startsWith(s("WORKGROUP;"))) << lines.at(1).toStdString();
}

// The host menu's "Report Title" button asks for the title as the ribbon button does.
TEST_F(ReportsWindow, HostMenuReportTitleButtonSetsTheTitle)
{
    open();
    scan();
    HostListModel &hosts = w->hostList();
    auto *list = Ctl<HostListView>(*w, "IPList");
    // Index of the DNS cell of the first host, a child of group row 0; the view maps it to its own
    // index to find where to click.
    const QModelIndex cell = hosts.index(0, hosts.ColumnIndex(Column::Dns), hosts.index(0, 0));
    const QPoint at = list->visualRect(list->fromHostIndex(cell)).center();
    const QPoint global = list->viewport()->mapToGlobal(at);
    // Moves the cursor to the same point the event reports, so the menu opens where a real
    // right-click would open it.
    QCursor::setPos(global);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, global);
    QApplication::sendEvent(list->viewport(), &event);
    auto *menu = Ctl<MainIPListMenu>(*w, "MainIPListMenu");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));

    Answers answers;
    answers.set("ReportTitleDlg", [](TaskDialog &box) {
        box.setInputText(s("From the host menu"));
        return int(TaskDialog::OkResult);
    });
    QToolButton *button = nullptr;
    // The button is found by its text; if none matches, `button` stays null and the assertion
    // stops the test.
    for (QToolButton *b : menu->barButtons())
        if (b->text() == s("Report Title"))
            button = b;
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(answers.asked, QStringList{s("ReportTitleDlg")});
    EXPECT_EQ(pageCaption(), s("From the host menu"));
    // Pressing a bar button also closes the host menu.
    EXPECT_FALSE(menu->isVisible());
}

// Checks the details dialog with no scan, after a refused load, and after a scan.
TEST_F(ReportsWindow, DetailsShowWhatTheReportHolds)
{
    open();
    Answers answers;
    TaskDialog *shown = nullptr;
    answers.set("ReportDetailsDlg", [&](TaskDialog &box) {
        shown = &box;
        return int(TaskDialog::OkResult);
    });
    QTest::mouseClick(Ctl<RibbonButton>(*w, "ReportDetailsButton"), Qt::LeftButton);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title(), s("Report Details"));
    EXPECT_EQ(shown->icon(), TaskDialog::Information);
    EXPECT_EQ(shown->footerIcon(), TaskDialog::Information);
    // With no report loaded, the fields after each label stay empty; the network comes from the
    // local address and the count is 0.
    EXPECT_EQ(shown->instruction(), s("Report Title: "));
    EXPECT_EQ(shown->content(), s("Created on: \r\nLast Updated: \r\nNetwork: 192.0.2.0\r\nHosts: 0\r\n"
                                  "Scan Time: no scan of this list"));
    EXPECT_EQ(shown->expandedText(), s("Report Header Version: 2\r\nSHA1 Signature: "));
    EXPECT_EQ(shown->footer(), s("Report Version: "));
    EXPECT_EQ(shown->commonButtons(), TaskDialog::CommonButtons(TaskDialog::OkButton));
    // Checks both captions of the expand toggle and leaves the dialog collapsed.
    shown->setExpanded(false);
    EXPECT_EQ(shown->toggleCaption(), s("Show More information"));
    shown->setExpanded(true);
    EXPECT_EQ(shown->toggleCaption(), s("Hide information"));
    shown->setExpanded(false);

    // A refused file: its signature and -1.
    const QByteArray refused = "Qrvn;1\r\nT;1;2;\r\n\r\nNotes\r\n";
    WriteBytes(desk.filePath(s("refused.qrvn")), refused);
    answers.set("ReportErrorDlg", TaskDialog::OkResult);
    answers.inspect = [](TaskDialog &box) {
        if (box.objectName() != s("ReportErrorDlg"))
            return;
        EXPECT_EQ(box.title(), s("Report Error"));
        EXPECT_EQ(box.icon(), TaskDialog::Error);
        EXPECT_EQ(box.instruction(), s("Error in loading the report."));
        EXPECT_EQ(box.content(), s("The selected report isnt compatible with this version of QRVN, please check that "
                                   "you have the latest version."));
    };
    // The path is given without the extension; the signature checked below is that of
    // "refused.qrvn", so that file is the one read.
    w->reportController().LoadReport(desk.filePath(s("refused")));
    QTest::mouseClick(Ctl<RibbonButton>(*w, "ReportDetailsButton"), Qt::LeftButton);
    // After a refused load the header version reads -1, and the signature still holds the refused
    // file's hash.
    EXPECT_EQ(shown->expandedText(),
              s("Report Header Version: -1\r\nSHA1 Signature: ") + HashFile(desk.filePath(s("refused.qrvn"))));
    // The order shows the error dialog came between the two details dialogs.
    EXPECT_EQ(answers.asked, (QStringList{s("ReportDetailsDlg"), s("ReportErrorDlg"), s("ReportDetailsDlg")}));

    // After a scan: its network, its hosts and when it ran.
    scan();
    // The scan time is shown with the controller's locale in short format, so the expected text is
    // built the same way.
    const QDateTime scanned = w->session().lastScanTime();
    ASSERT_TRUE(scanned.isValid());
    QTest::mouseClick(Ctl<RibbonButton>(*w, "ReportDetailsButton"), Qt::LeftButton);
    EXPECT_EQ(shown->content(), s("Created on: \r\nLast Updated: \r\nNetwork: 192.0.2.0\r\nHosts: 3\r\nScan Time: ") +
                                    w->reportController().locale().toString(scanned, QLocale::ShortFormat));
}

TEST_F(ReportsWindow, DroppedReportIsPreviewedThenViewedOrCopied)
{
    open();
    scan();
    const QStringList scanned = addresses();
    const QString report = desk.filePath(s("desk.qrvn"));
    // A report with title and two dates on its second line, then a notes section and one host row
    // whose first field is empty and whose second is 198.51.100.7.
    WriteBytes(report, "qRVN;3.2.1.0\r\nFrom the desk;10/01/2024;11/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\n"
                       ",198.51.100.7\r\n");
    // A second report with the shortest layout the drop accepts for copying.
    WriteBytes(desk.filePath(s("second.qrvn")), "qRVN;1\r\nSecond;1;2;\r\n\r\nNotes\r\n");
    WriteBytes(desk.filePath(s("notes.txt")), "notes");
    const QString dropContent = s("You can copy it to the predefined storage or just view it.");

    Answers answers;
    QStringList buttons;
    QString content;
    // Runs for every drop dialog. It captures the texts of buttons 100 and 101, so each drop can
    // check which pair was offered: a single report gets "Copy to Storage"/"View", several files
    // get "Copy All"/"Cancel". The instruction always names the first report's title.
    answers.inspect = [&](TaskDialog &box) {
        buttons = {box.button(100)->text(), box.button(101)->text()};
        content = box.content();
        EXPECT_EQ(box.title(), s("What would you like to do with this report?"));
        EXPECT_EQ(box.footer(), s("Reports:"));
        EXPECT_EQ(box.icon(), TaskDialog::Information);
        EXPECT_EQ(box.instruction(), s("Report Title: From the desk"));
        EXPECT_EQ(box.expandedText(),
                  s("Created on: 10/01/2024\r\nLast Updated: 11/01/2024\r\nReport Header Version: 2\r\n"
                    "Report Version: 3.2.1.0"));
        EXPECT_EQ(accessibleNameOf(box.button(100)), box.button(100)->text());
    };

    // "Cancel": nothing changes.
    answers.set("DragDropDlg", TaskDialog::CancelResult);
    drop({report});
    EXPECT_EQ(buttons, (QStringList{s("Copy to Storage"), s("View")}));
    EXPECT_EQ(content, dropContent);
    EXPECT_EQ(addresses(), scanned);
    EXPECT_EQ(pageCaption(), s("QRVN"));

    // "View", dropped on the host list: the report replaces the list.
    answers.set("DragDropDlg", 101);
    drop({report}, Ctl<HostListView>(*w, "IPList")->viewport());
    EXPECT_EQ(addresses(), QStringList{s("198.51.100.7")});
    EXPECT_EQ(pageCaption(), s("From the desk"));
    EXPECT_TRUE(QDir(storage.path()).entryList(QDir::Files).isEmpty());

    // Several files: "Copy All" copies the reports, names the file it does not take before the
    // choice, and the Reports menu lists the copies at once.
    answers.set("DragDropDlg", 100);
    drop({report, desk.filePath(s("notes.txt")), desk.filePath(s("second.qrvn"))});
    EXPECT_EQ(buttons, (QStringList{s("Copy All"), s("Cancel")}));
    EXPECT_EQ(content, dropContent + s("\n\nNot taken:\nnotes.txt: its name does not end in \".qrvn\""));
    // QDir lists by name by default, so the order here is alphabetical.
    EXPECT_EQ(QDir(storage.path()).entryList(QDir::Files), (QStringList{s("desk.qrvn"), s("second.qrvn")}));
    EXPECT_EQ(ReadBytes(storage.filePath(s("desk.qrvn"))), ReadBytes(report));
    // The menu shows the copies without reopening the window; captions drop the extension.
    EXPECT_EQ(reportsMenu(), (QStringList{s("desk"), s("second")}));

    // The stored copy dropped again from storage is kept, and the user is told.
    const qint64 before = NotifyToast::shownCount();
    // Dropping the stored file itself leaves it unchanged, and exactly one toast tells the user.
    drop({storage.filePath(s("desk.qrvn"))});
    EXPECT_EQ(ReadBytes(storage.filePath(s("desk.qrvn"))), ReadBytes(report));
    const auto notes = notesSince(before);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.at(0).first, s("Already in Storage"));

    // An upper-case extension is no report: no question, and the user is told why.
    answers.asked.clear();
    // Same bytes as a valid report; only the extension differs in case.
    QFile::copy(report, desk.filePath(s("LOUD.QRVN")));
    const qint64 beforeLoud = NotifyToast::shownCount();
    drop({desk.filePath(s("LOUD.QRVN"))});
    // The extension check is case-sensitive: no question is asked and one toast gives the reason.
    EXPECT_TRUE(answers.asked.isEmpty());
    EXPECT_EQ(notesSince(beforeLoud), (QList<QPair<QString, QString>>{
                                          {s("Not a Report"), s("LOUD.QRVN: its name does not end in \".qrvn\"")}}));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
}

// Files that are not reports are named with the reason, nothing is asked and nothing is copied:
// not over the settings, the MAC library or the vendor list either.
TEST_F(ReportsWindow, DroppedFilesThatAreNoReportsSayWhyAndReplaceNothing)
{
    open();
    scan();
    const QStringList scanned = addresses();
    // Only the version line and the title line, so the layout check refuses it.
    WriteBytes(desk.filePath(s("short.qrvn")), "qRVN;1\r\nT;1;2;\r\n");
    // Each name exists twice: in storage with marker content, and on the desk with report-like
    // content, so a copy would overwrite the marker.
    for (const char *own : {"QRVNSettings.txt", "QRVNMACLibrary.txt", "qrvnoui.txt"}) {
        WriteBytes(storage.filePath(s(own)), "the program's own");
        WriteBytes(desk.filePath(s(own)), "qRVN;1\r\nImpostor;1;2;\r\n\r\nNotes\r\n");
    }
    Answers answers;
    const qint64 before = NotifyToast::shownCount();
    drop({desk.filePath(s("short.qrvn")), desk.filePath(s("QRVNSettings.txt")), desk.filePath(s("QRVNMACLibrary.txt")),
          desk.filePath(s("qrvnoui.txt"))});
    EXPECT_TRUE(answers.asked.isEmpty());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
    const auto notes = notesSince(before);
    // All refusals come in one toast, one line per file, in the order they were dropped.
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes.at(0).first, s("Not a Report"));
    EXPECT_EQ(notes.at(0).second,
              s("short.qrvn: it is not laid out as a report (version, title and dates, column captions, notes)\n"
                "QRVNSettings.txt: its name does not end in \".qrvn\"\n"
                "QRVNMACLibrary.txt: its name does not end in \".qrvn\"\n"
                "qrvnoui.txt: its name does not end in \".qrvn\""));
    // The marker content shows that no dropped file was written over the program's own files.
    for (const char *own : {"QRVNSettings.txt", "QRVNMACLibrary.txt", "qrvnoui.txt"})
        EXPECT_EQ(ReadBytes(storage.filePath(s(own))), QByteArray("the program's own")) << own;
    EXPECT_EQ(addresses(), scanned);
}

// At its first activation the window opens the stored report of its network; later
// activations do not.
TEST_F(ReportsWindow, FirstActivationReopensTheReportOfTheNetwork)
{
    WriteBytes(storage.filePath(s("-192.0.2.0.qrvn")),
               "qRVN;1\r\nMonday;01/01/2024;02/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\n,192.0.2.33\r\n,192.0.2.34\r\n");
    // Listed in the menu although its content is no report: the menu goes by file name.
    WriteBytes(storage.filePath(s("other.qrvn")), "x");
    open();
    w->activateWindow();
    // The report is opened after activation, not during it, so the test polls for the first group
    // for up to 5 s.
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->hostList().groupCount() > 0; }, 5000));
    EXPECT_EQ(addresses(), (QStringList{s("192.0.2.33"), s("192.0.2.34")}));
    EXPECT_EQ(pageCaption(), s("Monday"));
    EXPECT_EQ(reportsMenu(), (QStringList{s("-192.0.2.0"), s("other")}));

    // Empties the list and sends one more activation; 50 ms later the list is still empty, so the
    // report is not opened again.
    w->hostList().clear();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(w.get(), &activate);
    QTest::qWait(50);
    EXPECT_EQ(w->hostList().groupCount(), 0);
}

// The report of the network is named after the gateway's MAC, found after start-up: the first
// activation waits for it and opens that report, not one stored before any gateway was known.
TEST_F(ReportsWindow, FirstActivationWaitsForTheGatewayMacThatNamesTheReport)
{
    // Two reports for the same network: one under the router's MAC, one under the empty MAC; the
    // host each holds tells which was opened.
    WriteBytes(storage.filePath(s("C8-0E-14-4C-A1-01-192.0.2.0.qrvn")),
               "qRVN;1\r\nBehind the router;01/01/2024;02/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\n,192.0.2.33\r\n");
    WriteBytes(storage.filePath(s("-192.0.2.0.qrvn")),
               "qRVN;1\r\nNo gateway yet;01/01/2024;02/01/2024;\r\n\r\nNotes\r\n\r\n\r\n\r\n,192.0.2.99\r\n");
    Engines e = fakeEngines(alive);
    // The router answers the probe after a while, as over a real network.
    e.scan.gatewayOps.lookupHost = [](const QString &, QObject *context, std::function<void(const QString &)> done) {
        QTimer::singleShot(400, context, [done = std::move(done)] { done(s("198.51.100.200")); });
        return 1;
    };
    e.scan.gatewayOps.abortLookup = [](int) {};
    e.scan.gatewayOps.echo = [](const QString &) {
        EchoResult r;
        r.replied = true;
        r.fromAddress = s("192.0.2.1");
        return r;
    };
    e.scan.gatewayOps.resolveMac = [](const QString &) { return RouterMac; };
    e.scan.gatewayOps.defaultGateway = [] { return s("192.0.2.1"); };
    // The window is built here rather than in open(), so these gateway operations replace the
    // defaults.
    w = std::make_unique<TNetworkScannerForm>(std::move(e));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return w->hostList().groupCount() > 0; }, 5000));
    EXPECT_EQ(w->session().gatewayMac(), RouterMac);
    EXPECT_EQ(addresses(), QStringList{s("192.0.2.33")});
    EXPECT_EQ(pageCaption(), s("Behind the router"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
}

TEST_F(ReportsWindow, ReportNamesAreShownExactlyAndReadAloud)
{
    // Contents are irrelevant: the menu lists stored files by name alone.
    WriteBytes(storage.filePath(s("Tom & Jerry.qrvn")), "x");
    open();
    // Three actions: the report, the separator and "Compare with…".
    ASSERT_EQ(Ctl<QMenu>(*w, "ReportsPopUp")->actions().size(), 3); // the report, a separator, "Compare with…"
    QAction *item = Ctl<QMenu>(*w, "ReportsPopUp")->actions().at(0);
    // The text doubles "&" so the menu shows it literally, while the action's data keeps the file
    // name unchanged.
    EXPECT_EQ(item->text(), s("Tom && Jerry"));
    EXPECT_EQ(item->data().toString(), s("Tom & Jerry"));
    QMenu *menu = Ctl<QMenu>(*w, "ReportsPopUp");
    // The menu is shown so its accessibility tree can be read; the separator counts as child 1.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(menu);
    ASSERT_TRUE(iface && iface->childCount() == 3);
    EXPECT_EQ(iface->child(0)->text(QAccessible::Name), s("Tom & Jerry"));
    EXPECT_EQ(iface->child(2)->text(QAccessible::Name), s("Compare with…"));
    menu->hide();
}

// Adds a Save As dialog tied to the window's report controller and parented to the window; it
// stays hidden until "Menu_SaveAs" is triggered.
class SaveDialog : public ReportsWindow
{
protected:
    void openWithDialog()
    {
        open();
        dialog = std::make_unique<TFileSaveAsForm>(w->reportController(), w.get());
    }

    void pressSave(const QString &name)
    {
        // Types the name and clicks the save button, without pressing Enter.
        Ctl<QLineEdit>(*dialog, "FileNameEdit")->setText(name);
        QTest::mouseClick(Ctl<QPushButton>(*dialog, "FileNameButton"), Qt::LeftButton);
    }

    std::unique_ptr<TFileSaveAsForm> dialog;
};

TEST_F(SaveDialog, SaveAsOffersTheAdapterMacAndWritesWhereChosen)
{
    openWithDialog();
    scan();
    EXPECT_FALSE(dialog->isVisible());
    // A '/' is appended to both sides, so a trailing slash in either path does not matter.
    EXPECT_EQ(dialog->selectedFolder() + u'/', storage.path() + u'/');
    Ctl<QAction>(*w, "Menu_SaveAs")->trigger();
    ASSERT_TRUE(dialog->isVisible());
    // Nothing is written merely by showing the dialog.
    EXPECT_EQ(Ctl<QLineEdit>(*dialog, "FileNameEdit")->text(), AdapterMac);
    EXPECT_TRUE(QDir(storage.path()).entryList(QDir::Files).isEmpty());

    // Names that would leave the folder, or hold refused characters, are refused; the dialog stays.
    const qint64 before = NotifyToast::shownCount();
    // An empty name, a parent path, a backslash, a drive colon and a semicolon are each refused,
    // with one toast each.
    for (const char *bad : {"", "../escape", "a\\b", "c:d", "x;y"})
        pressSave(s(bad));
    EXPECT_EQ(notesSince(before).size(), 5);
    for (const auto &note : notesSince(before))
        EXPECT_EQ(note, qMakePair(s("Invalid User Input"), s("Please provide a valid filename")));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(QDir(storage.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(desk.path()).entryList(QDir::Files).isEmpty());

    // A folder outside storage: the report goes there and not into the Reports menu.
    dialog->selectFolder(desk.path());
    EXPECT_EQ(dialog->selectedFolder(), desk.path());
    pressSave(s("my report"));
    EXPECT_FALSE(dialog->isVisible());
    // ".qrvn" is added to the typed name.
    EXPECT_TRUE(ReadBytes(desk.filePath(s("my report.qrvn"))).startsWith("qRVN;"));
    EXPECT_TRUE(reportsMenu().isEmpty());
    EXPECT_EQ(w->statusText(), s("Report Saved"));

    // The file list gives its names, extension included.
    Ctl<QAction>(*w, "Menu_SaveAs")->trigger();
    // Shows the entries of the dialog's selected folder, here `desk`.
    auto *files = Ctl<QListView>(*dialog, "FileListBoxEx1");
    // The folder's watcher may still show the save's temporary file until it sees the rename.
    ASSERT_TRUE(QTest::qWaitFor(
        [files] {
            return files->model()->rowCount(files->rootIndex()) == 1 &&
                   files->model()->index(0, 0, files->rootIndex()).data().toString() == s("my report.qrvn");
        },
        5000));
    // Clicking a file puts its full name, extension included, into the name field.
    dialog->FileListBoxEx1Click(files->model()->index(0, 0, files->rootIndex()));
    EXPECT_EQ(Ctl<QLineEdit>(*dialog, "FileNameEdit")->text(), s("my report.qrvn"));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
}

// Saves "lan" once, then saves over it after another scan with each answer to the overwrite
// question.
TEST_F(SaveDialog, AnExistingNameIsAskedAboutAndSaveAsKeepsTheDialog)
{
    openWithDialog();
    scan();
    dialog->selectFolder(desk.path());
    Ctl<QAction>(*w, "Menu_SaveAs")->trigger();
    // The file does not exist yet, so this first save asks nothing.
    pressSave(s("lan"));
    const QByteArray first = ReadBytes(desk.filePath(s("lan.qrvn")));
    ASSERT_TRUE(first.startsWith("qRVN;"));

    *alive = {s("192.0.2.77")};
    scan();
    Answers answers;
    // Cancel closes the dialog and keeps the file; "Save As..." (100) keeps the dialog open;
    // "Save" (101) overwrites. "Save" comes last because the earlier cases compare against the
    // first content.
    const struct
    {
        const char *what;
        int answer;
        bool visibleAfter;
        bool replaced;
    } cases[] = {
        {"Cancel", TaskDialog::CancelResult, false, false},
        {"Save As...", 100, true, false},
        {"Save", 101, false, true},
    };
    for (const auto &c : cases) {
        answers.set("FileExistsDialog", c.answer);
        Ctl<QAction>(*w, "Menu_SaveAs")->trigger();
        pressSave(s("lan"));
        // Each pass triggers Save As again before pressing save, so the dialog is shown again
        // after a case that closed it.
        EXPECT_EQ(dialog->isVisible(), c.visibleAfter) << c.what;
        EXPECT_EQ(Ctl<QLineEdit>(*dialog, "FileNameEdit")->text(), s("lan")) << c.what;
        EXPECT_EQ(ReadBytes(desk.filePath(s("lan.qrvn"))) != first, c.replaced) << c.what;
    }
}

TEST_F(SaveDialog, CsvOpensWithTheVisibleColumns)
{
    openWithDialog();
    scan();
    dialog->selectFolder(desk.path());
    Ctl<QAction>(*w, "Menu_SaveAs")->trigger();
    // Choosing CSV writes "hosts.csv" instead of a report file.
    Ctl<QRadioButton>(*dialog, "CsvFormatRadio")->setChecked(true);
    pressSave(s("hosts"));
    EXPECT_FALSE(dialog->isVisible());
    // Splitting on '\n' leaves each record's '\r'; three hosts give 5 parts: the header, three
    // rows and an empty part after the last CR LF.
    const QList<QByteArray> records = ReadBytes(desk.filePath(s("hosts.csv"))).split('\n');
    ASSERT_EQ(records.size(), 5); // header, three hosts, and nothing after the last CR LF
    EXPECT_EQ(records.at(0), QByteArray("Status,Device IP,DNS,Time,TTL,Device Type,Sub Type,Ports,MAC,MAC OUI\r"));
    // Ten fields, as in the header, where the report's row has thirteen; the status is unquoted
    // here.
    EXPECT_EQ(records.at(3), QByteArray("This PC,192.0.2.100,,1,128,,,,,\r"));
    EXPECT_TRUE(records.at(4).isEmpty());
    EXPECT_FALSE(QFile::exists(desk.filePath(s("hosts.qrvn"))));
}

TEST_F(SaveDialog, JsonChosenByKeyboardHoldsEveryHostAndTheScan)
{
    openWithDialog();
    scan();
    dialog->selectFolder(desk.path());
    Ctl<QAction>(*w, "Menu_SaveAs")->trigger();
    // The formats are one group: the arrow keys move the choice.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->activateWindow();
    auto *qrvn = Ctl<QRadioButton>(*dialog, "QrvnFormatRadio");
    qrvn->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == qrvn; }, 2000));
    // Two Down presses from the QRVN choice leave JSON checked, so JSON sits two steps after it in
    // the group's arrow-key order.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto *json = Ctl<QRadioButton>(*dialog, "JsonFormatRadio");
    ASSERT_TRUE(json->isChecked());
    EXPECT_EQ(accessibleNameOf(json), s("JSON"));
    pressSave(s("hosts"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(w->statusText(), s("Report Saved as JSON"));

    // The top level holds "network", an ISO "scan_time" and a "hosts" array whose objects carry
    // "address".
    const QJsonObject top = QJsonDocument::fromJson(ReadBytes(desk.filePath(s("hosts.json")))).object();
    EXPECT_EQ(top.value(s("network")).toString(), s("192.0.2.0"));
    EXPECT_TRUE(QDateTime::fromString(top.value(s("scan_time")).toString(), Qt::ISODate).isValid());
    QStringList addresses;
    for (const QJsonValue host : top.value(s("hosts")).toArray())
        addresses.append(host.toObject().value(s("address")).toString());
    QStringList listed;
    for (int i = 0; i < w->hostList().groupRowCount(0); ++i)
        listed.append(w->hostList().cell(0, i, s("Device IP")));
    // Same addresses in the same order as the first group of the host list.
    EXPECT_EQ(addresses, listed);
    EXPECT_EQ(addresses.size(), 3);
}

TEST_F(SaveDialog, ControlsAreReachedByKeyboardAndNamedAsShown)
{
    openWithDialog();
    Ctl<QAction>(*w, "Menu_SaveAs")->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    dialog->activateWindow();
    // Focus starts in the name field once the dialog is active.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return QApplication::focusWidget() == Ctl<QLineEdit>(*dialog, "FileNameEdit"); }, 2000));
    QList<QString> names;
    for (QWidget *reached : tabCycle(dialog.get()))
        names.append(accessibleNameOf(reached));
    // Checked with contains, so the order of the tab cycle and any other reached controls do not
    // matter.
    for (const char *expected : {"Filename", "QRVN Format", "Save", "Folders", "Files"})
        EXPECT_TRUE(names.contains(s(expected))) << expected << ": " << QStringList(names).join(u',').toStdString();
    EXPECT_EQ(Ctl<QGroupBox>(*dialog, "SaveAsFormatCheck")->title(), s("File Format"));
    // The doubled "&" in the tab text shows one ampersand.
    EXPECT_EQ(Ctl<QTabWidget>(*dialog, "FileSaveAsPager")->tabText(0), s("File name && Position"));
    // Only the horizontal alignment bits are compared.
    EXPECT_EQ(Ctl<QLineEdit>(*dialog, "FileNameEdit")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Escape hides it.
    QTest::keyClick(Ctl<QLineEdit>(*dialog, "FileNameEdit"), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
