// What failures leave behind: a statement failing halfway, a full disk, a locked file, a
// damaged file, a writer killed with SIGKILL, two writers at once, and recording off the
// user-interface thread.
#include "HistoryTestSupport.h"
#include "history/HistoryRecorder.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>

#include <csignal>
#include <thread>

using namespace history;

using namespace historytest;

namespace {

// Each test runs once per backend, and each run gets a fresh scratch database from the fixture's
// constructor. For PostgreSQL that database can be unavailable, so every test checks with
// SKIP_WITHOUT_SERVER before using it.
class Reliability : public testing::TestWithParam<Backend>
{
protected:
    ScratchDatabase scratch{GetParam()};
};

// BackendName gives the instances the suffixes "Sqlite" and "Postgres".
INSTANTIATE_TEST_SUITE_P(Backends, Reliability, testing::Values(Backend::Sqlite, Backend::Postgres), BackendName);

// Forty hosts with fixed MACs: the same forty devices in every scan.
ScanRecord FortyHosts(const QDateTime &time, int firstHost = 1, int macBase = 0)
{
    // Addresses run from 192.0.2.firstHost to firstHost+39. The last two MAC octets are macBase+i
    // as high and low byte in upper-case hex. For example, macBase 100 and i 0 give 100/256 = 0
    // and 100%256 = 0x64, which is "02-00-00-00-00-64".
    QVector<HostObservation> hosts;
    for (int i = 0; i < 40; ++i) {
        hosts << Host(QStringLiteral("192.0.2.%1").arg(firstHost + i),
                      QStringLiteral("02-00-00-00-%1-%2")
                          .arg((macBase + i) / 256, 2, 16, QLatin1Char('0'))
                          .arg((macBase + i) % 256, 2, 16, QLatin1Char('0'))
                          .toUpper(),
                      QStringLiteral("host-%1").arg(i), QStringLiteral("Vendor"));
    }
    return Scan(time, hosts);
}

// Row counts of the six tables, taken as one snapshot. The defaulted == lets EXPECT_EQ compare two
// snapshots whole.
struct Counts
{
    qint64 sites, scans, devices, addresses, names, observations;
    bool operator==(const Counts &) const = default;
};

Counts CountsOf(const HistoryDatabase &db)
{
    // A field is -1 when its query fails, because Count returns -1 in that case.
    return {Count(db, QStringLiteral("SELECT count(*) FROM sites")),
            Count(db, QStringLiteral("SELECT count(*) FROM scans")),
            Count(db, QStringLiteral("SELECT count(*) FROM devices")),
            Count(db, QStringLiteral("SELECT count(*) FROM device_addresses")),
            Count(db, QStringLiteral("SELECT count(*) FROM device_names")),
            Count(db, QStringLiteral("SELECT count(*) FROM observations"))};
}

// The summaries agree with the observations: every scan has its hosts, every device has been
// counted once per scan that saw it.
void ExpectConsistent(const HistoryDatabase &db)
{
    // Scans whose stored host_count differs from the number of observation rows they own.
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM scans s WHERE s.host_count <> (SELECT count(*) FROM "
                                       "observations o WHERE o.scan_id = s.id)")),
              0);
    // Devices whose scan_count differs from the number of distinct scans that observed them.
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM devices d WHERE d.scan_count <> (SELECT count(DISTINCT "
                                       "o.scan_id) FROM observations o WHERE o.device_id = d.id)")),
              0);
    // Observations that point at a device row that does not exist.
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM observations o WHERE NOT EXISTS (SELECT 1 FROM devices d "
                                       "WHERE d.id = o.device_id)")),
              0);
}

// SHA-1 of the whole file, or an empty array when it cannot be opened. The damaged-file test uses
// it to compare bytes before and after the file is set aside.
QByteArray FileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
}

} // namespace

// A statement that fails after the scan, devices and some observations are written takes all
// of them back.
TEST_P(Reliability, FailureHalfwayRecordsNothing)
{
    SKIP_WITHOUT_SERVER(scratch);
    HistoryDatabase db(scratch.location());
    // The first scan creates the schema and the forty devices with MACs 0 to 39.
    ASSERT_TRUE(db.record(FortyHosts(Day(0))).ok);
    {
        // Passing false reuses the history's own connection by name instead of opening it.
        QSqlQuery q(QSqlDatabase::database(db.connectionName(), false));
        // Makes inserting an observation whose ports are 'refuse' fail. SQLite does this with a
        // trigger that raises ABORT, PostgreSQL with a CHECK constraint.
        ASSERT_TRUE(q.exec(GetParam() == Backend::Sqlite
                               ? QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON observations WHEN NEW.ports = "
                                                "'refuse' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                               : QStringLiteral("ALTER TABLE observations ADD CONSTRAINT refuse CHECK (ports <> "
                                                "'refuse')")))
            << q.lastError().text().toStdString();
    }
    const Counts before = CountsOf(db);
    // Hosts .101 to .140 with MAC bytes 100 to 139 (0x64 to 0x8B). None of these match the first
    // scan, so all forty would be new devices.
    ScanRecord scan = FortyHosts(Day(1), 101, 100); // forty new devices, another site
    scan.site = QStringLiteral("elsewhere");
    // Only the last of the forty hosts carries the refused value, so the failure comes late in the
    // scan.
    scan.hosts.last().ports = QStringLiteral("refuse");
    const RecordResult failed = db.record(scan);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.indexOf(QLatin1String("Cannot record the scan in the history")), -1);
    EXPECT_NE(failed.error.indexOf(QLatin1String("Nothing of this scan was recorded")), -1)
        << failed.error.toStdString();
    EXPECT_TRUE(failed.newDevices.isEmpty());
    // Unchanged counts show that the scan row, the new devices and the earlier observations were
    // all taken back.
    EXPECT_EQ(CountsOf(db), before);
    scan.hosts.last().ports.clear();
    // The same scan without the refused value records all forty as new. This shows the failed
    // attempt left no device rows behind.
    const RecordResult again = db.record(scan);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.newDevices.size(), 40);
    ExpectConsistent(db);
}

// SQLite's own failures: each gives one message with its cause and changes nothing.
TEST(HistorySqliteFailures, FullDiskAndLockedFile)
{
    EnsureQtApp();
    struct Case
    {
        const char *name;
        // breakIt changes the database so the next record fails, and returns a function that
        // undoes the change.
        std::function<std::function<void()>(HistoryDatabase &)> breakIt; // returns the repair
        const char *hint;
    };
    const Case cases[] = {
        {"disk full",
         [](HistoryDatabase &db) {
             const qint64 pages = Count(db, QStringLiteral("PRAGMA page_count"));
             Count(db, QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
             // The repair holds db by reference. That is valid because it is called inside the
             // loop while db is still alive.
             return std::function<void()>([&db] { Count(db, QStringLiteral("PRAGMA max_page_count = 1073741823")); });
         },
         "the disk is full: free some space"},
        {"locked by another program",
         [](HistoryDatabase &db) {
             // A second connection on the same file takes the write lock with BEGIN IMMEDIATE. The
             // shared_ptr keeps it alive inside the copyable std::function.
             auto holder = std::make_shared<QSqlDatabase>(
                 QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder")));
             holder->setDatabaseName(db.location().path);
             EXPECT_TRUE(holder->open());
             QSqlQuery(*holder).exec(QStringLiteral("BEGIN IMMEDIATE"));
             return std::function<void()>([holder] {
                 QSqlQuery(*holder).exec(QStringLiteral("ROLLBACK"));
                 holder->close();
                 *holder = QSqlDatabase();
                 QSqlDatabase::removeDatabase(QStringLiteral("holder"));
             });
         },
         "another program holds the database locked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDatabase scratch(Backend::Sqlite);
        HistoryDatabase db(scratch.location());
        // A short busy timeout, so the locked case gives up quickly instead of stalling the test.
        db.setBusyTimeout(100);
        ASSERT_TRUE(db.record(FortyHosts(Day(0))).ok);
        const Counts before = CountsOf(db);
        const std::function<void()> repair = c.breakIt(db);
        const RecordResult failed = db.record(FortyHosts(Day(1), 101, 100));
        EXPECT_FALSE(failed.ok);
        EXPECT_NE(failed.error.indexOf(QLatin1String(c.hint)), -1) << failed.error.toStdString();
        // The cause must be reported once, not repeated.
        EXPECT_EQ(failed.error.count(QLatin1String("Cannot record")), 1);
        // The lock and the page cap are lifted before the counts and the retry.
        repair();
        EXPECT_EQ(CountsOf(db), before);
        const RecordResult again = db.record(FortyHosts(Day(1), 101, 100));
        ASSERT_TRUE(again.ok) << again.error.toStdString();
        ExpectConsistent(db);
    }
}

TEST(HistorySqliteFailures, UnwritablePlaceIsReported)
{
    ScratchDatabase scratch(Backend::Sqlite);
    // A plain file that the location below treats as a directory, so the database file cannot be
    // created there.
    const QString blocker = QFileInfo(scratch.path()).absolutePath() + QStringLiteral("/plain-file");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    DatabaseLocation location = scratch.location();
    location.path = blocker + QStringLiteral("/history.sqlite");
    HistoryDatabase db(location);
    const RecordResult failed = db.record(FortyHosts(Day(0)));
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.indexOf(QLatin1String("cannot be created; choose another place")), -1)
        << failed.error.toStdString();
}

// A damaged file is reported and set aside with every byte; a new history starts beside it.
TEST(HistorySqliteFailures, DamagedFileIsSetAsideNotReplaced)
{
    EnsureQtApp();
    const struct
    {
        const char *name;
        std::function<void(const QString &)> damage;
    } cases[] = {
        {"not a database",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // Opening WriteOnly truncates the file, then writes 200 lines of 38 bytes each, 7600
             // bytes of text.
             for (int i = 0; i < 200; ++i)
                 file.write("these are not the bytes of a database\n");
         }},
        {"damaged pages",
         [](const QString &path) {
             {
                 // The scope closes this connection before the bytes are changed underneath it.
                 HistoryDatabase db(DatabaseLocation{DatabaseLocation::Sqlite, path});
                 for (int i = 0; i < 20; ++i)
                     ASSERT_TRUE(db.record(FortyHosts(Day(i))).ok);
             }
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // The file must hold more than 32768 bytes so the overwrite below lands inside it.
             ASSERT_GT(file.size(), 8 * 4096);
             file.seek(2 * 4096);
             // Overwrites bytes 8192 to 32767 with 0x55 and leaves the first 8192 bytes intact.
             file.write(QByteArray(6 * 4096, '\x55'));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDatabase scratch(Backend::Sqlite);
        c.damage(scratch.path());
        // Hashed before opening, so the set-aside copy can be compared with the damaged bytes.
        const QByteArray damagedBytes = FileHash(scratch.path());
        HistoryDatabase db(scratch.location());
        const OpenResult opened = db.open();
        ASSERT_TRUE(opened.ok) << opened.error.toStdString();
        EXPECT_NE(opened.warning.indexOf(QLatin1String("was damaged")), -1) << opened.warning.toStdString();
        const QDir dir = QFileInfo(scratch.path()).dir();
        // Exactly one file named history.sqlite.damaged-* must appear next to the original. The
        // warning must name it.
        const QStringList aside = dir.entryList({QStringLiteral("history.sqlite.damaged-*")}, QDir::Files);
        ASSERT_EQ(aside.size(), 1) << dir.entryList().join(u' ').toStdString();
        EXPECT_NE(opened.warning.indexOf(aside.first()), -1);
        EXPECT_EQ(FileHash(dir.filePath(aside.first())), damagedBytes);
        // The history that replaces it starts empty and still accepts scans.
        EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM scans")), 0);
        EXPECT_TRUE(db.record(FortyHosts(Day(30))).ok);
    }
}

// The child's side of the SIGKILL test: records scans of forty hosts one after another and
// says after each commit which scan it was. Bounded in count and time.
int RunRecordLoop(const QString &locationText)
{
    // Exit code 2 for location text that does not parse, and 1 for the first failed record, with
    // its error on stderr.
    const LocationResult location = ParseDatabaseLocation(locationText);
    if (!location.ok)
        return 2;
    HistoryDatabase db(location.location);
    QElapsedTimer clock;
    clock.start();
    // Stops after 20000 scans or 60 seconds. Scans are one second apart and reuse the same forty
    // MACs.
    for (int i = 0; i < 20000 && clock.elapsed() < 60000; ++i) {
        const RecordResult recorded = db.record(FortyHosts(Day(0).addSecs(i)));
        if (!recorded.ok) {
            fprintf(stderr, "%s\n", qPrintable(recorded.error));
            return 1;
        }
        printf("committed %lld\n", static_cast<long long>(recorded.scanId));
        // stdout is a pipe to the parent, so each line is flushed to be seen as soon as it is
        // committed.
        fflush(stdout);
    }
    return 0;
}

// kill -9 while recording: the database stays consistent and holds every scan that was
// reported committed, whole.
TEST_P(Reliability, KilledWriterLeavesConsistentDatabase)
{
    SKIP_WITHOUT_SERVER(scratch);
    const DatabaseLocation &location = scratch.location();
    // Text the child can parse: the SQLite path as it is, or a URL carrying the database, the
    // socket directory as host, and the user.
    const QString text =
        location.kind == DatabaseLocation::Sqlite
            ? location.path
            : QStringLiteral("postgresql:///%1?host=%2&user=%3").arg(location.database, location.host, location.user);
    qint64 lastCommitted = 0;
    // Three rounds, each killed. Later rounds write to a database a killed writer left behind, and
    // lastCommitted ends as the final round's newest scan.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess child;
        // The parent starts this same executable with --record-loop and the location text.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--record-loop"), text});
        ASSERT_TRUE(child.waitForStarted(10000));
        int commits = 0;
        QByteArray pending;
        // Takes the "committed" lines read so far; the last one is the newest committed scan.
        const auto takeLines = [&] {
            pending += child.readAllStandardOutput();
            int newline;
            while ((newline = pending.indexOf('\n')) >= 0) {
                const QByteArray line = pending.left(newline);
                pending.remove(0, newline + 1);
                if (line.startsWith("committed ")) {
                    lastCommitted = line.mid(10).toLongLong();
                    ++commits;
                }
            }
        };
        QElapsedTimer clock;
        clock.start();
        // Waits for at least 10, 15 and then 20 commits in rounds 0, 1 and 2. It stops early after
        // 30 seconds or if the child exits.
        while (commits < 10 + round * 5 && clock.elapsed() < 30000 && child.state() == QProcess::Running) {
            child.waitForReadyRead(1000);
            takeLines();
        }
        // Fewer than ten commits means the child failed, and its stderr gives the cause.
        ASSERT_GE(commits, 10) << child.readAllStandardError().toStdString();
        // Somewhere inside the next transaction, most of the time.
        QThread::usleep(QRandomGenerator::global()->bounded(1000, 8000));
        // SIGKILL cannot be caught, so the child gets no chance to finish or roll back.
        ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
        ASSERT_TRUE(child.waitForFinished(10000));
        // What it said before it died: at most the scan after the last line can have been
        // committed without being said.
        takeLines();
        // CrashExit confirms the child died by the signal and did not finish its loop.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    }

    HistoryDatabase db(location);
    const OpenResult opened = db.open();
    ASSERT_TRUE(opened.ok) << opened.error.toStdString();
    // No warning means the reopened file was not treated as damaged.
    EXPECT_TRUE(opened.warning.isEmpty()) << opened.warning.toStdString();
    if (location.kind == DatabaseLocation::Sqlite) {
        QSqlQuery check(QSqlDatabase::database(db.connectionName(), false));
        // integrity_check returns the single row "ok" for an intact file.
        ASSERT_TRUE(check.exec(QStringLiteral("PRAGMA integrity_check")) && check.next());
        EXPECT_EQ(check.value(0).toString(), QStringLiteral("ok"));
    }
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM scans WHERE id = %1").arg(lastCommitted)), 1);
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM observations WHERE scan_id = %1").arg(lastCommitted)), 40);
    // At most one scan was committed after the last one the child reported.
    EXPECT_LE(Count(db, QStringLiteral("SELECT count(*) FROM scans WHERE id > %1").arg(lastCommitted)), 1);
    // Every scan used the same forty MACs, so the kills must not have left duplicate devices.
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM devices")), 40);
    ExpectConsistent(db);
    EXPECT_TRUE(db.record(FortyHosts(Day(1))).ok);
}

// Two scanners writing the same network at once: every scan and observation arrives, each
// device exists once and is new exactly once.
TEST_P(Reliability, ConcurrentWritersLoseNothing)
{
    SKIP_WITHOUT_SERVER(scratch);
    {
        HistoryDatabase db(scratch.location());
        // Opening first creates the schema, so the two writers do not race to create it.
        ASSERT_TRUE(db.open().ok);
    }
    constexpr int ScansEach = 25;
    struct Writer
    {
        int firstHost;
        int ownMacBase;
        int failures = 0;
        int newDevices = 0;
        QString error;
    } writers[2] = {{1, 1000}, {101, 2000}};
    const auto work = [&](Writer &writer) {
        // Each thread opens its own history, so no connection is shared between threads. Each
        // Writer is changed only by its thread and read after join.
        HistoryDatabase db(scratch.location());
        for (int i = 0; i < ScansEach; ++i) {
            // Twenty devices both see (the same MACs at the same addresses) and twenty of its own.
            ScanRecord scan = FortyHosts(Day(0).addSecs(i), 1, 0);
            scan.hosts.resize(20);
            const ScanRecord own = FortyHosts(Day(0).addSecs(i), writer.firstHost + 20, writer.ownMacBase);
            scan.hosts += own.hosts.mid(0, 20);
            const RecordResult recorded = db.record(scan);
            if (!recorded.ok) {
                ++writer.failures;
                writer.error = recorded.error;
            }
            writer.newDevices += int(recorded.newDevices.size());
        }
    };
    std::thread first(work, std::ref(writers[0]));
    std::thread second(work, std::ref(writers[1]));
    first.join();
    second.join();
    EXPECT_EQ(writers[0].failures + writers[1].failures, 0)
        << writers[0].error.toStdString() << writers[1].error.toStdString();
    // A sum of 60 shows that each device was reported new by exactly one writer, once.
    EXPECT_EQ(writers[0].newDevices + writers[1].newDevices, 60);

    HistoryDatabase db(scratch.location());
    ASSERT_TRUE(db.open().ok);
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM scans")), 2 * ScansEach);
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM observations")), 2 * ScansEach * 40);
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM devices")), 60);
    // The twenty shared devices appear in all 50 scans.
    EXPECT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM devices WHERE scan_count = %1").arg(2 * ScansEach)), 20);
    ExpectConsistent(db);
}

// Recording runs on the recorder's thread; the result comes back on the owner's.
TEST(HistoryRecorderTest, RecordsOffTheCallingThreadAndReportsBack)
{
    EnsureQtApp();
    ScratchDatabase scratch(Backend::Sqlite);
    {
        HistoryRecorder recorder(scratch.location());
        QThread *reportedOn = nullptr;
        QObject context;
        // The context object lives on the test thread, so the lambda runs there. The lambda
        // records which thread delivered the result.
        QObject::connect(&recorder, &HistoryRecorder::recorded, &context,
                         [&reportedOn] { reportedOn = QThread::currentThread(); });
        QSignalSpy spy(&recorder, &HistoryRecorder::recorded);
        recorder.record(FortyHosts(Day(0)));
        recorder.record(FortyHosts(Day(1)));
        // wait returns after the first signal, so a second wait covers the case where the second
        // result is still pending.
        ASSERT_TRUE(spy.wait(20000));
        if (spy.size() < 2) {
            ASSERT_TRUE(spy.wait(20000));
        }
        ASSERT_EQ(spy.size(), 2);
        const auto first = spy.at(0).at(0).value<RecordResult>();
        const auto second = spy.at(1).at(0).value<RecordResult>();
        EXPECT_TRUE(first.ok) << first.error.toStdString();
        EXPECT_EQ(first.newDevices.size(), 40);
        // The second scan has the same MACs as the first, so it finds no new devices.
        EXPECT_TRUE(second.newDevices.isEmpty());
        EXPECT_EQ(reportedOn, QThread::currentThread());
    }
    // Once the recorder has been destroyed, a new connection sees all forty devices through the
    // inventory.
    HistoryDatabase db(scratch.location());
    EXPECT_EQ(db.inventory({QStringLiteral("192.0.2.0"), {}, {}, 0, {}}).devices.size(), 40);
}
