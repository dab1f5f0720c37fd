// One management port scan as the program runs it (the engine with real TCP connects, the
// default port list), with wall time, CPU time and peak memory. Run it inside the lab's
// workstation namespace:
//   port_bench [--list] [--alternate] [--timeout MS] ADDRESS|A.B.C.FIRST-LAST ...
#include "ports/ManagementPorts.h"
#include "ports/PortScan.h"
#include "ports/TcpConnect.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace ports;

namespace {

// "192.0.2.1-254" names a range of the last octet; anything else is one address.
QStringList Expand(const QString &arg)
{
    const qsizetype dash = arg.indexOf(u'-');
    const qsizetype dot = arg.lastIndexOf(u'.');
    if (dash < 0 || dot < 0 || dash < dot)
        return {arg};
    const QString prefix = arg.left(dot + 1);
    const int first = arg.mid(dot + 1, dash - dot - 1).toInt();
    const int last = arg.mid(dash + 1).toInt();
    QStringList out;
    for (int n = first; n <= last && n <= 255; ++n)
        out.append(prefix + QString::number(n));
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    PortScanRequest request;
    bool listHosts = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (a == QLatin1String("--list"))
            listHosts = true;
        else if (a == QLatin1String("--alternate"))
            request.alternate = true;
        else if (a == QLatin1String("--timeout") && i + 1 < args.size())
            request.timeoutMs = args.at(++i).toInt();
        else
            request.addresses += Expand(a);
    }
    if (request.addresses.isEmpty()) {
        std::fprintf(stderr, "usage: port_bench [--list] [--alternate] [--timeout MS] ADDRESS|A.B.C.X-Y ...\n");
        return 2;
    }
    request.ports = ProbePortsOf(DefaultManagementPorts());

    PortScan scan(TcpConnectRunner());
    PortScanResult result;
    bool done = false;
    QObject::connect(&scan, &PortScan::finished, &app, [&](const PortScanResult &r) {
        result = r;
        done = true;
        app.quit();
    });
    // A scan costs about one time-out; stop a broken run all the same.
    QTimer::singleShot(60000, &app, [&] { app.quit(); });

    QElapsedTimer wall;
    wall.start();
    if (!scan.start(request)) {
        std::fprintf(stderr, "the scan did not start\n");
        return 1;
    }
    app.exec();
    const qint64 wallMs = wall.elapsed();
    if (!done) {
        std::fprintf(stderr, "the scan did not finish within 60 s\n");
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    int open = 0;
    for (int h = 0; h < int(result.addresses.size()); ++h) {
        open += int(result.openPorts.at(h).size());
        if (listHosts && !result.openPorts.at(h).isEmpty())
            std::printf("host %s %s\n", qPrintable(result.addresses.at(h)), qPrintable(result.portsCell(h)));
    }
    std::printf("hosts=%d probes=%d open=%d wall_ms=%lld cpu_ms=%.1f peak_kib=%ld\n", int(result.addresses.size()),
                request.probeCount(), open, static_cast<long long>(wallMs), cpuMs, usage.ru_maxrss);
    return 0;
}
