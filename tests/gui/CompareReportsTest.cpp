// "Compare with…" as a user meets it: the Reports button, the menu, the compare dialog and the
// "What changed" view, all by keyboard, over reports in a storage directory of the test's own.
// No packet leaves the process.
#include "app/ui/QRVNUnit.h"
#include "common/ProgramDirectory.h"
#include "common/Session.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "reports/ReportController.h"
#include "reports/ui/CompareReportsDialog.h"

#include "Controls.h"
#include "FakeLan.h"
#include "QtPrinters.h"
#include "SharingDialogTest.h"
#include "TestText.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace app;
using namespace common;
using namespace reports;

namespace {

// Drives "Compare with…" end to end through the main window by keyboard, over report files in a
// temporary directory that stands in as the program directory. The fixture writes stored reports
// with put(), creates the window with open() over an echo probe that answers the addresses in the
// shared `alive` list, then scans and saves as each test needs. Messages meant for the error box
// are collected in `errors`, so each test can demand none or exactly one. SetUp must run before
// open(), because the directory override and the presenter have to be in place when the window is
// built. RouterMac is the gateway MAC set before saving; the saved report's name starts with it.
const QString RouterMac = s("C8-0E-14-4C-A1-01");

// The hosts in `alive` answer at once.
Engines fakeEngines(const std::shared_ptr<QStringList> &alive)
{
    // The local address is itself one of the default alive hosts, so a scan with the SetUp list
    // finds .1, .10 and .100.
    Engines e;
    e.scan.localAddress = [] { return s("192.0.2.100"); };
    e.scan.probe = FakeEchoProbe(alive);
    return e;
}

// Builds report bytes: a format line, the header (name;created;updated;), the column line, a Notes
// line, three blank lines, then one row per address in the second field. For example, header
// "Monday;1/9/26;1/12/26;" is shown as "monday (1/12/26)", and the heading quotes "Monday" with
// both dates.
QByteArray Report(const char *header, const QList<const char *> &addresses)
{
    QByteArray bytes =
        QByteArray("qRVN;1.4.0.0\r\n") + header +
        "\r\nDefault;Status;Device IP;DNS;Time;TTL;Device Type;Sub Type;Ports;MAC;MAC OUI;\r\nNotes\r\n\r\n\r\n\r\n";
    // Each row carries only the address, a 1 and a 128; every other field is left empty.
    for (const char *a : addresses)
        bytes += QByteArray(",") + a + ",,1,128,,,,,,,,\r\n";
    return bytes;
}

class CompareReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(storage.isValid());
        // Saved reports and stored ones share one directory, so a save becomes a choice in the
        // compare boxes.
        m_directory = std::make_unique<ProgramDirectoryOverride>(storage.path());
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { errors.append(message); });
        *alive = {s("192.0.2.1"), s("192.0.2.10"), s("192.0.2.100")};
    }

    void TearDown() override
    {
        // The window is destroyed first, so it never outlives the presenter and directory override
        // it was created under.
        w.reset();
        SetErrorBoxPresenter(nullptr);
        m_directory.reset();
    }

    void put(const char *name, const QByteArray &bytes)
    {
        // The file closes when the QFile goes out of scope; only the open is checked, not the
        // write.
        QFile file(storage.filePath(s(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    void open()
    {
        w = std::make_unique<TNetworkScannerForm>(fakeEngines(alive));
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // Activation lets later key clicks reach focused widgets inside this window.
        w->activateWindow();
    }

    void scan()
    {
        // The spy exists before the click, so a scan that finishes at once is not missed.
        QSignalSpy finished(&w->scanController(), &ScanController::scanFinished);
        Ctl<RibbonButton>(*w, "NetworkScannerButton")->click();
        ASSERT_TRUE(finished.wait(10000));
    }

    // Space on the focused Reports button drops its menu down; Down moves to "Compare with…"
    // and Return chooses it. Gives the compare dialog it opens.
    CompareReportsDialog *chooseCompareFromTheMenu()
    {
        auto *button = Ctl<RibbonButton>(*w, "ReportsPopUpButton");
        QMenu *menu = Ctl<QMenu>(*w, "ReportsPopUp");
        QAction *compare = Ctl<QAction>(*w, "CompareReportsAction");
        button->setFocus(Qt::TabFocusReason);
        bool chosen = false;
        // These steps are queued before the Space press, so they run once the menu is up even
        // while the press is still being handled. Escape closes the menu when ten Down presses do
        // not reach the item, so the test cannot hang in an open menu.
        QTimer::singleShot(0, menu, [&] {
            if (!QTest::qWaitForWindowExposed(menu))
                return;
            for (int i = 0; i < 10 && menu->activeAction() != compare; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            chosen = menu->activeAction() == compare;
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_TRUE(chosen) << "the keyboard did not reach \"Compare with…\"";
        auto *dialog = w->findChild<CompareReportsDialog *>(s("CompareReportsDialog"));
        // When the dialog appears, the test waits until focus is inside it, because the tests send
        // later keys to QApplication::focusWidget(). A null result is left to the caller's ASSERT.
        if (dialog && QTest::qWaitForWindowExposed(dialog)) {
            dialog->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([dialog] { return dialog->isAncestorOf(QApplication::focusWidget()); }, 2000));
        }
        return dialog;
    }

    // The name of the label a screen reader gives for `control`.
    static QString labelOf(QWidget *control)
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
        if (!iface)
            return QString();
        // Only the first Label relation is used; no interface or no label gives an empty string.
        for (const auto &[other, relation] : iface->relations(QAccessible::Label))
            return other->text(QAccessible::Name);
        return QString();
    }

    static QStringList items(QComboBox *box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts.append(box->itemText(i));
        return texts;
    }

    QStringList addresses() const
    {
        QStringList values;
        const HostListModel &list = w->hostList();
        // The groupCount check makes an empty list, as before any scan, give no addresses rather
        // than read group 0.
        for (int i = 0; list.groupCount() > 0 && i < list.groupRowCount(0); ++i)
            values.append(list.cell(0, i, s("Device IP")));
        return values;
    }

    QTemporaryDir storage;
    std::shared_ptr<QStringList> alive = std::make_shared<QStringList>();
    QStringList errors;
    std::unique_ptr<TNetworkScannerForm> w;

private:
    std::unique_ptr<ProgramDirectoryOverride> m_directory;
};

TEST_F(CompareReports, TwoStoredReportsOfOneNetworkByKeyboard)
{
    put("monday.qrvn", Report("Monday;1/9/26;1/12/26;", {"192.0.2.1", "192.0.2.50", "192.0.2.100"}));
    put("lab.qrvn", Report(";1/7/26;1/8/26;", {"198.51.100.1"}));
    open();
    // With no report of this run saved yet the item is there, after the stored ones.
    QAction *compare = Ctl<QAction>(*w, "CompareReportsAction");
    EXPECT_EQ(compare->text(), s("Compare with…"));
    EXPECT_TRUE(compare->isEnabled());
    EXPECT_EQ(Ctl<QMenu>(*w, "ReportsPopUp")->actions().last(), compare);

    scan();
    w->session().setGateway(s("192.0.2.1"), RouterMac);
    // Saving names the report after the gateway MAC and network; the Reports menu keeps Compare as
    // its last item afterwards.
    Ctl<QAction>(*w, "Menu_Save")->trigger(); // C8-0E-14-4C-A1-01-192.0.2.0: .1, .10, .100
    ASSERT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    EXPECT_EQ(Ctl<QMenu>(*w, "ReportsPopUp")->actions().last(), compare);

    CompareReportsDialog *dialog = chooseCompareFromTheMenu();
    ASSERT_TRUE(dialog);
    auto *earlier = Ctl<QComboBox>(*dialog, "CompareEarlierBox");
    auto *later = Ctl<QComboBox>(*dialog, "CompareLaterBox");
    // The earlier side starts at the first report of the list's network; the later side offers
    // only what belongs to the same network.
    const QString today = w->reportController().locale().toString(QDate::currentDate(), QLocale::ShortFormat);
    EXPECT_EQ(items(earlier), (QStringList{s("C8-0E-14-4C-A1-01-192.0.2.0 (") + today + s(")"), s("lab (1/8/26)"),
                                           s("monday (1/12/26)")}));
    EXPECT_EQ(earlier->currentIndex(), 0);
    EXPECT_EQ(items(later), (QStringList{s("The list on show"), s("monday (1/12/26)")}));
    EXPECT_EQ(QApplication::focusWidget(), earlier);

    // Every control is reached by Tab and read as shown: a box by its text and its label.
    QStringList names;
    for (QWidget *reached : tabCycle(dialog))
        names.append(accessibleNameOf(reached));
    EXPECT_EQ(names, (QStringList{earlier->currentText(), later->currentText(), s("Compare"), s("Cancel")}));
    EXPECT_EQ(QApplication::focusWidget(), earlier);
    EXPECT_EQ(labelOf(earlier), s("Earlier report"));
    EXPECT_EQ(labelOf(later), s("Later report"));

    // "lab" pairs with nothing: "Compare" cannot be pressed, and the note says why.
    QTest::keyClick(earlier, Qt::Key_Down);
    EXPECT_TRUE(items(later).isEmpty());
    EXPECT_FALSE(Ctl<QPushButton>(*dialog, "CompareButton")->isEnabled());
    EXPECT_EQ(Ctl<QLabel>(*dialog, "CompareNote")->text(), s("Nothing else of this network to compare it with."));
    QTest::keyClick(earlier, Qt::Key_Up);

    // Alt+L to the later side, Down to "monday", Return compares.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::AltModifier);
    ASSERT_EQ(QApplication::focusWidget(), later);
    QTest::keyClick(later, Qt::Key_Down);
    EXPECT_EQ(later->currentText(), s("monday (1/12/26)"));
    QTest::keyClick(later, Qt::Key_Return);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();

    auto *list = Ctl<QTreeWidget>(*w, "WhatChangedList");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    QStringList rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows.append(list->topLevelItem(i)->text(0) + u' ' + list->topLevelItem(i)->text(1));
    // Earlier holds .1, .10 and .100 and monday holds .1, .50 and .100, so .50 is New and .10 is
    // Gone; the addresses in both are not listed.
    EXPECT_EQ(rows, (QStringList{s("New 192.0.2.50"), s("Gone 192.0.2.10")}));
    const QString heading = Ctl<QLabel>(*w, "WhatChangedHeading")->text();
    EXPECT_TRUE(heading.startsWith(s("Network 192.0.2.0\nEarlier: C8-0E-14-4C-A1-01-192.0.2.0, created on ")))
        << heading.toStdString();
    EXPECT_TRUE(heading.endsWith(s("\nLater: monday, \"Monday\", created on 1/9/26, last updated 1/12/26")))
        << heading.toStdString();
    // Comparing changes neither the list nor the report on show.
    EXPECT_EQ(addresses(), (QStringList{s("192.0.2.1"), s("192.0.2.10"), s("192.0.2.100")}));
    EXPECT_FALSE(w->session().reportLoaded());
}

TEST_F(CompareReports, AReportThatCannotBeReadSaysSoAndChangesNothing)
{
    // Two lines only, fewer than the four a report needs, so loading fails.
    put("broken.qrvn", "qRVN;1.4.0.0\r\n;1/2/26;1/2/26;\r\n");
    open();
    scan();
    const QStringList before = addresses();

    CompareReportsDialog *dialog = chooseCompareFromTheMenu();
    ASSERT_TRUE(dialog);
    // Its network is unknown, so the list on show is offered with it.
    EXPECT_EQ(Ctl<QComboBox>(*dialog, "CompareEarlierBox")->currentText(), s("broken (cannot be read)"));
    EXPECT_EQ(Ctl<QComboBox>(*dialog, "CompareLaterBox")->currentText(), s("The list on show"));
    // Return on the focused earlier box presses Compare with "The list on show" as the later side.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(s("Cannot load ") + storage.filePath(s("broken.qrvn")) +
                                          s(": a report has at least four lines")))
        << errors.first().toStdString();
    // A failed load creates no "What changed" view, and the stored file is left byte for byte as
    // it was.
    EXPECT_EQ(w->findChild<QTreeWidget *>(s("WhatChangedList")), nullptr);
    EXPECT_EQ(addresses(), before);
    QFile file(storage.filePath(s("broken.qrvn")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("qRVN;1.4.0.0\r\n;1/2/26;1/2/26;\r\n"));
}

TEST_F(CompareReports, ItemWaitsForAStoredReport)
{
    // The storage directory is empty and nothing is saved yet, so the item starts disabled; the
    // first save enables it.
    open();
    QAction *compare = Ctl<QAction>(*w, "CompareReportsAction");
    EXPECT_FALSE(compare->isEnabled());
    scan();
    Ctl<QAction>(*w, "Menu_Save")->trigger();
    EXPECT_TRUE(compare->isEnabled());
}

} // namespace
