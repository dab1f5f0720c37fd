// One scan of a /24 as the program runs it (sweep plus collection into the host list), with
// wall time, CPU time and peak memory. Run it inside the lab's workstation namespace.
#include "common/LongOperation.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "devices/MacLibrary.h"
#include "hostlist/HostList.h"
#include "net/NeighbourTable.h"
#include "scan/IPUtils.h"
#include "scan/ScanController.h"
#include "settings/Options.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

using namespace common;
using namespace hostlist;
using namespace net;
using namespace scan;
using namespace settings;

namespace {

// The scan's window, reduced to what a benchmark reads.
struct BenchWindow : StatusSink, ScanView
{
    QString box;
    QStringList history;
    QString error;
    void setStatusText(const QString &) override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    void setTaskbarProgress(int, int) override {}
    QString networkText() const override { return box; }
    void setNetworkText(const QString &t) override { box = t; }
    QStringList historyEntries() const override { return history; }
    void addHistoryEntry(const QString &c) override { history.append(c); }
    void setChangeIndicator(const QString &) override {}
    void setGatewayHint(const QString &, const QString &) override {}
    void notify(const QString &title, const QString &text) override { error = title + QStringLiteral(": ") + text; }
    void showError(const QString &m) override { error = m; }
    bool isWaitingForUser() const override { return false; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: scan_bench NETWORK [--list] [--arp-only]\n");
        return 2;
    }
    const bool listHosts = args.contains(QStringLiteral("--list"));
    // "List hosts that ignore ping": the neighbour table is read after the sweep.
    const bool arpOnly = args.contains(QStringLiteral("--arp-only"));

    HostListModel list;
    list.setColumns(StandardColumns());
    LongOperationGate gate;
    OptionsStore options;
    options.update([arpOnly](QrvnOptions &o) { o.listArpOnlyHosts = arpOnly; });
    Session session;
    BenchWindow window;
    window.box = args.at(1);
    ScanEngines engines;
    engines.localAddress = [] { return LocalAddress(); };
    engines.probe = IcmpScanProbe();
    // Wired as the program wires it, with the option on or off.
    const std::shared_ptr<const NeighbourTable> neighbours = SystemNeighbourTable();
    engines.neighbours = [neighbours] { return neighbours->dump(); };
    MacLibrary library;
    ScanController scan(engines, ControllerContext{list, gate, window, options, session, library, {}}, window);

    QElapsedTimer wall;
    int found = -1;
    int foundByArp = 0;
    QString failure;
    QObject::connect(&scan, &ScanController::scanFinished, &app, [&](const SweepResult &last) {
        found = int(last.answers.size());
        foundByArp = int(last.arpOnly.size());
        app.quit();
    });
    // A scan never takes more than a few seconds; stop a broken run all the same.
    QTimer::singleShot(30000, &app, [&] {
        failure = QStringLiteral("scan did not finish within 30 s");
        app.quit();
    });

    wall.start();
    try {
        scan.scanNetwork();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "scan refused: %s\n", e.what());
        return 1;
    }
    if (!scan.isRunning()) {
        std::fprintf(stderr, "scan refused: %s\n", qPrintable(window.error));
        return 1;
    }
    app.exec();
    if (failure.isEmpty() && !window.error.isEmpty())
        failure = window.error;
    const qint64 wallMs = wall.elapsed();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    if (listHosts && list.groupCount() > 0) {
        for (int i = 0; i < list.groupRowCount(0); ++i)
            std::printf("host %s\n", qPrintable(list.cell(0, i, QStringLiteral("Device IP"))));
    }
    std::printf("found=%d arp_only=%d wall_ms=%lld cpu_ms=%.1f peak_kib=%ld\n", found, foundByArp,
                static_cast<long long>(wallMs), cpuMs, usage.ru_maxrss);
    return 0;
}
