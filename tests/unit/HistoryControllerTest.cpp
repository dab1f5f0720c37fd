// What a finished scan hands to the history, the alerts about new devices, and the controller
// over a real SQLite file in a scratch directory with a fake notifier. No packet is sent.
#include "history/HistoryController.h"

#include "common/LongOperation.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "devices/MacLibrary.h"
#include "history/HistoryDatabase.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "scan/NetworkScan.h"
#include "settings/Options.h"

#include "QtPrinters.h"
#include "QtTestApp.h"
#include "TestFiles.h"
#include "TestText.h"

#include <QDir>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace common;
using namespace history;
using namespace hostlist;
using namespace scan;
using namespace settings;

namespace {

struct Row
{
    const char *ip, *dns, *type, *subType, *ports, *mac, *vendor;
};

void AddRows(HostListModel &list, const QString &group, const QList<Row> &rows)
{
    const int g = list.addGroup(group);
    for (const Row &r : rows) {
        const int i = list.appendRow(g);
        list.appendCells(g, i, QStringList(kHostRowCells, QString()));
        list.setCell(g, i, Column::DeviceIp, s(r.ip));
        list.setCell(g, i, Column::Dns, s(r.dns));
        list.setCell(g, i, Column::DeviceType, s(r.type));
        list.setCell(g, i, Column::SubType, s(r.subType));
        list.setCell(g, i, Column::Ports, s(r.ports));
        list.setCell(g, i, Column::Mac, s(r.mac));
        list.setCell(g, i, Column::MacOui, s(r.vendor));
    }
}

SweepResult Sweep(std::initializer_list<int> answered, const QStringList &arpOnly = {})
{
    SweepResult last;
    last.network = s("192.0.2.0");
    for (int host : answered) {
        SweepAnswer answer;
        answer.address = 0xC0000200u + quint32(host);
        last.answers.push_back(answer);
    }
    last.arpOnly = arpOnly;
    return last;
}

struct Observation
{
    QString address, mac, name, nameSource, vendor, deviceType, subType, ports, foundBy;
    bool operator==(const Observation &) const = default;
};

void PrintTo(const Observation &o, std::ostream *os)
{
    *os << QStringList{o.address, o.mac, o.name, o.nameSource, o.vendor, o.deviceType, o.subType, o.ports, o.foundBy}
               .join(u'|')
               .toStdString();
}

QList<Observation> Observations(const ScanRecord &record)
{
    QList<Observation> out;
    for (const HostObservation &h : record.hosts)
        out.append({h.address, h.mac, h.name, h.nameSource, h.vendor, h.deviceType, h.subType, h.ports, h.foundBy});
    return out;
}

} // namespace

// Only the hosts this scan saw are recorded, each once, with the cells of its first row: a row an
// earlier scan left in the list is not this scan's, and a second row of the same address (a
// loaded report's other group) does not replace the first.
TEST(ScanRecordFromHostList, RecordsTheHostsThisScanSawWithTheirFirstRow)
{
    EnsureQtApp();
    HostListModel list;
    list.setColumns(StandardColumns());
    AddRows(list, s("Device IP"),
            {{"192.0.2.1", "nas.example", "Server", "NAS", "22,443", "00-1A-2B-3C-4D-5E", "Vendor A"},
             {"192.0.2.2", "gone.example", "", "", "", "00-1A-2B-3C-4D-02", "Vendor B"},
             {"192.0.2.3", "", "", "", "", "00-1A-2B-3C-4D-03", "Vendor C"},
             {" 192.0.2.5 ", "", "", "", "", "", ""}});
    AddRows(list, s("Other"), {{"192.0.2.1", "other.example", "", "", "", "00-00-00-00-00-99", ""}});
    const QDateTime time(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());

    const ScanRecord record = ScanRecordFromHostList(list, Sweep({1, 4, 1, 5}, Ips({3, 4})), s("Lab"), time);

    EXPECT_EQ(record.site, s("Lab"));
    EXPECT_EQ(record.network, s("192.0.2.0"));
    EXPECT_EQ(record.time, time);
    const QList<Observation> expected = {
        {Ip(1), s("00-1A-2B-3C-4D-5E"), s("nas.example"), s("DNS"), s("Vendor A"), s("Server"), s("NAS"), s("22,443"),
         s("echo")},
        {Ip(4), {}, {}, {}, {}, {}, {}, {}, s("echo")}, // answered, but its row is not in the list (yet)
        {Ip(5), {}, {}, {}, {}, {}, {}, {}, s("echo")},
        {Ip(3), s("00-1A-2B-3C-4D-03"), {}, {}, s("Vendor C"), {}, {}, {}, s("ARP")},
    };
    EXPECT_EQ(Observations(record), expected);

    // A scan that found nothing records the network with no host.
    EXPECT_TRUE(ScanRecordFromHostList(list, Sweep({}), {}, time).hosts.isEmpty());
}

TEST(AlertForNewDevices, TellsOnlyWhenAskedAndOnlyOfNewDevices)
{
    auto device = [](int host, const char *mac, const char *vendor, const char *name) {
        DeviceSummary d;
        d.address = Ip(host);
        d.mac = s(mac);
        d.vendor = s(vendor);
        d.name = s(name);
        return d;
    };
    RecordResult two;
    two.ok = true;
    two.newDevices = {device(7, "00-1A-2B-3C-4D-5E", "Vendor A", "cam.example"), device(9, "", "", "")};
    RecordResult many;
    many.ok = true;
    for (int h = 1; h <= 12; ++h)
        many.newDevices.append(device(h, "", "", ""));
    RecordResult failed = two;
    failed.ok = false;
    RecordResult none;
    none.ok = true;

    const struct
    {
        const char *what;
        RecordResult result;
        bool alert, mail;
        const char *address;
        bool notify, mailed;
        const char *summary;
        QStringList bodyLines;
    } cases[] = {
        {"alerts off", two, false, true, "admin@example.org", false, false, "", {}},
        {"notification only", two, true, false, "admin@example.org", true, false, "2 new devices on 192.0.2.0",
         lines({"192.0.2.7  00-1A-2B-3C-4D-5E  Vendor A  cam.example", "192.0.2.9"})},
        {"with e-mail", two, true, true, " admin@example.org ", true, true, "2 new devices on 192.0.2.0",
         lines({"192.0.2.7  00-1A-2B-3C-4D-5E  Vendor A  cam.example", "192.0.2.9"})},
        {"e-mail to no address", two, true, true, "", true, false, "2 new devices on 192.0.2.0",
         lines({"192.0.2.7  00-1A-2B-3C-4D-5E  Vendor A  cam.example", "192.0.2.9"})},
        {"e-mail to a bad address", two, true, true, "admin@localhost", true, false, "2 new devices on 192.0.2.0",
         lines({"192.0.2.7  00-1A-2B-3C-4D-5E  Vendor A  cam.example", "192.0.2.9"})},
        {"one device",
         [&] {
             RecordResult one = two;
             one.newDevices.removeLast();
             return one;
         }(),
         true, false, "", true, false, "A new device on 192.0.2.0",
         lines({"192.0.2.7  00-1A-2B-3C-4D-5E  Vendor A  cam.example"})},
        {"not recorded", failed, true, true, "admin@example.org", false, false, "", {}},
        {"nothing new", none, true, true, "admin@example.org", false, false, "", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QrvnOptions options;
        options.alertNewDevices = c.alert;
        options.alertByEmail = c.mail;
        options.alertEmailAddress = s(c.address);
        const NewDeviceAlert alert = AlertForNewDevices(c.result, s("192.0.2.0"), options);
        EXPECT_EQ(alert.notify, c.notify);
        EXPECT_EQ(alert.mail, c.mailed);
        if (c.notify) {
            EXPECT_EQ(alert.summary, s(c.summary));
            EXPECT_EQ(alert.body, c.bodyLines.join(u'\n'));
        }
        if (c.mailed) {
            EXPECT_EQ(alert.mailRequest.recipient, s("admin@example.org"));
            EXPECT_EQ(alert.mailRequest.subject, s(c.summary));
            EXPECT_EQ(alert.mailRequest.bodyLines, c.bodyLines);
        }
    }

    // The notification stays short; the e-mail lists every device.
    QrvnOptions options;
    options.alertNewDevices = true;
    options.alertByEmail = true;
    options.alertEmailAddress = s("admin@example.org");
    const NewDeviceAlert alert = AlertForNewDevices(many, s("192.0.2.0"), options);
    const QStringList body = alert.body.split(u'\n');
    ASSERT_EQ(body.size(), MaxListedInNotification + 1);
    EXPECT_EQ(body.at(MaxListedInNotification - 1), Ip(MaxListedInNotification));
    EXPECT_EQ(body.last(), s("and 2 more"));
    EXPECT_EQ(alert.mailRequest.bodyLines.size(), 12);
}

namespace {

struct FakeStatus : StatusSink
{
    QStringList texts;
    void setStatusText(const QString &text) override { texts.append(text); }
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void setTaskbarProgress(int, int) override {}
};

struct FakeHistoryView : HistoryView
{
    QStringList errors;
    void showHistoryError(const QString &message) override { errors.append(message); }
};

// A history controller over its own host list and options, recording into `database`.
struct HistoryRig
{
    explicit HistoryRig(const QString &database)
    {
        EnsureQtApp();
        list.setColumns(StandardColumns());
        HistoryEngines engines;
        engines.defaultDatabase = database;
        engines.desktopNotify = [this](const QString &summary, const QString &body, QObject *,
                                       const std::function<void(const QString &)> &) {
            notifications.append(summary + u'\n' + body);
        };
        controller = std::make_unique<HistoryController>(
            engines, ControllerContext{list, gate, status, options, session, library, [] { return QString(); }}, view);
    }

    // The list as a scan with MAC retrieval leaves it: one row per host.
    void scan(const QList<Row> &rows, std::initializer_list<int> answered)
    {
        list.clear();
        AddRows(list, s("Device IP"), rows);
        controller->record(Sweep(answered), QDateTime::currentDateTimeUtc());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->isRecording(); }, 10000));
    }

    HostListModel list;
    LongOperationGate gate;
    FakeStatus status;
    OptionsStore options;
    Session session;
    MacLibrary library;
    FakeHistoryView view;
    QStringList notifications;
    std::unique_ptr<HistoryController> controller;
};

const Row Nas = {"192.0.2.1", "nas.example", "", "", "", "00-1A-2B-3C-4D-01", "Vendor A"};
const Row Camera = {"192.0.2.7", "", "", "", "", "00-1A-2B-3C-4D-07", "Vendor B"};

// The controller's tests, each with a scratch directory for its history.
class HistoryControllerTest : public ScratchDirTest
{};

} // namespace

// A device is told about once: at the scan that first saw it, not at the next, and a device that
// moved to another address is no new device.
TEST_F(HistoryControllerTest, TellsOfEachNewDeviceOnce)
{
    HistoryRig rig(pathOf(s("history.sqlite")));
    rig.options.update([](QrvnOptions &o) { o.alertNewDevices = true; });

    rig.scan({Nas}, {1});
    EXPECT_EQ(rig.notifications, QStringList{s("A new device on 192.0.2.0\n192.0.2.1  00-1A-2B-3C-4D-01  Vendor A  "
                                               "nas.example")});
    rig.scan({Nas}, {1});
    EXPECT_EQ(rig.notifications.size(), 1);
    Row moved = Nas;
    moved.ip = "192.0.2.2";
    rig.scan({moved, Camera}, {2, 7});
    ASSERT_EQ(rig.notifications.size(), 2);
    EXPECT_EQ(rig.notifications.last(), s("A new device on 192.0.2.0\n192.0.2.7  00-1A-2B-3C-4D-07  Vendor B"));
    rig.scan({moved, Camera}, {2, 7});
    EXPECT_EQ(rig.notifications.size(), 2);
    EXPECT_TRUE(rig.view.errors.isEmpty()) << rig.view.errors.join(u'\n').toStdString();

    // With the alert off nothing is told, but the scans are still recorded.
    rig.options.update([](QrvnOptions &o) { o.alertNewDevices = false; });
    Row third = Camera;
    third.ip = "192.0.2.8";
    third.mac = "00-1A-2B-3C-4D-08";
    rig.scan({third}, {8});
    EXPECT_EQ(rig.notifications.size(), 2);
    rig.controller.reset();
    HistoryDatabase database(ParseDatabaseLocation(pathOf(s("history.sqlite"))).location);
    InventoryRequest request;
    request.network = s("192.0.2.0");
    const InventoryResult inventory = database.inventory(request);
    ASSERT_TRUE(inventory.ok) << inventory.error.toStdString();
    EXPECT_EQ(inventory.devices.size(), 3);
}

// A history that cannot be written is said once, not at every scan (the status text still says
// it each time), and the list stays as it was; once a scan is recorded again, a new failure is
// said again. "Record every scan" off records nothing.
TEST_F(HistoryControllerTest, SaysAFailureOnce)
{
    // A directory where the file should be: SQLite cannot open it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(s("blocked.sqlite")));
    HistoryRig rig(pathOf(s("blocked.sqlite")));
    rig.scan({Nas}, {1});
    rig.scan({Nas}, {1});
    ASSERT_EQ(rig.view.errors.size(), 1);
    EXPECT_TRUE(rig.view.errors.first().startsWith(s("Cannot open the history")))
        << rig.view.errors.first().toStdString();
    EXPECT_TRUE(rig.status.texts.contains(rig.view.errors.first()));
    EXPECT_EQ(rig.list.cell(0, 0, Column::DeviceIp), Ip(1));

    // A database text that does not read is said once too, naming no password.
    rig.options.update([](QrvnOptions &o) { o.historyDatabase = s("postgresql://u:s3cret@h/d?port=0"); });
    rig.scan({Nas}, {1});
    rig.scan({Nas}, {1});
    ASSERT_EQ(rig.view.errors.size(), 2);
    EXPECT_EQ(rig.view.errors.last().indexOf(s("s3cret")), -1);

    // Back to a file that works: recorded; the earlier failure would be said again.
    rig.options.update([&](QrvnOptions &o) { o.historyDatabase = pathOf(s("good.sqlite")); });
    rig.scan({Nas}, {1});
    EXPECT_EQ(rig.view.errors.size(), 2);
    rig.options.update([](QrvnOptions &o) { o.historyDatabase = s("postgresql://u:s3cret@h/d?port=0"); });
    rig.scan({Nas}, {1});
    EXPECT_EQ(rig.view.errors.size(), 3);

    rig.options.update([&](QrvnOptions &o) {
        o.historyDatabase.clear();
        o.recordScans = false;
    });
    rig.scan({Nas}, {1});
    EXPECT_EQ(rig.view.errors.size(), 3);
}

// "Keep scans for (days)": after a scan is recorded, scans older than that go, and with them the
// devices not seen since; 0 keeps everything.
TEST_F(HistoryControllerTest, KeepsOnlyTheDaysAsked)
{
    const QString path = pathOf(s("history.sqlite"));
    {
        HistoryDatabase database(ParseDatabaseLocation(path).location);
        ScanRecord old;
        old.network = s("192.0.2.0");
        old.time = QDateTime::currentDateTimeUtc().addDays(-3);
        HostObservation gone;
        gone.address = Ip(99);
        gone.mac = s("00-1A-2B-3C-4D-99");
        old.hosts = {gone};
        ASSERT_TRUE(database.record(old).ok);
    }
    auto addresses = [&] {
        HistoryDatabase database(ParseDatabaseLocation(path).location);
        InventoryRequest request;
        request.network = s("192.0.2.0");
        QStringList found;
        for (const DeviceSummary &device : database.inventory(request).devices)
            found.append(device.address);
        found.sort();
        return found;
    };
    // Each run ends with its controller, which waits for the purge queued behind the record.
    for (const int days : {0, 5, 2}) {
        SCOPED_TRACE(days);
        HistoryRig rig(path);
        rig.options.update([&](QrvnOptions &o) { o.keepDays = days; });
        rig.scan({Nas}, {1});
        rig.controller.reset();
        EXPECT_EQ(addresses(), days == 2 ? Ips({1}) : Ips({1, 99}));
        EXPECT_TRUE(rig.view.errors.isEmpty()) << rig.view.errors.join(u'\n').toStdString();
    }
}
