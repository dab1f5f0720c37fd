// The MAC retrieval as its controller runs it: over a fake resolver, a temporary program
// directory and a host list of its own; no packet is sent.
#include "mac/MacController.h"

#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "devices/MacLibrary.h"
#include "hostlist/HostList.h"
#include "net/HardwareAddress.h"
#include "scan/NetworkScan.h"
#include "settings/Options.h"

#include "QtPrinters.h"
#include "QtTestApp.h"
#include "TestText.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

using namespace common;
using namespace hostlist;
using namespace mac;
using namespace net;
using namespace scan;
using namespace settings;

namespace {

const QString Zero = QString::fromLatin1(NoMacText);

struct FakeWindow : StatusSink, MacView
{
    QStringList texts;
    int maximum = -1;
    QList<int> positions;
    QStringList shown;   // columns, in the order they were shown
    QStringList notices; // "title|text"
    QStringList errors;
    void setStatusText(const QString &t) override { texts.append(t); }
    void setProgressMaximum(int m) override { maximum = m; }
    void setProgressPosition(int p) override { positions.append(p); }
    void setTaskbarProgress(int, int) override {}
    void showColumn(const QString &caption) override { shown.append(caption); }
    void notify(const QString &title, const QString &text) override { notices.append(title + u'|' + text); }
    void showError(const QString &message) override { errors.append(message); }
};

// The neighbours: a fixed answer per address; every call is recorded with its thread. A held
// resolver waits until the test lets it go (bounded).
struct FakeResolver
{
    std::mutex mutex;
    QHash<QString, QString> answers;
    QList<QStringList> calls;
    QList<QThread *> threads;
    std::atomic<bool> held{false};

    MacResolver function()
    {
        return [this](const QStringList &addresses) {
            for (int i = 0; i < 1000 && held; ++i)
                QThread::msleep(5);
            const std::lock_guard lock(mutex);
            calls.append(addresses);
            threads.append(QThread::currentThread());
            QHash<QString, QString> out;
            for (const QString &a : addresses)
                out.insert(a, answers.value(a, Zero));
            return out;
        };
    }
};

HostRow Row(const QString &ip, const QString &type = {}, const QString &oui = {})
{
    HostRow r(kHostRowCells);
    r[1] = ip;   // "Device IP"
    r[5] = type; // "Device Type"
    r[9] = oui;  // "MAC OUI"
    return r;
}

class MacControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureQtApp();
        ASSERT_TRUE(dir.isValid());
        list.setColumns(StandardColumns());
        resolver.answers = {{s("192.0.2.1"), s("C8-0E-14-4C-A1-01")},
                            {s("192.0.2.7"), s("DC-A6-32-00-00-07")},
                            {s("192.0.2.100"), s("90-61-AE-00-01-00")}};
        makeController();
    }

    void makeController()
    {
        controller.reset();
        MacEngines engines;
        engines.localAddress = [this] { return local; };
        engines.resolve = resolver.function();
        const QString program = dir.path() + u'/';
        controller = std::make_unique<MacController>(
            engines, ControllerContext{list, gate, window, options, session, library, [program] { return program; }},
            window);
    }

    void setRows(const QList<HostRow> &rows)
    {
        list.clear();
        list.addGroup(s("Device IP"));
        for (const HostRow &r : rows) {
            const int i = list.appendRow(0);
            list.appendCells(0, i, r);
        }
    }

    void writeVendorList(const QByteArray &bytes)
    {
        QFile f(dir.path() + s("/qrvnoui.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Runs one retrieval to its end.
    void retrieve()
    {
        QSignalSpy done(controller.get(), &MacController::retrievalFinished);
        controller->retrieveMacAddresses();
        ASSERT_TRUE(done.wait(5000));
    }

    QStringList column(const char *caption) const
    {
        QStringList out;
        for (int i = 0; i < list.groupRowCount(0); ++i)
            out.append(list.cell(0, i, s(caption)));
        return out;
    }

    QTemporaryDir dir;
    HostListModel list;
    LongOperationGate gate;
    OptionsStore options;
    Session session;
    MacLibrary library;
    FakeWindow window;
    FakeResolver resolver;
    QString local = s("192.0.2.100");
    std::unique_ptr<MacController> controller;
};

TEST_F(MacControllerTest, WritesMacsLibraryAndVendorsInRowOrderFromOneLookupOffTheWindowThread)
{
    setRows({Row(s("192.0.2.7"), s("Old type"), s("old vendor")), Row(s("192.0.2.9"), s("Printer"), s("kept")),
             Row(s("192.0.2.1")), Row(s("192.0.2.100"))});
    // Two entries for one MAC: the later decides. A MAC the library does not know keeps its type.
    library.setEntries({{s("DC-A6-32-00-00-07"), s("Computer"), s("PC")},
                        {s("C8-0E-14-4C-A1-01"), s("Router"), QString()},
                        {s("DC-A6-32-00-00-07"), s("Media"), s("TV")}});
    writeVendorList("Vendors\r\n"
                    "DC-A6-32 First name\r\n"
                    "C8-0E-14\t  AVM GmbH\n"
                    "DC-A6-32 Raspberry Pi Trading Ltd\r"
                    "dc-a6-32 lower case never matches\r\n"
                    "90-61-AE\r\n");
    options.update([](QrvnOptions &o) { o.resolveManufacturers = true; });

    retrieve();

    EXPECT_EQ(column("MAC"),
              (QStringList{s("DC-A6-32-00-00-07"), Zero, s("C8-0E-14-4C-A1-01"), s("90-61-AE-00-01-00")}));
    EXPECT_EQ(column("Device Type"), (QStringList{s("Media"), s("Printer"), s("Router"), QString()}));
    EXPECT_EQ(column("Sub Type"), (QStringList{s("TV"), QString(), QString(), QString()}));
    // Leading spaces kept; an 8-character line empties the cell; no match keeps what was there.
    EXPECT_EQ(column("MAC OUI"), (QStringList{s("Raspberry Pi Trading Ltd"), s("kept"), s("  AVM GmbH"), QString()}));
    // One lookup for all rows, in row order, not on the window's thread.
    ASSERT_EQ(resolver.calls.size(), 1);
    EXPECT_EQ(resolver.calls.first(), (QStringList{s("192.0.2.7"), s("192.0.2.9"), s("192.0.2.1"), s("192.0.2.100")}));
    EXPECT_NE(resolver.threads.first(), QThread::currentThread());
    EXPECT_EQ(window.shown, (QStringList{s("MAC"), s("MAC OUI")}));
    EXPECT_EQ(window.maximum, 3);
    EXPECT_EQ(window.positions, (QList<int>{0, 3}));
    EXPECT_TRUE(window.notices.isEmpty());
    EXPECT_TRUE(window.texts.isEmpty()); // the status text is not the retrieval's
    EXPECT_FALSE(gate.isBusy());

    // A second run gives the same cells.
    const QList<HostRow> before = list.group(0).rows;
    retrieve();
    EXPECT_EQ(list.group(0).rows, before);
}

TEST_F(MacControllerTest, VendorsOnlyWithTheOptionAndAUsableList)
{
    const struct
    {
        const char *what;
        bool option;
        const char *file; // nullptr: no file
        const char *cell;
        bool columnShown;
    } cases[] = {
        {"option on, two lines", true, "x\r\nDC-A6-32 Pi\r\n", "Pi", true},
        {"option off", false, "x\r\nDC-A6-32 Pi\r\n", "earlier", false},
        {"one-line list counts as absent", true, "DC-A6-32 Pi\r\n", "earlier", false},
        {"empty list", true, "", "earlier", false},
        {"no list", true, nullptr, "earlier", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.path() + s("/qrvnoui.txt"));
        if (c.file)
            writeVendorList(c.file);
        options.update([&](QrvnOptions &o) { o.resolveManufacturers = c.option; });
        setRows({Row(s("192.0.2.7"), QString(), s("earlier"))});
        window.shown.clear();
        retrieve();
        EXPECT_EQ(column("MAC OUI"), QStringList{s(c.cell)});
        EXPECT_EQ(window.shown.contains(s("MAC OUI")), c.columnShown);
    }
}

TEST_F(MacControllerTest, WarnsOnceWhenTheFirstRowIsOfAnotherNetwork)
{
    const QString warning = s("The MAC Address reported will not be correct or even valid|"
                              "You are trying to retrieve the MAC of an alien network");
    const struct
    {
        const char *what;
        QString local;
        QStringList rows;
        int warnings;
    } cases[] = {
        {"first row elsewhere", s("192.168.1.20"), {s("10.0.0.5"), s("192.168.1.7")}, 1},
        {"first row here, later rows elsewhere", s("192.168.1.20"), {s("192.168.1.7"), s("10.0.0.5")}, 0},
        {"no address of our own", QString(), {s("192.168.1.7")}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        local = c.local;
        QList<HostRow> rows;
        for (const QString &ip : c.rows)
            rows.append(Row(ip));
        setRows(rows);
        window.notices.clear();
        retrieve();
        EXPECT_EQ(window.notices, QStringList(c.warnings, warning));
        // The warning does not stop it: every row has its MAC text.
        for (const QString &mac : column("MAC"))
            EXPECT_EQ(mac.size(), 17);
    }
}

TEST_F(MacControllerTest, RefusalsLeaveTheListAsItWas)
{
    // An empty list: a clear message, only the "MAC" column shown, nothing asked.
    list.clear();
    try {
        controller->retrieveMacAddresses();
        ADD_FAILURE() << "no error for an empty host list";
    } catch (const QrvnError &e) {
        EXPECT_EQ(e.message(), s("The host list is empty: scan a network first, then retrieve the MAC addresses."));
    }
    EXPECT_EQ(window.shown, QStringList{s("MAC")});
    EXPECT_TRUE(resolver.calls.isEmpty());
    EXPECT_FALSE(gate.isBusy());

    // A row too short for the "MAC" cell (from a damaged report): the error names it, nothing is
    // asked or written.
    setRows({Row(s("192.0.2.7")), HostRow{QString(), s("192.0.2.1")}});
    const QList<HostRow> before = list.group(0).rows;
    EXPECT_THROW(controller->retrieveMacAddresses(), QrvnError);
    EXPECT_EQ(list.group(0).rows, before);
    EXPECT_TRUE(resolver.calls.isEmpty());
    EXPECT_FALSE(gate.isBusy());

    // Another long operation: refused with its message, nothing shown or asked.
    setRows({Row(s("192.0.2.7"))});
    window.shown.clear();
    ASSERT_TRUE(gate.tryBegin(s("A scan")));
    controller->retrieveMacAddresses();
    EXPECT_EQ(window.texts, QStringList{gate.busyMessage()});
    EXPECT_TRUE(window.shown.isEmpty());
    EXPECT_TRUE(resolver.calls.isEmpty());
    gate.end(s("A scan"));
}

TEST_F(MacControllerTest, WindowKeepsRunningAndHoldsTheGateWhileNeighboursAreAsked)
{
    setRows({Row(s("192.0.2.7")), Row(s("192.0.2.1")), Row(s("192.0.2.9"))});
    resolver.held = true;
    QSignalSpy done(controller.get(), &MacController::retrievalFinished);
    controller->retrieveMacAddresses();
    EXPECT_TRUE(controller->isRunning());
    EXPECT_EQ(gate.current(), s("The MAC retrieval"));
    EXPECT_FALSE(gate.tryBegin(s("The port scan")));

    // The event loop goes on meanwhile; a row removed meanwhile (the host menu) does not shift
    // the MACs of the others, which are written by address.
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticked; }, 2000));
    EXPECT_TRUE(done.isEmpty());
    list.deleteRow(0, 0);
    resolver.held = false;
    ASSERT_TRUE(done.wait(5000));
    EXPECT_EQ(column("MAC"), (QStringList{s("C8-0E-14-4C-A1-01"), Zero}));
    EXPECT_FALSE(gate.isBusy());
}

TEST_F(MacControllerTest, FollowsAScanOnlyWithTheSwitchOnAndRowsToDo)
{
    const struct
    {
        const char *what;
        bool resolveMacs;
        bool rows;
        int lookups;
    } cases[] = {
        {"switch on", true, true, 1},
        {"switch off", false, true, 0},
        {"scan left no row", true, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        resolver.calls.clear();
        window.errors.clear();
        options.update([&](QrvnOptions &o) { o.resolveMacAddresses = c.resolveMacs; });
        setRows(c.rows ? QList<HostRow>{Row(s("192.0.2.1"))} : QList<HostRow>{});
        QSignalSpy done(controller.get(), &MacController::retrievalFinished);
        controller->scanFinished(SweepResult());
        // The gate is taken at once, before anything else that waits for it can start.
        EXPECT_EQ(gate.isBusy(), c.lookups > 0);
        if (c.lookups > 0) {
            ASSERT_TRUE(done.wait(5000));
        }
        EXPECT_EQ(resolver.calls.size(), c.lookups);
        EXPECT_TRUE(window.errors.isEmpty());
    }
}

} // namespace
