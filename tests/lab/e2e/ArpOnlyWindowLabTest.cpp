// The main window with the real engines on the lab LAN: hosts that ignore ping, listed when the
// option asks for them, and "What changed" after a host stops and starts answering echo.
#include "LabManifest.h"

#include "app/ui/QRVNUnit.h"
#include "common/ProgramDirectory.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "hostlist/HostList.h"
#include "mac/MacController.h"
#include "net/NeighbourTable.h"
#include "scan/IPUtils.h"
#include "settings/Options.h"

#include "../../gui/Controls.h"
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <unistd.h>

using namespace app;
using namespace common;
using namespace net;
using namespace scan;
using namespace settings;

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

int RunLab(const QStringList &arguments)
{
    return QProcess::execute(s(QRVN_LAB_SH), arguments);
}

// Lets a silenced host answer echo again whatever way the test ends.
struct Unsilence
{
    QString address;
    ~Unsilence()
    {
        if (!address.isEmpty())
            RunLab({s("unsilence"), address});
    }
};

// Plugs an unplugged host in again whatever way the test ends.
struct Replug
{
    QString address;
    ~Replug()
    {
        if (!address.isEmpty())
            RunLab({s("plug"), address});
    }
};

class ArpOnlyWindowLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        lab = LabManifest::load();
        ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
        ASSERT_EQ(LocalAddress(), lab.env.value(s("WORKSTATION")))
            << "not running inside the lab's workstation namespace";
        if (geteuid() != 0)
            GTEST_SKIP() << "the neighbour table and the lab's hosts are changed as root";
        ASSERT_TRUE(program.isValid());
        // Settings, the vendor list and reports in a program directory of the test's own.
        ASSERT_TRUE(QFile::copy(lab.env.value(s("OUI_FILE")), program.filePath(s("qrvnoui.txt"))));
        m_directory = std::make_unique<ProgramDirectoryOverride>(program.path());
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { errors.append(message); });
        w = std::make_unique<TNetworkScannerForm>(Engines::real());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        ASSERT_TRUE(w->options().options().resolveMacAddresses);
        ASSERT_TRUE(w->options().options().resolveManufacturers);
    }

    void TearDown() override
    {
        w.reset();
        SetErrorBoxPresenter(nullptr);
        m_directory.reset();
    }

    // The neighbour entry the kernel holds for the address, if any (FAILED and INCOMPLETE ones
    // are not listed).
    static std::optional<NeighbourEntry> neighbour(const QString &address)
    {
        for (const NeighbourEntry &e : SystemNeighbourTable()->dump().entries)
            if (e.address == address)
                return e;
        return std::nullopt;
    }

    // One scan and the MAC step that follows it; gives the status text the scan ended with.
    QString scan()
    {
        QString finishedWith;
        ScanController *scan = &w->scanController();
        const QMetaObject::Connection c = QObject::connect(scan, &ScanController::scanFinished, w.get(),
                                                           [&] { finishedWith = w->statusText(); });
        QSignalSpy finished(scan, &ScanController::scanFinished);
        QSignalSpy macs(&w->macController(), &MacController::retrievalFinished);
        QTest::mouseClick(Ctl<RibbonButton>(*w, "NetworkScannerButton"), Qt::LeftButton);
        EXPECT_TRUE(finished.wait(15000)) << qPrintable(errors.join(u'\n'));
        EXPECT_TRUE(macs.wait(30000)) << qPrintable(errors.join(u'\n'));
        QObject::disconnect(c);
        return finishedWith;
    }

    // Forgets what the kernel knows of the address, so the next sweep asks ARP afresh.
    static void flushNeighbour(const QString &address)
    {
        ASSERT_EQ(QProcess::execute(s("ip"), {s("neigh"), s("flush"), s("to"), address}), 0);
    }

    const LabHost *host(const QString &address) const
    {
        for (const LabHost &h : lab.hosts)
            if (h.address == address)
                return &h;
        return nullptr;
    }

    // "What changed..." from the change indicator's own menu, opened from the keyboard; gives
    // the view's rows as "kind address".
    QStringList whatChanged()
    {
        auto *indicator = Ctl<ChangeIndicator>(*w, "StatusIndicator");
        QAction *action = Ctl<QAction>(*w, "WhatChangedAction");
        bool chosen = false;
        QTimer::singleShot(0, w.get(), [&] {
            QMenu *menu = nullptr;
            for (int i = 0; i < 100 && !menu; ++i) {
                menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                if (!menu)
                    QTest::qWait(20);
            }
            if (!menu)
                return;
            for (int i = 0; i < 5 && menu->activeAction() != action; ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            chosen = menu->activeAction() == action;
            QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
        });
        QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(2, 2), indicator->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(indicator, &menuKey);
        EXPECT_TRUE(chosen) << "the indicator's menu did not offer \"What changed...\"";
        QStringList rows;
        auto *list = w->findChild<QTreeWidget *>(s("WhatChangedList"));
        for (int i = 0; list && i < list->topLevelItemCount(); ++i)
            rows.append(list->topLevelItem(i)->text(0) + u' ' + list->topLevelItem(i)->text(1));
        return rows;
    }

    LabManifest lab;
    QTemporaryDir program;
    QStringList errors;
    std::unique_ptr<TNetworkScannerForm> w;

private:
    std::unique_ptr<ProgramDirectoryOverride> m_directory;
};

TEST_F(ArpOnlyWindowLab, SilentHostIsListedOnlyWithTheOptionMarkedWithItsMacAndVendor)
{
    const QStringList silent = lab.env.value(s("ECHO_SILENT")).split(u' ', Qt::SkipEmptyParts);
    ASSERT_FALSE(silent.isEmpty()) << "the lab names no echo-silent host";
    const QStringList echoing = lab.echoingAddresses();
    const HostListModel &list = w->hostList();

    // Off: the list and the status text are the sweep's alone.
    for (const QString &a : silent)
        flushNeighbour(a);
    EXPECT_EQ(scan(), s("Scan Finished - %1 Devices Found").arg(echoing.size()));
    EXPECT_EQ(columnOf(list, s("Device IP")), echoing);
    EXPECT_FALSE(columnOf(list, s("Time")).contains(s("ARP only")));

    // On: the silent hosts join the list, marked, with their true MAC and vendor.
    w->options().update([](QrvnOptions &o) { o.listArpOnlyHosts = true; });
    for (const QString &a : silent)
        flushNeighbour(a);
    EXPECT_EQ(scan(),
              s("Scan Finished - %1 Devices Found, %2 more by ARP only").arg(echoing.size()).arg(silent.size()));
    const QStringList addresses = columnOf(list, s("Device IP"));
    const QStringList times = columnOf(list, s("Time"));
    const QStringList macs = columnOf(list, s("MAC"));
    const QStringList vendors = columnOf(list, s("MAC OUI"));
    EXPECT_EQ(addresses.size(), echoing.size() + silent.size());
    for (const QString &a : silent) {
        const qsizetype row = addresses.indexOf(a);
        ASSERT_GE(row, 0) << qPrintable(a) << " is not listed";
        const LabHost *truth = host(a);
        ASSERT_TRUE(truth);
        EXPECT_EQ(times[row], s("ARP only")) << qPrintable(a);
        EXPECT_EQ(macs[row], truth->mac) << qPrintable(a);
        EXPECT_EQ(vendors[row], truth->vendor) << qPrintable(a);
        EXPECT_FALSE(truth->vendor.isEmpty()) << qPrintable(a) << ": pick an echo-silent host with a vendor";
    }
    // Every other row is an answer, with its answer time.
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        if (!silent.contains(addresses[i])) {
            EXPECT_NE(times[i], s("ARP only")) << qPrintable(addresses[i]);
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
}

TEST_F(ArpOnlyWindowLab, WhatChangedNamesTheHostThatStoppedAndStartedAnsweringEcho)
{
    // A plain host, neither the gateway nor this computer.
    QString target;
    for (const LabHost &h : lab.hosts)
        if (h.role == s("host"))
            target = h.address;
    ASSERT_FALSE(target.isEmpty());

    scan();
    ASSERT_TRUE(columnOf(w->hostList(), s("Device IP")).contains(target));

    Unsilence restore;
    ASSERT_EQ(RunLab({s("silence"), target}), 0);
    restore.address = target;
    scan();
    EXPECT_EQ(whatChanged(), QStringList{s("Gone ") + target});

    ASSERT_EQ(RunLab({s("unsilence"), target}), 0);
    restore.address.clear();
    scan();
    EXPECT_EQ(whatChanged(), QStringList{s("New ") + target});
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
}

// A host whose link goes down after a scan is gone at the next one, with "List hosts that
// ignore ping" on: the kernel still holds its neighbour entry (REACHABLE or STALE from the first
// scan), which must not count as an ARP answer. The host that drops echo stays listed.
TEST_F(ArpOnlyWindowLab, HostUnpluggedBetweenScansIsNamedGoneAndNotListedAsArpOnly)
{
    const QStringList silent = lab.env.value(s("ECHO_SILENT")).split(u' ', Qt::SkipEmptyParts);
    ASSERT_FALSE(silent.isEmpty()) << "the lab names no echo-silent host";
    QString target;
    for (const LabHost &h : lab.hosts)
        if (h.role == s("host"))
            target = h.address;
    ASSERT_FALSE(target.isEmpty());
    w->options().update([](QrvnOptions &o) { o.listArpOnlyHosts = true; });

    for (const QString &a : silent)
        flushNeighbour(a);
    scan();
    const QStringList first = columnOf(w->hostList(), s("Device IP"));
    ASSERT_TRUE(first.contains(target));
    for (const QString &a : silent)
        ASSERT_TRUE(first.contains(a)) << qPrintable(a);
    const std::optional<NeighbourEntry> before = neighbour(target);
    ASSERT_TRUE(before) << "the kernel holds no entry for " << qPrintable(target);

    Replug restore;
    ASSERT_EQ(RunLab({s("unplug"), target}), 0);
    restore.address = target;
    // The silent hosts were confirmed moments ago, still REACHABLE: as the host that left is.
    // Forgetting them lets this sweep ask ARP afresh, as a scan some time later would.
    for (const QString &a : silent)
        flushNeighbour(a);
    const QString status = scan();

    const QStringList addresses = columnOf(w->hostList(), s("Device IP"));
    EXPECT_FALSE(addresses.contains(target)) << "the unplugged host is listed (state " << before->state << ")";
    for (const QString &a : silent)
        EXPECT_TRUE(addresses.contains(a)) << qPrintable(a);
    EXPECT_EQ(status, s("Scan Finished - %1 Devices Found, %2 more by ARP only")
                          .arg(lab.echoingAddresses().size() - 1)
                          .arg(silent.size()));
    EXPECT_EQ(whatChanged(), QStringList{s("Gone ") + target});

    ASSERT_EQ(RunLab({s("plug"), target}), 0);
    restore.address.clear();
    EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
}

} // namespace
