// The main window scanning a large range with the real engines and its default options, as a user
// starts it (Scan Network after typing the range), on the offscreen platform:
//  - the scan's time (the click to the scan's end, and to the end of the steps that follow it)
//    and when the first row was in the list;
//  - how responsive the window stays while the rows arrive: the largest gap between the ticks of
//    a 10 ms timer on the window's thread (a gap is time the window could not repaint or react);
//  - the process's peak memory (VmHWM) before and after;
//  - a second scan stopped with the Stop button a quarter into the range: the click to the stopped
//    status, and the largest tick gap around it.
// Not pass/fail; prints one "window ..." line of key=value figures and a "host ADDRESS" line for
// each row the whole range listed. Run it inside the lab's workstation namespace
// (bench/run-sweep-bench.py):
//   window_sweep_bench RANGE
#include "app/Engines.h"
#include "app/Workbench.h"
#include "app/ui/QRVNUnit.h"
#include "common/LongOperation.h"
#include "common/ui/Ribbon.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "net/Interfaces.h"
#include "scan/AddressRange.h"
#include "scan/IPUtils.h"
#include "scan/IcmpSocket.h"
#include "scan/ScanController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "LabRanges.h"

#include <cstdio>
#include <functional>

using namespace app;
using namespace net;
using namespace scan;

namespace {

// VmHWM of this process in KiB (0 when unreadable).
long PeakKib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// A 10 ms timer on the window's thread; the largest gap between its ticks since reset().
class TickMonitor
{
public:
    TickMonitor()
    {
        m_timer.setInterval(10);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_largestMs = std::max(m_largestMs, double(m_sinceTick.nsecsElapsed()) / 1e6);
            m_sinceTick.start();
        });
        m_timer.start();
        m_sinceTick.start();
    }
    void reset()
    {
        m_largestMs = 0;
        m_sinceTick.start();
    }
    // The open gap counts too: a stall that has not ended yet.
    double largestMs() const { return std::max(m_largestMs, double(m_sinceTick.nsecsElapsed()) / 1e6); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_largestMs = 0;
};

double Ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    // Opened first, as main() of the program does.
    const std::shared_ptr<SharedIcmpSocket> icmp = SharedIcmpSocket::open(SystemInterfaces());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: window_sweep_bench RANGE\n");
        return 2;
    }
    const std::optional<RangeCheck> argument = LabRangeArgument(args.at(1), "window_sweep_bench",
                                                                /*loopbackToo=*/false);
    if (!argument)
        return 2;
    const RangeCheck &check = *argument;
    if (!icmp->permission().allowed) {
        std::fprintf(stderr, "%s\n", qPrintable(icmp->permission().message));
        return 1;
    }

    QTemporaryDir settings;
    Engines engines = Engines::real(icmp);
    engines.settings.directory = settings.path();
    TNetworkScannerForm w(std::move(engines));
    w.show();
    if (!QTest::qWaitForWindowExposed(&w)) {
        std::fprintf(stderr, "the window was not shown\n");
        return 1;
    }
    const long peakIdleKib = PeakKib();
    auto *edit = w.findChild<QLineEdit *>(QStringLiteral("IPEdit"));
    auto *scanButton = w.findChild<RibbonButton *>(QStringLiteral("NetworkScannerButton"));
    auto *stop = w.findChild<QPushButton *>(QStringLiteral("StopButton"));
    if (!edit || !scanButton || !stop)
        return 1;
    ScanController &scan = w.scanController();
    const HostListModel &list = w.hostList();
    const auto rows = [&] { return list.groupCount() > 0 ? list.groupRowCount(0) : 0; };
    // Runs the window's event loop until `done` (looked at every 5 ms) or `limitMs`; bounded, since the
    // longest scan takes 65,536 ÷ rate plus the time-out and the steps after it a little more. A
    // sleeping poll would itself delay the ticks; the event loop does not.
    double firstRowMs = -1;
    QElapsedTimer clock;
    const auto waitFor = [&](const std::function<bool()> &done, int limitMs) {
        QEventLoop loop;
        QTimer poll;
        poll.setTimerType(Qt::PreciseTimer);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (firstRowMs < 0 && clock.isValid() && rows() > 0)
                firstRowMs = Ms(clock);
            if (done())
                loop.quit();
        });
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        poll.start(5);
        if (!done())
            loop.exec();
        return done();
    };

    // The whole range.
    TickMonitor ticks;
    bool scanEnded = false;
    const auto ended = QObject::connect(&scan, &ScanController::scanFinished, &app, [&] { scanEnded = true; });
    edit->setText(check.text);
    ticks.reset();
    clock.start();
    scanButton->click();
    if (!scan.isRunning()) {
        std::fprintf(stderr, "the scan did not start: %s\n", qPrintable(w.statusText()));
        return 1;
    }
    waitFor([&] { return scanEnded; }, 120000);
    const double scanMs = Ms(clock);
    const double scanGapMs = ticks.largestMs();
    const int found = rows();
    QStringList listed;
    for (int i = 0; i < found; ++i)
        listed << list.cell(0, i, Column::DeviceIp);
    ticks.reset();
    waitFor([&] { return !w.workbench().isFollowingScan() && !w.longOperations().isBusy(); }, 120000);
    const double followMs = Ms(clock);
    const double followGapMs = ticks.largestMs();
    const long peakKib = PeakKib();
    QObject::disconnect(ended);
    clock.invalidate();

    // The same range again, stopped a quarter into it.
    double stopMs = -1, stopGapMs = -1;
    int kept = -1;
    if (w.progressMaximum() > 0) {
        scanButton->click();
        waitFor([&] { return !scan.isRunning() || w.progressPosition() >= w.progressMaximum() / 4; }, 120000);
        if (scan.isRunning()) {
            ticks.reset();
            QElapsedTimer click;
            click.start();
            stop->click();
            const QString stopped = QStringLiteral("Scan Stopped");
            waitFor([&] { return w.statusText().startsWith(stopped) && !w.longOperations().isBusy(); }, 5000);
            stopMs = Ms(click);
            QElapsedTimer settle;
            settle.start();
            waitFor([&] { return settle.elapsed() >= 200; }, 1000);
            stopGapMs = ticks.largestMs();
            kept = w.statusText().startsWith(stopped) ? rows() : -1;
        }
    }

    std::printf("window range=%s found=%d scan_ms=%.0f first_row_ms=%.0f steps_after_end_ms=%.0f "
                "largest_tick_gap_scan_ms=%.1f largest_tick_gap_steps_after_ms=%.1f stop_to_status_ms=%.1f "
                "largest_tick_gap_stop_ms=%.1f kept_after_stop=%d peak_idle_kib=%ld peak_kib=%ld final_peak_kib=%ld\n",
                qPrintable(check.text), found, scanMs, firstRowMs, followMs, scanGapMs, followGapMs, stopMs, stopGapMs,
                kept, peakIdleKib, peakKib, PeakKib());
    for (const QString &address : listed)
        std::printf("host %s\n", qPrintable(address));
    return 0;
}
