// What shows or stores a host list, at the size of a range scan: 65,536 rows over 256 /24s.
//  - the address map's networks and one /24's cells;
//  - the statistics, with and without merging similar vendor names;
//  - "What changed" between two such lists, and between two where one MAC answers for every
//    address (a router answering ARP for a whole range);
//  - the CSV and JSON exports, and grouping the list by a column;
//  - reverse names written into the list one by one as they arrive.
// Not pass/fail: it prints the median of a few runs of each (no network, no lab needed).
//   build/bench/views_bench [ROWS]
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/HostListDiff.h"
#include "hostlist/HostListGrouping.h"
#include "hostlist/ScanOps.h"
#include "reports/ReportCsv.h"
#include "reports/ReportFormats.h"
#include "summaries/AddressMap.h"
#include "summaries/Statistics.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace hostlist;
using namespace reports;
using namespace summaries;

namespace {

QString Mac(int n)
{
    return QStringLiteral("02-00-00-%1-%2-%3")
        .arg((n >> 16) & 0xff, 2, 16, QLatin1Char('0'))
        .arg((n >> 8) & 0xff, 2, 16, QLatin1Char('0'))
        .arg(n & 0xff, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Rows of 198.18.0.0/16 from `first` on; `sharedMac` gives every row one MAC.
void Fill(HostListModel &list, int rows, int first, bool sharedMac)
{
    list.clear();
    const HostListUpdate batch(list);
    const int g = list.addGroup(QString(Column::DeviceIp));
    static const QStringList vendors = {
        QStringLiteral("Example Networks Inc."), QStringLiteral("Example Networks, Inc"),
        QStringLiteral("Sample Devices GmbH"),   QStringLiteral("Placeholder Systems Ltd."),
        QStringLiteral("Demo Printers Co."),     QStringLiteral("Illustrative Phones AG")};
    static const QStringList types = {QStringLiteral("Computer"), QStringLiteral("Printer"), QStringLiteral("Router"),
                                      QString()};
    for (int i = 0; i < rows; ++i) {
        const int n = first + i;
        const int r = list.appendRow(g);
        list.appendCells(g, r, QStringList(kHostRowCells, QString()));
        list.setCell(g, r, Column::DeviceIp, QStringLiteral("198.18.%1.%2").arg((n >> 8) & 0xff).arg(n & 0xff));
        list.setCell(g, r, Column::Mac, sharedMac ? Mac(1) : Mac(n));
        // A few hundred vendor names, as a large network has.
        list.setCell(g, r, Column::MacOui, vendors.at(n % vendors.size()) + QString::number(n % 50));
        list.setCell(g, r, Column::DeviceType, types.at(n % types.size()));
        list.setCell(g, r, Column::Ports, n % 7 == 0 ? QStringLiteral("22,80") : QString());
    }
}

double MedianMs(const std::function<void()> &run)
{
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[1];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::clamp(QString::fromLocal8Bit(argv[1]).toInt(), 1, 65536) : 65536;
    HostListModel before;
    HostListModel after;
    Fill(before, rows, 0, false);
    Fill(after, rows, 7, false); // seven gone at the start, seven new at the end
    std::printf("rows: %d\n", rows);
    const auto report = [](const char *what, double ms) { std::printf("%-44s %10.1f ms\n", what, ms); };

    report("address map: networks", MedianMs([&] { AddressMapNetworks(before); }));
    report("address map: one /24", MedianMs([&] { AddressMapCells(before, 0xC6120500u); }));
    report("statistics", MedianMs([&] { ComputeStatistics(before, false, 3); }));
    report("statistics, similar vendors merged", MedianMs([&] { ComputeStatistics(before, true, 3); }));
    const QList<HostSnapshot> a = SnapshotOf(before);
    const QList<HostSnapshot> b = SnapshotOf(after);
    report("what changed", MedianMs([&] { CompareHosts(a, b); }));
    HostListModel sharedBefore;
    HostListModel sharedAfter;
    Fill(sharedBefore, rows, 0, true);
    Fill(sharedAfter, rows, 7, true);
    const QList<HostSnapshot> sa = SnapshotOf(sharedBefore);
    const QList<HostSnapshot> sb = SnapshotOf(sharedAfter);
    report("what changed, one MAC for every address", MedianMs([&] { CompareHosts(sa, sb); }));
    QList<int> columns;
    for (int c = 1; c < before.columnTotal(); ++c)
        columns.append(c);
    report("CSV export", MedianMs([&] { HostListCsvRecords(before, columns); }));
    report("JSON export", MedianMs([&] {
               HostListJson(before, ScanFacts{QStringLiteral("198.18.0.0/16"), QDateTime(), QStringLiteral("0")});
           }));
    report("grouped by vendor", MedianMs([&] {
               HostListGrouping grouping;
               grouping.setSourceModel(&before);
               grouping.setGroupColumn(before.ColumnIndex(Column::MacOui));
           }));
    // Reverse names arrive one at a time, each for its address's row, spread over the list.
    const int names = std::min(rows, 4096);
    int round = 0;
    report("reverse names: 4,096 applied one by one", MedianMs([&] {
               ++round;
               for (int k = 0; k < names; ++k) {
                   const int n = int(qint64(k) * rows / names);
                   ApplyReverseName(before, QStringLiteral("198.18.%1.%2").arg((n >> 8) & 0xff).arg(n & 0xff),
                                    QStringLiteral("host-%1-%2.example").arg(n).arg(round));
               }
           }));
    return 0;
}
