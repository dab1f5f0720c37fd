// One scan of a /24 as the program runs it (sweep plus collection into the host list), with
// wall time, CPU time and peak memory. Run it inside the lab's workstation namespace.
#include "hostlist/HostList.h"
#include "scan/NetworkScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: scan_bench NETWORK [--list]\n");
        return 2;
    }
    const bool listHosts = args.contains(QStringLiteral("--list"));

    HostListModel list;
    list.setColumns(StandardColumns());
    NetworkScan scan(&list);

    ScanRequest request;
    request.networkText = args.at(1);

    QElapsedTimer wall;
    int found = -1;
    QString failure;
    QObject::connect(&scan, &NetworkScan::finished, &app, [&](int devices, const QString &) {
        found = devices;
        app.quit();
    });
    QObject::connect(&scan, &NetworkScan::failed, &app, [&](const QString &message) {
        failure = message;
        app.quit();
    });
    // A scan never takes more than a few seconds; stop a broken run all the same.
    QTimer::singleShot(30000, &app, [&] {
        failure = QStringLiteral("scan did not finish within 30 s");
        app.quit();
    });

    wall.start();
    const ScanStart started = scan.start(request);
    if (!started.started) {
        std::fprintf(stderr, "scan refused: %s\n", qPrintable(started.message));
        return 1;
    }
    app.exec();
    const qint64 wallMs = wall.elapsed();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }

    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    if (listHosts && list.groupCount() > 0) {
        for (int i = 0; i < list.groupRowCount(0); ++i)
            std::printf("host %s\n", qPrintable(list.cell(0, i, QStringLiteral("Device IP"))));
    }
    std::printf("found=%d wall_ms=%lld cpu_ms=%.1f peak_kib=%ld\n", found, static_cast<long long>(wallMs), cpuMs,
                usage.ru_maxrss);
    return 0;
}
