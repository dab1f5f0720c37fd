// The scan history's speed and size on one database (an SQLite file or a PostgreSQL URL):
//  - recording a /24 scan of 40 hosts (the same 40 devices each time; the first scan, which
//    creates them, separately);
//  - the size after 1,000 such scans;
//  - the inventory of a network of 10,000 devices, whole and filtered.
// Not pass/fail: it prints figures (bench/run-history-bench.sh runs it on both databases).
#include "history/HistoryDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <cstdio>

using namespace history;

namespace {

ScanRecord Scan(const QString &network, const QDateTime &time, int macBase)
{
    ScanRecord scan;
    scan.network = network;
    scan.time = time;
    for (int i = 0; i < 40; ++i) {
        HostObservation host;
        host.address = QStringLiteral("%1.%2").arg(network.section(QLatin1Char('.'), 0, 2)).arg(i + 1);
        const int mac = macBase + i;
        host.mac = QStringLiteral("02-00-00-%1-%2-%3")
                       .arg((mac >> 16) & 0xff, 2, 16, QLatin1Char('0'))
                       .arg((mac >> 8) & 0xff, 2, 16, QLatin1Char('0'))
                       .arg(mac & 0xff, 2, 16, QLatin1Char('0'))
                       .toUpper();
        host.name = QStringLiteral("host-%1.example").arg(mac);
        host.nameSource = QStringLiteral("DNS");
        host.vendor = QStringLiteral("Example Networks Inc.");
        host.deviceType = QStringLiteral("Computer");
        host.subType = QStringLiteral("Workstation");
        host.ports = i % 4 == 0 ? QStringLiteral("22,80,443") : QString();
        host.foundBy = QStringLiteral("echo");
        scan.hosts << host;
    }
    return scan;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double Percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void Fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    // A failed benchmark ends here at once, whatever else still runs.
    std::exit(1); // NOLINT(concurrency-mt-unsafe)
}

qint64 SizeOf(HistoryDatabase &db)
{
    QSqlQuery q(QSqlDatabase::database(db.connectionName(), false));
    if (db.location().kind == DatabaseLocation::Postgres) {
        if (!q.exec(QStringLiteral("SELECT pg_database_size(current_database())")) || !q.next())
            return -1;
        return q.value(0).toLongLong();
    }
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    q.finish();
    return QFileInfo(db.location().path).size() + QFileInfo(db.location().path + QStringLiteral("-wal")).size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: history_bench FILE|postgresql://...\n");
        return 2;
    }
    const LocationResult location = ParseDatabaseLocation(QString::fromLocal8Bit(argv[1]));
    if (!location.ok)
        Fail(location.error);
    const char *kind = location.location.kind == DatabaseLocation::Sqlite ? "sqlite" : "postgresql";
    HistoryDatabase db(location.location);
    const OpenResult opened = db.open();
    if (!opened.ok)
        Fail(opened.error);

    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    const QString network = QStringLiteral("192.0.2.0");
    QElapsedTimer timer;
    timer.start();
    RecordResult first = db.record(Scan(network, start, 0));
    const double firstMs = double(timer.nsecsElapsed()) / 1e6;
    if (!first.ok)
        Fail(first.error);
    std::vector<double> recordMs;
    for (int i = 1; i < 1000; ++i) {
        timer.restart();
        const RecordResult recorded = db.record(Scan(network, start.addSecs(60 * i), 0));
        recordMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!recorded.ok)
            Fail(recorded.error);
    }
    const qint64 size = SizeOf(db);
    std::printf("%s record first scan (40 new devices): %.2f ms\n", kind, firstMs);
    std::printf("%s record scan of 40 known hosts: median %.2f ms, p95 %.2f ms, max %.2f ms (%zu scans)\n", kind,
                Median(recordMs), Percentile(recordMs, 0.95), *std::max_element(recordMs.begin(), recordMs.end()),
                recordMs.size());
    std::printf("%s size after 1000 scans of 40 hosts: %.2f MB (%.1f kB per scan)\n", kind, double(size) / 1e6,
                double(size) / 1000.0 / 1000.0);

    // 10,000 devices: 250 scans of 40 devices never seen before, spread over the last 30 days.
    const QString big = QStringLiteral("198.51.100.0");
    timer.restart();
    for (int i = 0; i < 250; ++i) {
        const RecordResult recorded = db.record(
            Scan(big, start.addSecs(qint64(i) * 30 * 86400 / 250), 100000 + 40 * i));
        if (!recorded.ok)
            Fail(recorded.error);
    }
    std::printf("%s record 250 scans of 40 new devices: %.1f ms each\n", kind,
                double(timer.nsecsElapsed()) / 1e6 / 250.0);
    const struct
    {
        const char *name;
        InventoryRequest request;
    } queries[] = {
        {"whole", {big, {}, {}, 0, {}}},
        {"text filter \"host-1012\"", {big, {}, QStringLiteral("host-1012"), 0, {}}},
        {"new in the last 7 days", {big, {}, {}, 7, {}}},
    };
    for (const auto &query : queries) {
        std::vector<double> ms;
        int devices = 0;
        for (int i = 0; i < 7; ++i) {
            timer.restart();
            const InventoryResult inventory = db.inventory(query.request);
            ms.push_back(double(timer.nsecsElapsed()) / 1e6);
            if (!inventory.ok)
                Fail(inventory.error);
            devices = int(inventory.devices.size());
        }
        std::printf("%s inventory of 10000 devices, %s: median %.1f ms (%d listed)\n", kind, query.name, Median(ms),
                    devices);
    }
    return 0;
}
