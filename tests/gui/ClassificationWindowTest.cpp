// Device classification as a user meets it in the main window: a scan over a fake LAN, a right
// click on a host, the type menus, the MAC library written at close and read again by the next
// run; and the summary windows behind "Statistics" and "Address Map".
#include "app/ui/QRVNUnit.h"
#include "common/ProgramDirectory.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Notify.h"
#include "common/ui/Ribbon.h"
#include "devices/DeviceTypes.h"
#include "devices/MacLibrary.h"
#include "devices/ui/DeviceTypeMenu.h"
#include "devices/ui/MACLibraryList.h"
#include "devices/ui/MainIPListMenu.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/HostListOps.h"
#include "hostlist/ui/HostListView.h"
#include "scan/NetworkScan.h"
#include "settings/Options.h"
#include "settings/ui/QRVNSettingsUnit.h"
#include "summaries/ui/AddressSpace.h"
#include "summaries/ui/StatisticsUnit.h"

#include "Controls.h"
#include "FakeLan.h"
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

using namespace app;
using namespace common;
using namespace devices;
using namespace hostlist;

namespace {

// The MAC the fake LAN gives a host: its last octet in hexadecimal.
QString MacOf(int host)
{
    return s("00-1A-2B-3C-4D-") + QStringLiteral("%1").arg(host, 2, 16, QLatin1Char('0')).toUpper();
}

Engines fakeEngines(const std::shared_ptr<FakeLan> &lan)
{
    Engines e;
    e.scan.localAddress = [] { return Ip(77); };
    e.scan.probe = FakeLan::probeOf(lan);
    return e;
}

// The file's bytes as text (all of them ASCII here), so a failure shows them readably.
QString fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : s("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The entries MACLibraryList shows under its group, one "MAC|type|subtype" text each.
QStringList shownEntries(const MACLibraryList &list)
{
    QStringList entries;
    const QTreeWidgetItem *group = list.topLevelItem(0);
    for (int i = 0; group && i < group->childCount(); ++i)
        entries.append(group->child(i)->text(0) + u'|' + group->child(i)->text(1) + u'|' + group->child(i)->text(2));
    return entries;
}

QAction *itemNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Collects what would go to the error box.
struct ErrorBoxCatcher
{
    ErrorBoxCatcher()
    {
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { messages.append(message); });
    }
    ~ErrorBoxCatcher() { SetErrorBoxPresenter(nullptr); }
    QStringList messages;
};

// One run of the program on a program directory: the main window and the options window, as
// the program creates them, over the fake LAN.
struct ProgramRun
{
    explicit ProgramRun(const std::shared_ptr<FakeLan> &lan)
        : main(std::make_unique<TNetworkScannerForm>(fakeEngines(lan))),
          options(std::make_unique<TQRVNOptionsForm>(main->options(), main->session(), main->macLibrary()))
    {
        main->setOptionsWindow(options.get());
    }
    ~ProgramRun()
    {
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        options.reset();
    }

    TNetworkScannerForm &w() const { return *main; }
    HostListModel &hosts() const { return main->hostList(); }
    HostListView *list() const { return Ctl<HostListView>(*main, "IPList"); }
    MainIPListMenu *hostMenu() const { return Ctl<MainIPListMenu>(*main, "MainIPListMenu"); }
    DeviceTypeMenu *typeMenu() const { return Ctl<DeviceTypeMenu>(*main, "DeviceTypeMenu"); }
    MACLibraryList *library() const { return Ctl<MACLibraryList>(*options, "MACLibraryList"); }

    void show()
    {
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    }

    // "Scan Network", then the MACs the coming MAC retrieval will put into the rows.
    void scan()
    {
        QSignalSpy finished(&main->scanController(), &ScanController::scanFinished);
        QTest::mouseClick(Ctl<RibbonButton>(*main, "NetworkScannerButton"), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(10000));
        for (int i = 0; i < hosts().groupRowCount(0); ++i) {
            const QString ip = hosts().cell(0, i, Column::DeviceIp);
            hosts().setCell(0, i, Column::Mac, MacOf(ip.section(u'.', 3).toInt()));
        }
    }

    // A right click with the mouse on the "DNS" cell of the host row with this address, as the
    // window system delivers it; the mouse stays where it clicked.
    void rightClick(int host)
    {
        int row = -1;
        for (int i = 0; i < hosts().groupRowCount(0); ++i) {
            if (hosts().cell(0, i, Column::DeviceIp) == Ip(host))
                row = i;
        }
        ASSERT_GE(row, 0) << host;
        const QModelIndex hostIndex = hosts().index(row, hosts().ColumnIndex(Column::Dns), hosts().index(0, 0));
        const QPoint at = list()->visualRect(list()->fromHostIndex(hostIndex)).center();
        const QPoint global = list()->viewport()->mapToGlobal(at);
        QCursor::setPos(global);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, global);
        QApplication::sendEvent(list()->viewport(), &event);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(hostMenu()));
    }

    void click(QMenu *menu, const char *text)
    {
        ASSERT_TRUE(menu->isVisible()) << text;
        QAction *action = itemNamed(menu, s(text));
        ASSERT_TRUE(action) << text;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    }

    void clickButton(StickyMenu *menu, const char *text)
    {
        ASSERT_TRUE(menu->isVisible()) << text;
        for (QToolButton *button : menu->barButtons()) {
            if (button->text() == s(text)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no button " << text;
    }

    // Right click, "Device Type", the type, then the subtype when there is one.
    void classify(int host, const char *type, const char *subtype = nullptr)
    {
        rightClick(host);
        click(hostMenu(), "Device Type");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(typeMenu()));
        click(typeMenu(), type);
        if (!subtype)
            return;
        StickyMenu *sub = typeMenu()->subtypeMenu(FindDeviceType(s(type))->subtypeMenu);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sub));
        click(sub, subtype);
    }

    // The title bar's close button.
    void close() { QTest::mouseClick(Ctl<Ribbon>(*main, "ToolBarPager")->titleBar()->closeButton(), Qt::LeftButton); }

    QString cell(int host, const QString &column) const
    {
        for (int i = 0; i < hosts().groupRowCount(0); ++i) {
            if (hosts().cell(0, i, Column::DeviceIp) == Ip(host))
                return hosts().cell(0, i, column);
        }
        return s("<no row>");
    }

    std::unique_ptr<TNetworkScannerForm> main;
    std::unique_ptr<TQRVNOptionsForm> options;
};

class ClassificationWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        lan->setAlive(Ips({10, 20, 30}));
    }

    QString libraryPath() const { return dir.filePath(s("QRVNMACLibrary.txt")); }

    QTemporaryDir dir;
    ProgramDirectoryOverride useDir{dir.path()};
    std::shared_ptr<FakeLan> lan = std::make_shared<FakeLan>();
    ErrorBoxCatcher errors;
};

// Classify two hosts, add them to the library, close: the file holds them in comma text, the
// newest on top, and the next run shows them and labels the hosts of its own scan.
TEST_F(ClassificationWindow, ClassifiedHostsAreWrittenAtCloseAndKnownToTheNextRun)
{
    const qint64 noticesBefore = NotifyToast::shownCount();
    {
        ProgramRun run(lan);
        run.show();
        run.scan();
        EXPECT_TRUE(shownEntries(*run.library()).isEmpty());

        run.classify(20, "Server", "Web Server");
        EXPECT_EQ(run.cell(20, Column::DeviceType), s("Server"));
        EXPECT_EQ(run.cell(20, Column::SubType), s("Web Server"));
        EXPECT_FALSE(run.typeMenu()->isVisible());
        run.rightClick(20);
        run.click(run.hostMenu(), "Add to MAC Library");
        EXPECT_EQ(run.w().statusText(), s("Add to Library Finished"));
        EXPECT_EQ(NotifyToast::history().last().text, s("MAC Association finished"));

        run.classify(10, "Router");
        EXPECT_EQ(run.cell(10, Column::DeviceType), s("Router"));
        run.rightClick(10);
        run.click(run.hostMenu(), "Add to MAC Library");
        // The options window's list follows the library while the run goes on.
        EXPECT_EQ(shownEntries(*run.library()),
                  (QStringList{MacOf(10) + s("|Router|"), MacOf(20) + s("|Server|Web Server")}));
        EXPECT_EQ(NotifyToast::shownCount() - noticesBefore, 2);
        EXPECT_FALSE(QFile::exists(libraryPath())); // nothing is written before the close

        run.close();
        EXPECT_FALSE(run.w().isVisible());
    }
    EXPECT_EQ(fileBytes(libraryPath()), s("00-1A-2B-3C-4D-0A,Router,\r\n00-1A-2B-3C-4D-14,Server,\"Web Server\"\r\n"));

    ProgramRun next(lan);
    EXPECT_EQ(shownEntries(*next.library()),
              (QStringList{MacOf(10) + s("|Router|"), MacOf(20) + s("|Server|Web Server")}));
    next.show();
    next.scan();
    EXPECT_EQ(ApplyMacLibrary(next.hosts(), 0, next.w().macLibrary()), 2);
    EXPECT_EQ(next.cell(10, Column::DeviceType), s("Router"));
    EXPECT_EQ(next.cell(20, Column::DeviceType), s("Server"));
    EXPECT_EQ(next.cell(20, Column::SubType), s("Web Server"));
    EXPECT_EQ(next.cell(30, Column::DeviceType), QString());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
}

// What the file holds at start, what the list shows, and what the close writes back.
TEST_F(ClassificationWindow, LibraryFileAtStartAndAtClose)
{
    struct Case
    {
        const char *name;
        const char *file; // nullptr: no file
        QStringList shown;
        QString written;
    };
    const QList<Case> cases = {
        {"missing", nullptr, {}, {}},
        {"empty", "", {}, {}},
        // Hand-edited: LF line ends, no end after the last line, an unquoted subtype.
        {"hand-edited",
         "00-01,Server,Web Server\n00-02,Router,",
         {s("00-01|Server|Web"), s("00-02|Router|")},
         s("00-01,Server,Web,Server\r\n00-02,Router,\r\n")},
    };
    for (const Case &c : cases) {
        QFile::remove(libraryPath());
        if (c.file) {
            ASSERT_TRUE(writeFile(libraryPath(), c.file)) << c.name;
        }
        ProgramRun run(lan);
        EXPECT_EQ(shownEntries(*run.library()), c.shown) << c.name;
        EXPECT_EQ(run.library()->topLevelItem(0)->text(0), s("Library")) << c.name;
        run.show();
        run.close();
        EXPECT_EQ(fileBytes(libraryPath()), c.written) << c.name;
    }
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
}

// A library that cannot be written is reported and the window closes all the same; a file that
// could not be read at start is reported then and left as it was at close.
TEST_F(ClassificationWindow, FailingLibraryFileIsShownAndTheCloseGoesOn)
{
    {
        // The program directory vanished during the run.
        const QString gone = dir.filePath(s("gone"));
        ASSERT_TRUE(QDir().mkdir(gone));
        const ProgramDirectoryOverride useGone(gone);
        ProgramRun run(lan);
        run.show();
        run.scan();
        run.classify(10, "Printer");
        run.rightClick(10);
        run.click(run.hostMenu(), "Add to MAC Library");
        ASSERT_TRUE(QDir(gone).removeRecursively());
        run.close();
        EXPECT_FALSE(run.w().isVisible());
        ASSERT_EQ(errors.messages.size(), 1);
        EXPECT_TRUE(errors.messages.first().startsWith(s("Cannot write ") + gone + s("/QRVNMACLibrary.txt")))
            << errors.messages.first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(gone));
    }
    errors.messages.clear();
    {
        // Something that is no file stands where the library belongs.
        ASSERT_TRUE(QDir().mkdir(libraryPath()));
        ProgramRun run(lan);
        ASSERT_EQ(errors.messages.size(), 1);
        EXPECT_TRUE(errors.messages.first().startsWith(s("Cannot read ") + libraryPath()))
            << errors.messages.first().toStdString();
        EXPECT_TRUE(shownEntries(*run.library()).isEmpty());
        run.show();
        run.close();
        EXPECT_FALSE(run.w().isVisible());
        ASSERT_EQ(errors.messages.size(), 2);
        EXPECT_TRUE(errors.messages.last().startsWith(s("Cannot write ") + libraryPath()))
            << errors.messages.last().toStdString();
        EXPECT_TRUE(QFileInfo(libraryPath()).isDir());
    }
}

// A row that is gone when the menu acts: "Index out of bounds", nothing changes, and the list
// goes on working, whether "Remove IP" or a new scan took the row away.
TEST_F(ClassificationWindow, ActionOnAVanishedRowIsRefusedAndTheListStaysUsable)
{
    ProgramRun run(lan);
    run.show();
    run.scan();
    run.rightClick(30);
    run.clickButton(run.hostMenu(), "Remove IP");
    EXPECT_FALSE(run.hostMenu()->isVisible());
    ASSERT_EQ(run.hosts().groupRowCount(0), 2);
    EXPECT_EQ(run.list()->model()->rowCount(run.list()->model()->index(0, 0)), 2);

    // The menu again without a new right click names the removed position.
    const QList<HostRow> rows = run.hosts().group(0).rows;
    run.hostMenu()->popup(QCursor::pos());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(run.hostMenu()));
    run.click(run.hostMenu(), "Clean Type");
    EXPECT_EQ(errors.messages, QStringList{s("Index out of bounds")});
    EXPECT_EQ(run.hosts().group(0).rows, rows);
    EXPECT_FALSE(run.hosts().isUpdating());

    // A scan while the menu is open takes the clicked row away.
    run.rightClick(20);
    lan->setAlive(Ips({10}));
    QSignalSpy finished(&run.w().scanController(), &ScanController::scanFinished);
    Ctl<QAction>(run.w(), "Scan_Network")->trigger();
    ASSERT_TRUE(finished.wait(10000));
    ASSERT_EQ(run.hosts().groupRowCount(0), 1);
    ASSERT_TRUE(run.hostMenu()->isVisible());
    run.w().setStatusText(QString());
    run.click(run.hostMenu(), "Add to MAC Library");
    EXPECT_EQ(errors.messages, (QStringList{s("Index out of bounds"), s("Index out of bounds")}));
    EXPECT_EQ(run.w().macLibrary().count(), 0);
    EXPECT_EQ(run.w().statusText(), QString());

    run.classify(10, "Router");
    EXPECT_EQ(run.cell(10, Column::DeviceType), s("Router"));
    EXPECT_EQ(errors.messages.size(), 2);
}

// Without a mouse: the menu key on the current host row, arrows and Return through the host
// menu, the type menu and a subtype menu. The menus' icons are the window's small icons.
TEST_F(ClassificationWindow, KeyboardClassifiesTheCurrentHost)
{
    ProgramRun run(lan);
    run.show();
    run.scan();
    HostListView *list = run.list();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }, 2000));
    // Down moves from the group row through the host rows to the second one (.20).
    for (int i = 0; i < 4 && list->currentRowInGroup() != 1; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentRowInGroup(), 1);

    // The menu key reaches the focused widget as a keyboard context-menu request.
    const auto menuKey = [&run] {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_EQ(focus, run.list());
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), focus->mapToGlobal(QPoint()));
        QApplication::sendEvent(focus, &event);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(run.hostMenu()));
    };
    menuKey();
    QTest::keyClick(run.hostMenu(), Qt::Key_Down);
    EXPECT_EQ(run.hostMenu()->activeAction()->text(), s("Device Type"));
    QTest::keyClick(run.hostMenu(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(run.typeMenu()));
    QTest::keyClick(run.typeMenu(), Qt::Key_Down);
    QTest::keyClick(run.typeMenu(), Qt::Key_Down);
    EXPECT_EQ(run.typeMenu()->activeAction()->text(), s("Server"));
    QTest::keyClick(run.typeMenu(), Qt::Key_Return);
    StickyMenu *server = run.typeMenu()->subtypeMenu(s("ServerPopup"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(server));
    QTest::keyClick(server, Qt::Key_Down);
    QTest::keyClick(server, Qt::Key_Down);
    QTest::keyClick(server, Qt::Key_Return);
    EXPECT_EQ(run.cell(20, Column::DeviceType), s("Server"));
    EXPECT_EQ(run.cell(20, Column::SubType), s("Web Server"));
    EXPECT_FALSE(run.typeMenu()->isVisible());
    EXPECT_FALSE(server->isVisible());

    ASSERT_TRUE(QTest::qWaitFor([list] { return list->hasFocus(); }, 2000));
    menuKey();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(run.hostMenu(), Qt::Key_Down);
    EXPECT_EQ(run.hostMenu()->activeAction()->text(), s("Add to MAC Library"));
    QTest::keyClick(run.hostMenu(), Qt::Key_Return);
    EXPECT_EQ(run.w().macLibrary().entries(), (QList<QStringList>{{MacOf(20), s("Server"), s("Web Server")}}));
    EXPECT_EQ(run.w().statusText(), s("Add to Library Finished"));

    // The menus' pictures are the main window's small icons.
    EXPECT_EQ(run.hostMenu()->AddToMACLibrary->icon().cacheKey(), run.w().smallIcon(33).cacheKey());
    EXPECT_EQ(itemNamed(run.typeMenu(), s("Router"))->icon().cacheKey(), run.w().smallIcon(17).cacheKey());
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
}

// "Statistics" and "Address Map" show the real windows over the scanned list; the grouping
// chosen in the options window decides how vendor names are counted at the next show.
TEST_F(ClassificationWindow, StatisticsAndAddressMapShowTheScannedList)
{
    ProgramRun run(lan);
    TStatisticsForm statistics(run.hosts(), run.w().options());
    auto map = std::make_unique<TAddressSpaceForm>(run.hosts(), run.main.get());
    run.w().setSummaryWindows(&statistics, map.get());
    run.show();
    run.scan();
    const QList<std::pair<const char *, const char *>> hosts = {
        {"Router", "Hon Hai Precision Ind. Co. Ltd"}, {"Printer", "Hon Hai Precision Ind. Co., Ltd."}, {"Router", ""}};
    for (int i = 0; i < hosts.size(); ++i) {
        run.hosts().setCell(0, i, Column::DeviceType, s(hosts.at(i).first));
        run.hosts().setCell(0, i, Column::MacOui, s(hosts.at(i).second));
    }

    const auto shownGroup = [&statistics](const char *caption) {
        QStringList rows;
        for (int g = 0; g < statistics.StatisticsList->topLevelItemCount(); ++g) {
            const QTreeWidgetItem *group = statistics.StatisticsList->topLevelItem(g);
            if (group->text(TStatisticsForm::GroupColumn) != s(caption))
                continue;
            for (int i = 0; i < group->childCount(); ++i)
                rows.append(group->child(i)->text(TStatisticsForm::ItemColumn) + u'|' +
                            group->child(i)->text(TStatisticsForm::ValueColumn));
        }
        return rows;
    };
    auto *button = Ctl<RibbonButton>(run.w(), "StatisticsButton");
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(statistics.isVisible());
    EXPECT_EQ(shownGroup("IP"), QStringList{s("Number of IP's Found|3")});
    EXPECT_EQ(shownGroup("Device Type"), (QStringList{s("Router|2"), s("Printer|1")}));
    EXPECT_EQ(shownGroup("MAC"),
              (QStringList{s("Hon Hai Precision Ind. Co. Ltd|1"), s("Hon Hai Precision Ind. Co., Ltd.|1"), s("|1")}));

    // "Activate Grouping" at level 3 merges the two names (two characters apart) ...
    statistics.hide();
    QTest::mouseClick(Ctl<QCheckBox>(*run.options, "MACOUIGrouping"), Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(shownGroup("MAC"), (QStringList{s("Hon Hai Precision Ind. Co. Ltd|2"), s("|1")}));

    // ... level 1 keeps them apart.
    statistics.hide();
    auto *level = Ctl<QSlider>(*run.options, "MACOUILevel");
    QTest::keyClick(level, Qt::Key_Left);
    QTest::keyClick(level, Qt::Key_Left);
    ASSERT_EQ(run.w().options().options().vendorGroupingLevel, 1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(shownGroup("MAC"),
              (QStringList{s("Hon Hai Precision Ind. Co. Ltd|1"), s("Hon Hai Precision Ind. Co., Ltd.|1"), s("|1")}));

    auto *mapButton = Ctl<RibbonButton>(run.w(), "AdvGlowButton1");
    ASSERT_TRUE(mapButton->isEnabled());
    QTest::mouseClick(mapButton, Qt::LeftButton);
    ASSERT_TRUE(map->isVisible());
    QList<int> listed;
    for (int row = 0; row < map->AddressSpaceGrid->rowCount(); ++row) {
        for (int column = 0; column < map->AddressSpaceGrid->columnCount(); ++column) {
            const QTableWidgetItem *item = map->AddressSpaceGrid->item(row, column);
            if (item && item->data(Qt::AccessibleTextRole).toString().contains(s(", in the host list")))
                listed.append(item->text().toInt());
        }
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (QList<int>{10, 20, 30}));
    EXPECT_TRUE(errors.messages.isEmpty()) << errors.messages.join(u'\n').toStdString();
    map.reset();
}

} // namespace
