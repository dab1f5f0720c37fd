// The settings file through the windows: start-up, close and "Exit"; hand-edited files; the
// remote-session theme.
#include "app/ui/QRVNUnit.h"
#include "common/LineFile.h"
#include "common/Session.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "hostlist/ui/HostListPresentation.h"
#include "hostlist/ui/HostListView.h"
#include "settings/OptionTable.h"
#include "settings/Options.h"
#include "settings/Themes.h"
#include "settings/ui/QRVNSettingsUnit.h"
#include "settings/ui/ThemeLooks.h"

#include "Controls.h"
#include "QtPrinters.h"
#include "TestText.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace common;
using namespace ports;
using namespace settings;

namespace {

// The session check answers `remote` after `answerMs`, through the event loop, as logind does.
Engines settingsEngines(const QString &directory, bool remote = false, bool vendorList = false, int answerMs = 0)
{
    Engines engines;
    engines.scan.localAddress = [] { return s("192.0.2.77"); };
    engines.settings.directory = directory;
    engines.settings.remoteSession = [remote, answerMs](QObject *context, std::function<void(bool)> answer) {
        QTimer::singleShot(answerMs, context, [remote, answer = std::move(answer)] { answer(remote); });
    };
    engines.settings.vendorListPresent = [vendorList] { return vendorList; };
    return engines;
}

// The main window and the options window, created in the program's order.
struct Program
{
    explicit Program(Engines engines)
        : main(std::move(engines)), options(main.options(), main.session(), main.macLibrary())
    {
        main.setOptionsWindow(&options);
    }
    TNetworkScannerForm main;
    TQRVNOptionsForm options;
};

// Line 16 as the options' defaults write it.
constexpr char ExtraLineOfDefaults[] =
    "listArpOnlyHosts=0,askDeviceNames=-1,recordScans=-1,historyDatabase=,siteName=,keepDays=0,alertNewDevices=0,"
    "alertByEmail=0,alertEmailAddress=,sweepRate=10000,adaptiveWait=0,adaptiveWaitFloorMs=500,adaptiveWaitFactor=4";

QString settingsPath(const QString &directory)
{
    return QDir(directory).filePath(s("QRVNSettings.txt"));
}

QStringList fileLines(const QString &directory)
{
    return ReadLineFile(settingsPath(directory)).lines;
}

QByteArray fileBytes(const QString &directory)
{
    QFile file(settingsPath(directory));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &directory, const QStringList &content)
{
    ASSERT_EQ(WriteLineFile(settingsPath(directory), content), QString());
}

QStringList portListTexts(const TQRVNOptionsForm &options)
{
    QStringList texts;
    const QTreeWidgetItem *group = options.PortList->topLevelItem(0);
    for (int i = 0; group && i < group->childCount(); ++i)
        texts.append(group->child(i)->text(0) + s(" ") + group->child(i)->text(1));
    return texts;
}

// The port list in the order the scan walks it (and the settings file stores it).
QStringList storedPortTexts(const TNetworkScannerForm &w)
{
    QStringList texts;
    for (const PortEntry &e : w.options().options().managementPorts)
        texts.append(e.value(0) + s(" ") + e.value(1));
    return texts;
}

QStringList checkedEntries(const TNetworkScannerForm &w)
{
    QStringList checked;
    auto *group = Ctl<CheckGroup>(w, "VisibleColumnsCheckGroup");
    for (int i = 0; i < group->count(); ++i) {
        if (group->isChecked(i))
            checked.append(group->itemText(i));
    }
    return checked;
}

QStringList shownColumns(const TNetworkScannerForm &w)
{
    QStringList shown;
    auto *view = Ctl<HostListView>(w, "IPList");
    for (int c = 0; c < w.hostList().columnTotal(); ++c) {
        if (!view->isColumnHidden(c))
            shown.append(w.hostList().ColumnCaption(c));
    }
    return shown;
}

const QStringList AllShown = lines(
    {"Status", "Device IP", "DNS", "Time", "TTL", "Device Type", "Sub Type", "Ports", "MAC", "MAC OUI"});

// A start without a stored size: 1000 x 650 within the screen's free area.
QSize firstStartSize(const QWidget &w)
{
    return QSize(1000, 650).boundedTo(w.screen()->availableGeometry().size());
}

// The design look comes back after a test that applied a theme.
struct RestoreDesignTheme
{
    ~RestoreDesignTheme() { ApplyTheme(DesignTheme); }
};

} // namespace

TEST(SettingsWindow, StartWithoutAFileAndCloseWritesSixteenLines)
{
    RestoreDesignTheme restore;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        Program p(settingsEngines(dir.path()));
        TNetworkScannerForm &w = p.main;
        EXPECT_TRUE(w.historyEntries().isEmpty());
        EXPECT_EQ(p.options.ThemeComboBox->currentText(), s("2007 Silver"));
        EXPECT_EQ(AppliedTheme(), 0); // the look is the entry the list shows
        EXPECT_EQ(storedPortTexts(w), lines({"443 HTTPS", "80 HTTP", "69 tFTP", "23 Telnet", "22 SSH", "21 FTP"}));
        // The window shows them by number.
        EXPECT_EQ(portListTexts(p.options),
                  lines({"21 FTP", "22 SSH", "23 Telnet", "69 tFTP", "80 HTTP", "443 HTTPS"}));
        for (QCheckBox *box : {p.options.FullShadowCheck, p.options.ShowPortsCheck, p.options.GetMACManufacturers,
                               p.options.RefreshCheck, p.options.ThoroughCheck, p.options.AlwaysScanPortsCheck})
            EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
        EXPECT_TRUE(p.options.removeoldresults->isChecked());
        EXPECT_EQ(shownColumns(w), AllShown);
        EXPECT_EQ(checkedEntries(w), AllShown);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.size(), firstStartSize(w));
        EXPECT_FALSE(QFile::exists(settingsPath(dir.path())));
        w.close();
    }
    const QStringList written = fileLines(dir.path());
    ASSERT_EQ(written.size(), 17);
    EXPECT_EQ(written.mid(0, 10), lines({"", "0", "443,HTTPS;80,HTTP;69,tFTP;23,Telnet;22,SSH;21,FTP;", "0", "-1", "0",
                                         "0", "0", "0", "0"}));
    // Every column visible; none has seen a host row, so each keeps the design width for the next
    // start to fit.
    const QSize size = firstStartSize(QWidget());
    EXPECT_EQ(written.mid(12), (QStringList{QString::number(size.width()), QString::number(size.height()),
                                            AllShown.join(s(",")) + s(","), s("50,50,50,50,50,50,50,50,50,50,"),
                                            s(ExtraLineOfDefaults)}));
    EXPECT_TRUE(fileBytes(dir.path()).endsWith(QByteArray(ExtraLineOfDefaults).append("\r\n")));
}

TEST(SettingsWindow, ResolveManufacturersFollowsTheVendorListUnlessLineSixSays)
{
    RestoreDesignTheme restore; // windows with a settings directory apply their theme
    struct Case
    {
        bool vendorList;
        const char *line6; // nullptr: no settings file
        bool resolve;
        const char *label;
    };
    for (const Case &c :
         {Case{true, nullptr, true, "OUI List Present"}, Case{true, "0", false, "OUI List Present"},
          Case{false, nullptr, false, "OUI List Not Present"}, Case{false, "-1", true, "OUI List Not Present"}}) {
        QTemporaryDir dir;
        if (c.line6) {
            writeFile(dir.path(), lines({"", "0", "", "0", "-1", "0", c.line6, "0", "0", "0"}));
        }
        Program p(settingsEngines(dir.path(), false, c.vendorList));
        EXPECT_EQ(p.options.GetMACManufacturers->isChecked(), c.resolve)
            << c.vendorList << " " << (c.line6 ? c.line6 : "-");
        EXPECT_EQ(p.options.OUIPresentLabel->text(), s(c.label));
        EXPECT_EQ(p.main.options().options().resolveManufacturers, c.resolve);
    }
}

// A new user's round: change things, close, start again, find them as left.
TEST(SettingsWindow, EverythingAsLeftAfterARestart)
{
    RestoreDesignTheme restore;
    QTemporaryDir dir;
    {
        Program p(settingsEngines(dir.path()));
        TNetworkScannerForm &w = p.main;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.addHistoryEntry(s("192.0.2.0"));
        w.addHistoryEntry(s("198.51.100.0"));
        w.addHistoryEntry(s("10.0.0.1-50,10.0.1.0")); // a list of ranges has "," of its own
        p.options.ThoroughCheck->click();
        p.options.FullShadowCheck->click();
        p.options.RefreshCheck->click();
        p.options.removeoldresults->click();
        p.options.ThemeComboBox->setCurrentIndex(3);
        w.options().update([](QrvnOptions &o) {
            o.managementPorts = {{s("21"), s("FTP")}, {s("3389"), s("Remote Desktop")}};
        });
        auto *group = Ctl<CheckGroup>(w, "VisibleColumnsCheckGroup");
        for (int i : {0, 3, 4, 5, 6, 7, 8}) // all but "Device IP", "DNS", "MAC OUI"
            group->item(i)->click();
        w.presentation().setColumnWidth(2, 120);
        w.presentation().setColumnWidth(10, 95);
        w.move(30, 40);
        w.resize(720, 500);
        w.close();
    }
    EXPECT_EQ(fileLines(dir.path()),
              lines({"192.0.2.0,198.51.100.0,10.0.0.1-50;10.0.1.0", "3", "21,FTP;3389,\"Remote Desktop\";", "-1", "0",
                     "0", "0", "-1", "-1", "0", "30", "40", "720", "500", "Device IP,DNS,MAC OUI,", "120,50,95,",
                     ExtraLineOfDefaults}));
    {
        Program p(settingsEngines(dir.path()));
        TNetworkScannerForm &w = p.main;
        EXPECT_EQ(w.historyEntries(), lines({"192.0.2.0", "198.51.100.0", "10.0.0.1-50,10.0.1.0"}));
        EXPECT_TRUE(p.options.ThoroughCheck->isChecked());
        EXPECT_TRUE(p.options.RefreshCheck->isChecked());
        EXPECT_TRUE(p.options.FullShadowCheck->isChecked());
        EXPECT_FALSE(p.options.removeoldresults->isChecked());
        EXPECT_EQ(p.options.ThemeComboBox->currentIndex(), 3);
        EXPECT_EQ(AppliedTheme(), 3);
        // The port list comes back bottom-up, as it always has; the window shows it by number.
        EXPECT_EQ(storedPortTexts(w), lines({"3389 Remote Desktop", "21 FTP"}));
        EXPECT_EQ(portListTexts(p.options), lines({"21 FTP", "3389 Remote Desktop"}));
        EXPECT_EQ(checkedEntries(w), lines({"Device IP", "DNS", "MAC OUI"}));
        EXPECT_EQ(shownColumns(w), lines({"Device IP", "DNS", "MAC OUI"}));
        EXPECT_EQ(Ctl<HostListView>(w, "IPList")->columnWidth(2), 120);
        EXPECT_EQ(Ctl<HostListView>(w, "IPList")->columnWidth(3), 50);
        EXPECT_EQ(Ctl<HostListView>(w, "IPList")->columnWidth(10), 95);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_EQ(w.pos(), QPoint(30, 40));
        EXPECT_EQ(w.size(), QSize(720, 500));
    }
}

TEST(SettingsWindow, ExitWritesNothingWhileClosingRewritesTheFile)
{
    RestoreDesignTheme restore; // windows with a settings directory apply their theme
    QTemporaryDir dir;
    const QStringList before = lines({"10.0.0.0", "0"});
    writeFile(dir.path(), before);
    const QByteArray original = fileBytes(dir.path());
    Program p(settingsEngines(dir.path()));
    p.main.addHistoryEntry(s("192.0.2.0"));
    Ctl<QAction>(p.main, "ExitButton")->trigger();
    EXPECT_EQ(fileBytes(dir.path()), original);
    p.main.close();
    const QStringList after = fileLines(dir.path());
    ASSERT_EQ(after.size(), 17);
    EXPECT_EQ(after.first(), s("10.0.0.0,192.0.2.0"));
}

TEST(SettingsWindow, AFileThatCannotBeWrittenDoesNotStopTheClose)
{
    RestoreDesignTheme restore; // windows with a settings directory apply their theme
    QTemporaryDir occupied;
    ASSERT_TRUE(QDir(occupied.path()).mkdir(s("QRVNSettings.txt")));
    QTemporaryDir readOnly;
    const bool permissionsHold = geteuid() != 0; // the superuser writes anywhere
    if (permissionsHold)
        QFile::setPermissions(readOnly.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QStringList directories = {s("/proc"), occupied.path()};
    if (permissionsHold)
        directories.append(readOnly.path());

    for (const QString &directory : directories) {
        QStringList errors;
        SetErrorBoxPresenter([&](QWidget *, const QString &message) { errors.append(message); });
        {
            Program p(settingsEngines(directory));
            p.main.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.main));
            EXPECT_TRUE(p.main.close()) << directory.toStdString();
            EXPECT_FALSE(p.main.isVisible()) << directory.toStdString();
        }
        SetErrorBoxPresenter(nullptr);
        ASSERT_EQ(errors.size(), 1) << directory.toStdString();
        EXPECT_TRUE(errors.first().startsWith(s("Cannot write ") + settingsPath(directory)))
            << errors.first().toStdString();
    }
    if (permissionsHold)
        QFile::setPermissions(readOnly.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Files nobody's writer made: the program starts, applies what reads, and closes.
TEST(SettingsWindow, HandEditedFilesNeverStopTheProgram)
{
    RestoreDesignTheme restore; // windows with a settings directory apply their theme
    struct Case
    {
        const char *name;
        QStringList content;
        QStringList history;
        bool problems;
    };
    QStringList longFile(1000, s("x"));
    longFile[0] = s("192.0.2.0");
    const QList<Case> cases = {
        {"bad flags and numbers",
         lines({"192.0.2.0", "Windows 7", "21,FTP", "yes", "no", "maybe", "", "1.5", "TRUE", "0", "left", "30", "wide",
                "tall", "Device IP,DNS,", "wide,-3,"}),
         lines({"192.0.2.0"}), true},
        {"a thousand lines", longFile, lines({"192.0.2.0"}), true},
        {"only separators",
         lines({",,,", ";;;", ";;;", ",", ",", ",", ",", ",", ",", ",", ",", ",", ",", ",", ",,,", ",,,"}),
         lines({"", "", ""}), true},
        {"huge numbers",
         lines({"", "99999999999", "", "0", "-1", "0", "0", "0", "0", "0", "2147483647", "2147483647", "2147483647",
                "1", "MAC,", "2147483647,"}),
         {},
         true},
        {"a window on no screen",
         lines({"", "0", "", "0", "-1", "0", "0", "0", "0", "0", "-90000", "-90000", "640", "480"}),
         {},
         true},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        writeFile(dir.path(), c.content);
        const qint64 notesBefore = NotifyToast::shownCount();
        {
            Program p(settingsEngines(dir.path()));
            EXPECT_EQ(p.main.historyEntries(), c.history) << c.name;
            p.main.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.main)) << c.name;
            EXPECT_TRUE(p.main.isVisible()) << c.name;
            if (c.problems) {
                ASSERT_GT(NotifyToast::shownCount(), notesBefore) << c.name;
                EXPECT_EQ(NotifyToast::history().last().title, s("Invalid User Input")) << c.name;
                EXPECT_TRUE(
                    NotifyToast::history().last().text.startsWith(s("QRVNSettings.txt kept the defaults of line")))
                    << NotifyToast::history().last().text.toStdString();
            }
            p.main.close();
        }
        EXPECT_EQ(fileLines(dir.path()).size(), 17) << c.name;
    }
    // Of the first file: the good values applied, the bad ones left at their defaults.
    QTemporaryDir dir;
    writeFile(dir.path(), cases.first().content);
    Program p(settingsEngines(dir.path()));
    EXPECT_EQ(p.options.ThemeComboBox->currentIndex(), 0);
    EXPECT_EQ(portListTexts(p.options).size(), 6);
    EXPECT_FALSE(p.options.FullShadowCheck->isChecked());
    EXPECT_TRUE(p.options.removeoldresults->isChecked());
    EXPECT_FALSE(p.options.RefreshCheck->isChecked());
    EXPECT_TRUE(p.options.ThoroughCheck->isChecked());
    EXPECT_EQ(p.main.size(), firstStartSize(p.main));
    EXPECT_EQ(checkedEntries(p.main), lines({"Device IP", "DNS"}));
    EXPECT_EQ(Ctl<HostListView>(p.main, "IPList")->columnWidth(2), 50);
}

TEST(SettingsWindow, VisibleColumnsAndWidthsFromLinesFourteenAndFifteen)
{
    RestoreDesignTheme restore; // windows with a settings directory apply their theme
    QTemporaryDir dir;
    QStringList file = lines({"", "0", "", "0", "-1", "0", "0", "0", "0", "0", "40", "30", "640", "480",
                              "Device IP,Nothing,DNS,", "100,70,150,"});
    writeFile(dir.path(), file);
    {
        Program p(settingsEngines(dir.path()));
        EXPECT_EQ(checkedEntries(p.main), lines({"Device IP", "DNS"}));
        EXPECT_EQ(shownColumns(p.main), lines({"Device IP", "DNS"}));
        EXPECT_EQ(Ctl<HostListView>(p.main, "IPList")->columnWidth(2), 100);
        EXPECT_EQ(Ctl<HostListView>(p.main, "IPList")->columnWidth(3), 150);
    }
    // Twelve lines: the position, not the size, and the columns alone.
    writeFile(dir.path(), file.mid(0, 12));
    Program p(settingsEngines(dir.path()));
    EXPECT_EQ(checkedEntries(p.main), AllShown);
    EXPECT_EQ(shownColumns(p.main), AllShown);
    p.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.main));
    EXPECT_EQ(p.main.pos(), QPoint(40, 30));
    EXPECT_EQ(p.main.size(), firstStartSize(p.main));
}

TEST(SettingsWindow, ARemoteSessionStartsInTheTerminalTheme)
{
    RestoreDesignTheme restore;
    QTemporaryDir dir;
    writeFile(dir.path(), lines({"", "3"}));
    {
        Program p(settingsEngines(dir.path(), true));
        ASSERT_TRUE(QTest::qWaitFor([] { return AppliedTheme() == TerminalTheme; }, 5000));
        EXPECT_EQ(p.options.ThemeComboBox->currentIndex(), TerminalTheme);
        EXPECT_EQ(p.options.ThemeComboBox->currentText(), s("Terminal"));
        p.main.close();
    }
    EXPECT_EQ(fileLines(dir.path()).value(1), s("7"));
    // Outside a remote session the stored theme is applied at start-up.
    writeFile(dir.path(), lines({"", "3"}));
    Program p(settingsEngines(dir.path(), false));
    EXPECT_EQ(p.options.ThemeComboBox->currentIndex(), 3);
    EXPECT_EQ(AppliedTheme(), 3);
    QTest::qWait(50);
    EXPECT_EQ(AppliedTheme(), 3);
}

TEST(SettingsWindow, StartUpDoesNotWaitForASlowRemoteSessionCheck)
{
    RestoreDesignTheme restore;
    QTemporaryDir dir;
    writeFile(dir.path(), lines({"", "3"}));
    QElapsedTimer clock;
    clock.start();
    // The system bus takes 1.5 s to say that the session is remote.
    Program p(settingsEngines(dir.path(), true, false, 1500));
    p.main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.main));
    EXPECT_LT(clock.elapsed(), 1200);
    EXPECT_EQ(AppliedTheme(), 3); // the file's look until the answer
    ASSERT_TRUE(QTest::qWaitFor([] { return AppliedTheme() == TerminalTheme; }, 10000));
    EXPECT_EQ(p.options.ThemeComboBox->currentIndex(), TerminalTheme);

    // A theme the user chose before the late answer stays.
    writeFile(dir.path(), lines({"", "3"}));
    Program chosen(settingsEngines(dir.path(), true, false, 800));
    chosen.options.ThemeComboBox->setCurrentIndex(5);
    QTest::qWait(1500);
    EXPECT_EQ(chosen.main.options().options().theme, 5);
}

TEST(SettingsWindow, AShadedWindowSavesTheHeightItUnshadesTo)
{
    RestoreDesignTheme restore; // windows with a settings directory apply their theme
    QTemporaryDir dir;
    {
        Program p(settingsEngines(dir.path()));
        p.main.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.main));
        p.main.resize(700, 520);
        Ctl<QToolButton>(p.main, "ShadowButton")->click();
        ASSERT_EQ(p.main.height(), 165);
        p.main.close();
    }
    EXPECT_EQ(fileLines(dir.path()).mid(12, 2), lines({"700", "520"}));
}

// The option table names the control of every option: each is there, and each flag's control
// writes its own field and shows it.
TEST(SettingsWindow, EveryOptionTableRowNamesItsControl)
{
    RestoreDesignTheme restore;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Program p(settingsEngines(dir.path()));
    for (const OptionRow &row : OptionTable) {
        SCOPED_TRACE(row.key);
        const QString name = QString::fromUtf8(row.objectName);
        QWidget *control = p.options.findChild<QWidget *>(name);
        if (!control)
            control = p.main.findChild<QWidget *>(name);
        ASSERT_NE(control, nullptr) << row.objectName;
        auto *button = qobject_cast<QAbstractButton *>(control);
        if (!row.flag || !button)
            continue;
        const bool before = p.main.options().options().*row.flag;
        button->click();
        EXPECT_EQ(p.main.options().options().*row.flag, !before);
        p.main.options().update([&](QrvnOptions &o) { o.*row.flag = before; });
        EXPECT_EQ(button->isChecked(), before);
    }
}

// The "History" page: a text goes into the options when its editing ends (not at every key), a
// change of the options shows, the address waits for "Send an e-mail", and each control is
// reachable from its label and named for a screen reader.
TEST(SettingsWindow, TheHistoryPageEditsItsOptions)
{
    RestoreDesignTheme restore;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Program p(settingsEngines(dir.path()));
    TQRVNOptionsForm &o = p.options;
    o.show();
    o.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&o));
    o.OptionsPager->setCurrentWidget(o.HistoryPage);

    o.HistoryDatabaseEdit->setFocus();
    QTest::keyClicks(o.HistoryDatabaseEdit, s("postgresql://scanner@db.example/inv"));
    EXPECT_EQ(p.main.options().options().historyDatabase, QString());
    QTest::keyClick(o.HistoryDatabaseEdit, Qt::Key_Return);
    EXPECT_EQ(p.main.options().options().historyDatabase, s("postgresql://scanner@db.example/inv"));

    o.SiteNameEdit->setFocus();
    QTest::keyClicks(o.SiteNameEdit, s("  north  "));
    o.KeepDaysSpin->setFocus(); // leaving the field ends its editing
    EXPECT_EQ(p.main.options().options().siteName, s("north"));
    EXPECT_EQ(o.KeepDaysSpin->text(), s("forever"));
    o.KeepDaysSpin->setValue(30);
    EXPECT_EQ(p.main.options().options().keepDays, 30);

    EXPECT_FALSE(o.AlertAddressEdit->isEnabled());
    o.NewDevicesAlertCheck->click();
    o.NewDevicesMailCheck->click();
    EXPECT_TRUE(p.main.options().options().alertNewDevices && p.main.options().options().alertByEmail);
    EXPECT_TRUE(o.AlertAddressEdit->isEnabled());
    p.main.options().update([](QrvnOptions &opt) {
        opt.alertEmailAddress = s("admin@example.org");
        opt.historyDatabase.clear();
    });
    EXPECT_EQ(o.AlertAddressEdit->text(), s("admin@example.org"));
    EXPECT_EQ(o.HistoryDatabaseEdit->text(), QString());

    for (QWidget *control : {static_cast<QWidget *>(o.HistoryDatabaseEdit), static_cast<QWidget *>(o.SiteNameEdit),
                             static_cast<QWidget *>(o.KeepDaysSpin), static_cast<QWidget *>(o.AlertAddressEdit)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_FALSE(control->accessibleName().isEmpty());
        bool labelled = false;
        for (const QLabel *label : o.HistoryPage->findChildren<QLabel *>())
            labelled = labelled || label->buddy() == control;
        EXPECT_TRUE(labelled);
        EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0);
    }
}

// The database's password is never shown and never written to the settings file: the database
// field shows the URL without it, the password field (empty: unchanged) replaces it, and the
// close puts it into the password file (here one in a scratch folder).
TEST(SettingsWindow, TheDatabasePasswordStaysOutOfTheWindowAndTheFile)
{
    RestoreDesignTheme restore;
    QTemporaryDir dir;
    QTemporaryDir secrets;
    ASSERT_TRUE(dir.isValid() && secrets.isValid());
    const QString passwordFile = secrets.filePath(s("pgpass"));
    const QByteArray oldPasswordFile = qgetenv("PGPASSFILE");
    const bool hadPasswordFile = qEnvironmentVariableIsSet("PGPASSFILE");
    qputenv("PGPASSFILE", QFile::encodeName(passwordFile));
    {
        writeFile(dir.path(), lines({"10.0.0.0", "0"}));
        Program p(settingsEngines(dir.path()));
        // As read from a file of an earlier version, with the password in the URL.
        p.main.options().update(
            [](QrvnOptions &o) { o.historyDatabase = s("postgresql://scanner:s3cret@db.example/inv"); });
        TQRVNOptionsForm &o = p.options;
        o.show();
        o.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&o));
        o.OptionsPager->setCurrentWidget(o.HistoryPage);
        EXPECT_EQ(o.HistoryDatabaseEdit->text(), s("postgresql://scanner@db.example/inv"));
        EXPECT_EQ(o.HistoryPasswordEdit->text(), QString());
        EXPECT_EQ(o.HistoryPasswordEdit->placeholderText(), s("unchanged"));
        EXPECT_EQ(o.HistoryPasswordEdit->echoMode(), QLineEdit::Password);
        EXPECT_EQ(o.HistoryPasswordEdit->accessibleName(), s("Password"));
        bool labelled = false;
        for (const QLabel *label : o.HistoryPage->findChildren<QLabel *>())
            labelled = labelled || (label->buddy() == o.HistoryPasswordEdit && label->text() == s("&Password"));
        EXPECT_TRUE(labelled);
        o.HistoryDatabaseEdit->setFocus();
        QTest::keyClick(o.HistoryDatabaseEdit, Qt::Key_Tab);
        EXPECT_EQ(o.focusWidget(), o.HistoryPasswordEdit);
        QTest::keyClick(o.HistoryPasswordEdit, Qt::Key_Tab);
        EXPECT_EQ(o.focusWidget(), o.SiteNameEdit);

        const auto database = [&] { return p.main.options().options().historyDatabase; };
        const auto finish = [&](QLineEdit *edit, const char *text) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, s(text));
            QTest::keyClick(edit, Qt::Key_Return);
        };
        // Another server keeps the password; a typed one replaces it; one typed into the URL
        // counts, and does not show.
        finish(o.HistoryDatabaseEdit, "postgresql://scanner@db2.example/inv");
        EXPECT_EQ(database(), s("postgresql://scanner:s3cret@db2.example/inv"));
        finish(o.HistoryPasswordEdit, "n3w:pw");
        EXPECT_EQ(database(), s("postgresql://scanner:n3w%3Apw@db2.example/inv"));
        EXPECT_EQ(o.HistoryDatabaseEdit->text(), s("postgresql://scanner@db2.example/inv"));
        o.HistoryPasswordEdit->clear();
        finish(o.HistoryDatabaseEdit, "postgresql://other:typed@db3.example/inv");
        EXPECT_EQ(database(), s("postgresql://other:typed@db3.example/inv"));
        EXPECT_EQ(o.HistoryDatabaseEdit->text(), s("postgresql://other@db3.example/inv"));

        p.main.close();
        const QStringList after = fileLines(dir.path());
        ASSERT_EQ(after.size(), SettingsLineCount + 1);
        EXPECT_FALSE(after.join(QLatin1Char('\n')).contains(s("typed")));
        EXPECT_TRUE(after.last().contains(s("historyDatabase=postgresql://other@db3.example/inv")));
        QFile stored(passwordFile);
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), QByteArray("db3.example:5432:inv:other:typed\n"));
    }
    if (hadPasswordFile)
        qputenv("PGPASSFILE", oldPasswordFile);
    else
        qunsetenv("PGPASSFILE");
}
