// The history database on SQLite and on a real PostgreSQL server: schema and migrations, device
// identity, new devices, the inventory, retention, and what a failure leaves.
#include "HistoryTestSupport.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>

using namespace history;

using namespace historytest;

namespace {

// Each test gets its own scratch database on the backend given by the test parameter.
class History : public testing::TestWithParam<Backend>
{
protected:
    ScratchDatabase scratch{GetParam()};
};

// Every TEST_P in this suite runs once on SQLite and once on PostgreSQL, named through
// BackendName.
INSTANTIATE_TEST_SUITE_P(Backends, History, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

// The program's steps and one more, to show how a later schema comes in.
QVector<SchemaStep> StepsWithSecond()
{
    // The program's steps are copied, and the extra step takes the version after the last one.
    QVector<SchemaStep> steps = HistorySchemaSteps();
    // The DEFAULT 0 gives rows that already exist a value, so the migration works on a database
    // that holds devices.
    steps.append({steps.last().version + 1,
                  {QStringLiteral("CREATE TABLE device_notes (device_id BIGINT NOT NULL REFERENCES devices (id), "
                                  "note TEXT NOT NULL)"),
                   QStringLiteral("ALTER TABLE devices ADD COLUMN watched INTEGER NOT NULL DEFAULT 0")}});
    return steps;
}

// Each device's key is its MAC, or its address when it has none. The keys are sorted so
// comparisons do not depend on inventory order.
QStringList Macs(const InventoryResult &inventory)
{
    QStringList macs;
    for (const DeviceSummary &device : inventory.devices)
        macs << (device.mac.isEmpty() ? device.address : device.mac);
    macs.sort();
    return macs;
}

// A SHA-1 of the whole file, or an empty array if it cannot be read; it shows an SQLite file was
// not changed byte for byte.
QByteArray FileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

} // namespace

TEST_P(History, NewDatabaseGetsTheLatestSchema)
{
    SKIP_WITHOUT_SERVER(scratch);
    HistoryDatabase db(scratch.location());
    const OpenResult opened = db.open();
    ASSERT_TRUE(opened.ok) << opened.error.toStdString();
    // fromVersion 0 means the database had no schema before this open.
    EXPECT_EQ(opened.fromVersion, 0);
    EXPECT_EQ(opened.version, HistorySchemaSteps().last().version);
    EXPECT_EQ(db.schemaVersion(), HistorySchemaSteps().last().version);
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'")), 1);
    }
}

// Every earlier schema the program has released, and the test's own second step: a database
// made by the older steps, holding a recorded scan, opens at the latest version with its scan.
TEST_P(History, MigratesFromEveryEarlierSchema)
{
    SKIP_WITHOUT_SERVER(scratch);
    const QVector<SchemaStep> latest = StepsWithSecond();
    // Each pass builds a database with the first `reached` steps and reopens it with all of them.
    // With N steps in `latest`, the last pass starts at step N-1 and applies only the test's own
    // step.
    for (int reached = 1; reached < latest.size(); ++reached) {
        SCOPED_TRACE(reached);
        ScratchDatabase fresh(GetParam());
        const QVector<SchemaStep> older = latest.mid(0, reached);
        {
            HistoryDatabase db(fresh.location(), older);
            ASSERT_TRUE(db.open().ok);
            ASSERT_TRUE(
                db.record(Scan(Day(0), {Host(QStringLiteral("192.0.2.10"), QStringLiteral("02-00-00-00-00-0A"))})).ok);
        }
        HistoryDatabase db(fresh.location(), latest);
        const OpenResult opened = db.open();
        ASSERT_TRUE(opened.ok) << opened.error.toStdString();
        EXPECT_EQ(opened.fromVersion, older.last().version);
        EXPECT_EQ(opened.version, latest.last().version);
        EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM device_notes")), 0);
        // The one device row gets watched = 0 from the default, so the sum is 0.
        EXPECT_EQ(Count(db, QStringLiteral("SELECT sum(watched) FROM devices")), 0);
        // The request's fields in order are network, site, search text, new-within-days and the
        // current time.
        const InventoryResult inventory = db.inventory({QStringLiteral("192.0.2.0"), {}, {}, 0, {}});
        ASSERT_TRUE(inventory.ok) << inventory.error.toStdString();
        EXPECT_EQ(Macs(inventory), QStringList{QStringLiteral("02-00-00-00-00-0A")});
    }
}

// A step that fails halfway leaves the database at the version before it, without the tables
// its first statements made.
TEST_P(History, FailedMigrationChangesNothing)
{
    SKIP_WITHOUT_SERVER(scratch);
    {
        HistoryDatabase db(scratch.location());
        ASSERT_TRUE(db.open().ok);
    }
    // The extra step's first statement succeeds and its second fails on a missing table, so the
    // step breaks halfway.
    QVector<SchemaStep> broken = HistorySchemaSteps();
    broken.append({broken.last().version + 1,
                   {QStringLiteral("CREATE TABLE half_done (x INTEGER)"),
                    QStringLiteral("ALTER TABLE no_such_table ADD COLUMN y INTEGER")}});
    HistoryDatabase db(scratch.location(), broken);
    const OpenResult opened = db.open();
    EXPECT_FALSE(opened.ok);
    EXPECT_NE(opened.error.indexOf(QLatin1String("left unchanged")), -1) << opened.error.toStdString();
    // Reopening with the program's own steps must succeed at the version before the broken step.
    HistoryDatabase again(scratch.location());
    ASSERT_TRUE(again.open().ok);
    EXPECT_EQ(again.schemaVersion(), HistorySchemaSteps().last().version);
    // The table catalog differs between the backends, so each gets its own query.
    const QString tableQuery =
        GetParam() == Backend::Sqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'half_done'")
            : QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_name = 'half_done'");
    EXPECT_EQ(Count(again, tableQuery), 0);
}

TEST_P(History, NewerSchemaIsRefusedAndLeftUnchanged)
{
    SKIP_WITHOUT_SERVER(scratch);
    {
        // The database is written with one step more than the program knows, so it counts as
        // newer.
        HistoryDatabase newer(scratch.location(), StepsWithSecond());
        ASSERT_TRUE(newer.open().ok);
        ASSERT_TRUE(newer.record(Scan(Day(0), {Host(QStringLiteral("192.0.2.10"))})).ok);
    }
    // A PostgreSQL database has no file to hash, so only SQLite compares bytes.
    const QByteArray before = GetParam() == Backend::Sqlite ? FileHash(scratch.path()) : QByteArray();
    HistoryDatabase db(scratch.location());
    const OpenResult opened = db.open();
    EXPECT_FALSE(opened.ok);
    EXPECT_NE(opened.error.indexOf(QStringLiteral("has schema version %1, newer than this version of Quorvane reads "
                                                  "(up to %2); it was left unchanged")
                                       .arg(StepsWithSecond().last().version)
                                       .arg(HistorySchemaSteps().last().version)),
              -1)
        << opened.error.toStdString();
    // After a refused open, recording must fail too, not write to the newer database.
    const RecordResult recorded = db.record(Scan(Day(1), {Host(QStringLiteral("192.0.2.11"))}));
    EXPECT_FALSE(recorded.ok);
    if (GetParam() == Backend::Sqlite) {
        EXPECT_EQ(FileHash(scratch.path()), before);
    }
    // Opening with the newer steps shows that the one earlier scan is all the database holds.
    HistoryDatabase check(scratch.location(), StepsWithSecond());
    ASSERT_TRUE(check.open().ok);
    EXPECT_EQ(Count(check, QStringLiteral("SELECT count(*) FROM scans")), 1);
}

TEST_P(History, DatabaseOfOtherTablesIsRefused)
{
    SKIP_WITHOUT_SERVER(scratch);
    {
        HistoryDatabase raw(scratch.location(), {});
        ASSERT_TRUE(raw.open().ok); // no steps: only the version table
    }
    // A second scratch database gets an unrelated table, written straight through Qt SQL with no
    // history schema.
    ScratchDatabase other(GetParam());
    {
        const QString name = QStringLiteral("other");
        // A named connection keeps it apart from any default connection. removeDatabase comes
        // after the block, once `d` and the query are out of scope, as Qt requires.
        QSqlDatabase d = QSqlDatabase::addDatabase(
            GetParam() == Backend::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
        d.setDatabaseName(GetParam() == Backend::Sqlite ? other.path() : other.location().database);
        d.setHostName(other.location().host);
        d.setUserName(other.location().user);
        ASSERT_TRUE(d.open());
        QSqlQuery q(d);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE invoices (id INTEGER)")));
        q.finish();
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    // This database has a foreign table and no version table, which must be refused rather than
    // migrated.
    HistoryDatabase db(other.location());
    const OpenResult opened = db.open();
    EXPECT_FALSE(opened.ok);
    EXPECT_NE(opened.error.indexOf(QLatin1String("holds tables that are not a Quorvane history")), -1)
        << opened.error.toStdString();
}

// The identity rules as a table: scans of (address, MAC) in turn, the devices that result and
// how many devices each scan saw for the first time.
TEST_P(History, DeviceIdentityRules)
{
    SKIP_WITHOUT_SERVER(scratch);
    struct Device
    {
        QString key; // MAC, or the address of an address-only device
        QStringList addresses;
        // The number of scans that saw this device.
        int scans;
    };
    struct Case
    {
        const char *name;
        // Each inner vector is one scan: pairs of an address suffix and a MAC, with "" meaning no
        // MAC.
        QVector<QVector<std::pair<const char *, const char *>>> scans;
        QVector<Device> devices;
        // The expected count of recorded.newDevices for each scan, in order.
        QVector<int> newPerScan;
    };
    // The canonical spellings that devices are stored under, whatever spelling a scan used.
    const QString a = QStringLiteral("02-00-00-00-00-0A"), b = QStringLiteral("02-00-00-00-00-0B");
    // Expected addresses list the most recent first. For example, in "MAC moves to another
    // address", .20 from the second scan comes before .10.
    const QVector<Case> cases = {
        {"same MAC, same address",
         {{{".10", "02-00-00-00-00-0A"}}, {{".10", "02-00-00-00-00-0A"}}},
         {{a, {".10"}, 2}},
         {1, 0}},
        {"MAC moves to another address",
         {{{".10", "02-00-00-00-00-0A"}}, {{".20", "02-00-00-00-00-0A"}}},
         {{a, {".20", ".10"}, 2}},
         {1, 0}},
        {"one MAC at two addresses in one scan",
         {{{".10", "02-00-00-00-00-0A"}, {".11", "02-00-00-00-00-0A"}}},
         {{a, {".10", ".11"}, 1}},
         {1}},
        {"MAC spellings", {{{".10", "02:00:00:00:00:0a"}}, {{".10", "02-00-00-00-00-0A"}}}, {{a, {".10"}, 2}}, {1, 0}},
        {"address-only host", {{{".30", ""}}, {{".30", ""}}}, {{".30", {".30"}, 2}}, {1, 0}},
        {"zero and broadcast MACs are no MAC",
         {{{".30", "00-00-00-00-00-00"}}, {{".30", "FF-FF-FF-FF-FF-FF"}}, {{".30", "mac not found"}}},
         {{".30", {".30"}, 3}},
         {1, 0, 0}},
        {"address-only host whose MAC is found later",
         {{{".30", ""}}, {{".30", "02-00-00-00-00-0A"}}},
         {{a, {".30"}, 2}},
         {1, 0}},
        {"MAC device seen once without MAC",
         {{{".10", "02-00-00-00-00-0A"}}, {{".10", ""}}},
         {{a, {".10"}, 2}},
         {1, 0}},
        {"MAC moves away, a host without MAC takes its address",
         {{{".10", "02-00-00-00-00-0A"}}, {{".20", "02-00-00-00-00-0A"}, {".10", ""}}},
         {{a, {".20", ".10"}, 2}, {".10", {".10"}, 1}},
         {1, 1}},
        {"two MACs at one address in turn",
         {{{".10", "02-00-00-00-00-0A"}}, {{".10", "02-00-00-00-00-0B"}}},
         {{a, {".10"}, 1}, {b, {".10"}, 1}},
         {1, 1}},
        {"known MAC moves onto an address-only host's address",
         {{{".10", ""}, {".20", "02-00-00-00-00-0A"}}, {{".10", "02-00-00-00-00-0A"}}},
         {{a, {".10", ".20"}, 2}, {".10", {".10"}, 1}},
         {2, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDatabase fresh(GetParam());
        HistoryDatabase db(fresh.location());
        ASSERT_TRUE(db.open().ok);
        QVector<int> newPerScan;
        for (int i = 0; i < c.scans.size(); ++i) {
            QVector<HostObservation> hosts;
            for (const auto &[address, mac] : c.scans[i])
                hosts << Host(QStringLiteral("192.0.2") + QLatin1String(address), QLatin1String(mac));
            const RecordResult recorded = db.record(Scan(Day(i), hosts));
            ASSERT_TRUE(recorded.ok) << recorded.error.toStdString();
            newPerScan << int(recorded.newDevices.size());
        }
        EXPECT_EQ(newPerScan, c.newPerScan);
        const InventoryResult inventory = db.inventory({QStringLiteral("192.0.2.0"), {}, {}, 0, {}});
        ASSERT_TRUE(inventory.ok) << inventory.error.toStdString();
        ASSERT_EQ(inventory.devices.size(), c.devices.size());
        for (const Device &expected : c.devices) {
            // A key starting with '.' names an address-only device, matched by empty MAC and that
            // address; any other key is matched by MAC.
            const QString key = expected.key.startsWith(QLatin1Char('.')) ? QStringLiteral("192.0.2") + expected.key
                                                                          : expected.key;
            const auto found = std::find_if(inventory.devices.begin(), inventory.devices.end(), [&](const auto &d) {
                return expected.key.startsWith(QLatin1Char('.')) ? d.mac.isEmpty() && d.addresses.contains(key)
                                                                 : d.mac == key;
            });
            ASSERT_NE(found, inventory.devices.end()) << key.toStdString();
            QStringList addresses;
            for (const QString &address : expected.addresses)
                addresses << QStringLiteral("192.0.2") + address;
            QStringList actual = found->addresses;
            // Addresses from a single scan have no recency order between them, so both lists are
            // sorted before comparing.
            if (expected.addresses.size() > 1 && c.scans.size() == 1) { // one scan: no order between them
                actual.sort();
                addresses.sort();
            }
            EXPECT_EQ(actual, addresses) << key.toStdString();
            EXPECT_EQ(found->scanCount, expected.scans) << key.toStdString();
        }
        // Every observation is kept, tied to one device.
        int hosts = 0;
        for (const auto &scan : c.scans)
            hosts += int(scan.size());
        // In the last case, for example, 2 hosts plus 1 host gives 3 observations.
        EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM observations")), hosts);
    }
}

// Alerts come from a scan's new devices: each device once, never again on later scans, and
// the same list whether taken from the recording or asked for later.
TEST_P(History, NewDevicesOncePerDevice)
{
    SKIP_WITHOUT_SERVER(scratch);
    HistoryDatabase db(scratch.location());
    // The MAC ends in n as two uppercase hex digits: n=3 gives "02-00-00-00-00-03" and n=10 gives
    // "...-0A".
    const auto host = [](int n, const char *name = "") {
        return Host(QStringLiteral("192.0.2.%1").arg(n),
                    QStringLiteral("02-00-00-00-00-%1").arg(n, 2, 16, QLatin1Char('0')).toUpper(), QLatin1String(name),
                    QStringLiteral("Vendor %1").arg(n));
    };
    const RecordResult first = db.record(Scan(Day(0), {host(1), host(2)}));
    ASSERT_TRUE(first.ok) << first.error.toStdString();
    EXPECT_EQ(first.newDevices.size(), 2);
    const RecordResult second = db.record(Scan(Day(1), {host(1), host(2), host(3, "printer")}));
    ASSERT_TRUE(second.ok);
    ASSERT_EQ(second.newDevices.size(), 1);
    const DeviceSummary &added = second.newDevices.first();
    EXPECT_EQ(added.address, QStringLiteral("192.0.2.3"));
    EXPECT_EQ(added.mac, QStringLiteral("02-00-00-00-00-03"));
    EXPECT_EQ(added.vendor, QStringLiteral("Vendor 3"));
    EXPECT_EQ(added.name, QStringLiteral("printer"));
    const RecordResult third = db.record(Scan(Day(2), {host(1), host(2), host(3, "printer")}));
    ASSERT_TRUE(third.ok);
    EXPECT_TRUE(third.newDevices.isEmpty());
    // Silenced for a scan and back: not new.
    ASSERT_TRUE(db.record(Scan(Day(3), {host(1)})).ok);
    const RecordResult back = db.record(Scan(Day(4), {host(1), host(2), host(3)}));
    EXPECT_TRUE(back.newDevices.isEmpty());

    // Asking later by scan id must give the same single device the recording returned.
    const InventoryResult asked = db.newDevices(second.scanId);
    ASSERT_TRUE(asked.ok) << asked.error.toStdString();
    ASSERT_EQ(asked.devices.size(), 1);
    EXPECT_EQ(asked.devices.first().mac, added.mac);
    EXPECT_EQ(asked.devices.first().addresses, QStringList{QStringLiteral("192.0.2.3")});
    EXPECT_TRUE(db.newDevices(third.scanId).devices.isEmpty());
    // Another network's first sight of the same MAC is new there.
    const RecordResult elsewhere = db.record(Scan(Day(5), {host(1)}, QStringLiteral("198.51.100.0")));
    EXPECT_EQ(elsewhere.newDevices.size(), 1);
}

TEST_P(History, InventoryOfANetwork)
{
    SKIP_WITHOUT_SERVER(scratch);
    HistoryDatabase db(scratch.location());
    auto phone = Host(QStringLiteral("192.0.2.10"), QStringLiteral("02-00-00-00-00-0A"), QStringLiteral("phone"),
                      QStringLiteral("Acme Phones"));
    phone.deviceType = QStringLiteral("Phone");
    ASSERT_TRUE(db.record(Scan(Day(0), {phone, Host(QStringLiteral("192.0.2.1"), QStringLiteral("02-00-00-00-00-01"),
                                                    QStringLiteral("router_1"), QStringLiteral("Net 100%"))}))
                    .ok);
    phone.address = QStringLiteral("192.0.2.11");
    phone.name = QStringLiteral("phone-2");
    phone.vendor.clear(); // a scan without vendor lookup keeps the known vendor
    ASSERT_TRUE(db.record(Scan(Day(10), {phone})).ok);
    // An address-only host on day 12; the next scan's device is on another network and stays out
    // of this inventory.
    ASSERT_TRUE(db.record(Scan(Day(12), {Host(QStringLiteral("192.0.2.50"))})).ok);
    ASSERT_TRUE(db.record(Scan(Day(12), {Host(QStringLiteral("192.0.2.99"), QStringLiteral("02-00-00-00-00-99"))},
                               QStringLiteral("198.51.100.0")))
                    .ok);

    const InventoryResult all = db.inventory({QStringLiteral("192.0.2.0"), {}, {}, 0, {}});
    ASSERT_TRUE(all.ok) << all.error.toStdString();
    // In order: the .50 host (last seen day 12), the phone (day 10), then the router (day 0), most
    // recently seen first.
    ASSERT_EQ(all.devices.size(), 3);
    const DeviceSummary &newest = all.devices[0];
    EXPECT_EQ(newest.address, QStringLiteral("192.0.2.50"));
    EXPECT_TRUE(newest.mac.isEmpty());
    const DeviceSummary &p = all.devices[1];
    EXPECT_EQ(p.mac, QStringLiteral("02-00-00-00-00-0A"));
    EXPECT_EQ(p.firstSeen, Day(0));
    EXPECT_EQ(p.lastSeen, Day(10));
    EXPECT_EQ(p.scanCount, 2);
    // The current address is the latest one, and the addresses list goes newest first.
    EXPECT_EQ(p.address, QStringLiteral("192.0.2.11"));
    EXPECT_EQ(p.addresses, (QStringList{QStringLiteral("192.0.2.11"), QStringLiteral("192.0.2.10")}));
    EXPECT_EQ(p.names, (QStringList{QStringLiteral("phone-2"), QStringLiteral("phone")}));
    EXPECT_EQ(p.name, QStringLiteral("phone-2"));
    EXPECT_EQ(p.vendor, QStringLiteral("Acme Phones"));
    EXPECT_EQ(p.deviceType, QStringLiteral("Phone"));
    EXPECT_EQ(p.network, QStringLiteral("192.0.2.0"));

    // A limit keeps the most recently seen devices, each with all its addresses and names.
    InventoryRequest firstTwo{QStringLiteral("192.0.2.0"), {}, {}, 0, {}};
    // With a limit of 2, the router, seen last on day 0, is the device dropped.
    firstTwo.limit = 2;
    const InventoryResult two = db.inventory(firstTwo);
    ASSERT_TRUE(two.ok) << two.error.toStdString();
    ASSERT_EQ(two.devices.size(), 2);
    EXPECT_EQ(two.devices[0].address, QStringLiteral("192.0.2.50"));
    EXPECT_EQ(two.devices[1].mac, p.mac);
    EXPECT_EQ(two.devices[1].addresses, p.addresses);
    EXPECT_EQ(two.devices[1].names, p.names);

    const struct
    {
        const char *text;
        int newWithinDays;
        QStringList expected;
    } filters[] = {
        {"acme", 0, {QStringLiteral("02-00-00-00-00-0A")}},       // vendor, any letter case
        {"PHONE-2", 0, {QStringLiteral("02-00-00-00-00-0A")}},    // a name it had
        {"192.0.2.10", 0, {QStringLiteral("02-00-00-00-00-0A")}}, // an address it used
        {"00-01", 0, {QStringLiteral("02-00-00-00-00-01")}},      // part of the MAC
        {"100%", 0, {QStringLiteral("02-00-00-00-00-01")}},       // wildcards are plain text
        {"r_1", 0, {QStringLiteral("02-00-00-00-00-01")}},
        {"0%", 0, {QStringLiteral("02-00-00-00-00-01")}},
        {"'; DROP TABLE devices; --", 0, {}},
        {"", 5, {QStringLiteral("192.0.2.50")}}, // first seen on day 12; now is day 14
        {"",
         14,
         {QStringLiteral("02-00-00-00-00-01"), QStringLiteral("02-00-00-00-00-0A"), QStringLiteral("192.0.2.50")}},
        {"phone", 5, {}},
    };
    for (const auto &f : filters) {
        SCOPED_TRACE(f.text);
        const InventoryResult found = db.inventory(
            {QStringLiteral("192.0.2.0"), {}, QLatin1String(f.text), f.newWithinDays, Day(14)});
        ASSERT_TRUE(found.ok) << found.error.toStdString();
        EXPECT_EQ(Macs(found), f.expected);
    }
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM devices")), 4);
}

// Sites share one database but not their devices: the same network at two sites is two
// inventories, and one site can be asked for alone.
TEST_P(History, SitesKeepTheirOwnDevices)
{
    SKIP_WITHOUT_SERVER(scratch);
    HistoryDatabase db(scratch.location());
    const auto router = Host(QStringLiteral("192.0.2.1"), QStringLiteral("02-00-00-00-00-01"));
    // The fourth argument of Scan is the site.
    const RecordResult north = db.record(Scan(Day(0), {router}, QStringLiteral("192.0.2.0"), QStringLiteral("north")));
    const RecordResult south = db.record(Scan(Day(1), {router}, QStringLiteral("192.0.2.0"), QStringLiteral("south")));
    ASSERT_TRUE(north.ok && south.ok);
    EXPECT_EQ(north.newDevices.size(), 1);
    EXPECT_EQ(south.newDevices.size(), 1);
    const InventoryResult both = db.inventory({QStringLiteral("192.0.2.0"), {}, {}, 0, {}});
    ASSERT_EQ(both.devices.size(), 2);
    // The south router was seen later, so it comes first.
    EXPECT_EQ(both.devices[0].site, QStringLiteral("south"));
    const InventoryResult one = db.inventory({QStringLiteral("192.0.2.0"), QStringLiteral("north"), {}, 0, {}});
    ASSERT_EQ(one.devices.size(), 1);
    EXPECT_EQ(one.devices[0].site, QStringLiteral("north"));
    EXPECT_EQ(one.devices[0].firstSeen, Day(0));
}

TEST_P(History, DeviceHistoryListsEverySighting)
{
    SKIP_WITHOUT_SERVER(scratch);
    HistoryDatabase db(scratch.location());
    auto host = Host(QStringLiteral("192.0.2.10"), QStringLiteral("02-00-00-00-00-0A"));
    host.ports = QStringLiteral("22,80");
    const RecordResult first = db.record(Scan(Day(0), {host}));
    host.address = QStringLiteral("192.0.2.12");
    host.foundBy = QStringLiteral("ARP");
    ASSERT_TRUE(db.record(Scan(Day(1), {host})).ok);
    // The device id comes from the first recording's new-device list.
    const auto history = db.deviceHistory(first.newDevices.first().id);
    ASSERT_TRUE(history.ok) << history.error.toStdString();
    ASSERT_EQ(history.sightings.size(), 2);
    EXPECT_EQ(history.sightings[0].time, Day(0));
    EXPECT_EQ(history.sightings[0].host.address, QStringLiteral("192.0.2.10"));
    EXPECT_EQ(history.sightings[0].host.ports, QStringLiteral("22,80"));
    EXPECT_EQ(history.sightings[1].host.address, QStringLiteral("192.0.2.12"));
    EXPECT_EQ(history.sightings[1].host.foundBy, QStringLiteral("ARP"));
}

TEST_P(History, RetentionDeletesOldScansAndDevicesGoneSinceThen)
{
    SKIP_WITHOUT_SERVER(scratch);
    HistoryDatabase db(scratch.location());
    const auto gone = Host(QStringLiteral("192.0.2.5"), QStringLiteral("02-00-00-00-00-05"));
    auto stays = Host(QStringLiteral("192.0.2.6"), QStringLiteral("02-00-00-00-00-06"));
    ASSERT_TRUE(db.record(Scan(Day(0), {gone, stays})).ok);
    stays.address = QStringLiteral("192.0.2.7");
    ASSERT_TRUE(db.record(Scan(Day(35), {stays})).ok);

    // With 30 days counted back from day 40, the day-0 scan is deleted and the day-35 scan is
    // kept. The gone device, seen only on day 0, is deleted with it.
    const PurgeResult purged = db.deleteScansOlderThan(30, Day(40));
    ASSERT_TRUE(purged.ok) << purged.error.toStdString();
    EXPECT_EQ(purged.scansDeleted, 1);
    EXPECT_EQ(purged.devicesDeleted, 1);
    const InventoryResult inventory = db.inventory({QStringLiteral("192.0.2.0"), {}, {}, 0, {}});
    ASSERT_EQ(inventory.devices.size(), 1);
    EXPECT_EQ(inventory.devices[0].mac, QStringLiteral("02-00-00-00-00-06"));
    // The .6 address came only from the deleted scan, so only .7 remains.
    EXPECT_EQ(inventory.devices[0].addresses, QStringList{QStringLiteral("192.0.2.7")});
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM observations")), 1);
    // Back after the retention period: new again.
    EXPECT_EQ(db.record(Scan(Day(41), {gone})).newDevices.size(), 1);
    // A retention of zero days is refused.
    EXPECT_FALSE(db.deleteScansOlderThan(0, Day(40)).ok);
}

TEST_P(History, BadScansAreRefusedBeforeAnythingIsWritten)
{
    SKIP_WITHOUT_SERVER(scratch);
    HistoryDatabase db(scratch.location());
    ASSERT_TRUE(db.open().ok);
    const struct
    {
        const char *name;
        ScanRecord scan;
        const char *message;
    } cases[] = {
        {"no network", Scan(Day(0), {Host(QStringLiteral("192.0.2.1"))}, QString()), "the scan names no network"},
        {"no time", Scan(QDateTime(), {Host(QStringLiteral("192.0.2.1"))}), "the scan has no valid time"},
        {"bad address", Scan(Day(0), {Host(QStringLiteral("192.0.2.1")), Host(QStringLiteral("192.0.2"))}),
         "the host address \"192.0.2\" is not an IPv4 address"},
        {"address twice", Scan(Day(0), {Host(QStringLiteral("192.0.2.1")), Host(QStringLiteral("192.0.2.1"))}),
         "the scan lists 192.0.2.1 twice"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const RecordResult recorded = db.record(c.scan);
        EXPECT_FALSE(recorded.ok);
        EXPECT_NE(recorded.error.indexOf(QLatin1String(c.message)), -1) << recorded.error.toStdString();
    }
    // No scan and no site row exists, so every refusal came before any write.
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM scans")), 0);
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM sites")), 0);
}
