// One sweep of any range by the sweep engine, with found count, wall time, CPU time and peak
// memory. Run it inside the lab's workstation namespace (bench/run-sweep-bench.py).
#include "net/Interfaces.h"
#include "scan/AddressRange.h"
#include "scan/IPUtils.h"
#include "scan/IcmpSocket.h"
#include "scan/SweepEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "LabRanges.h"

#include <sys/resource.h>

#include <cstdio>

using namespace net;
using namespace scan;

int main(int argc, char **argv)
{
    // Opened first, as main() of the program does.
    const std::shared_ptr<SharedIcmpSocket> socket = SharedIcmpSocket::open(SystemInterfaces());
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: sweep_bench RANGE [--rate N] [--burst N] [--timeout MS] [--adaptive] "
                             "[--floor MS] [--stop-after MS] [--list]\n");
        return 2;
    }
    const std::optional<RangeCheck> argument = LabRangeArgument(args.at(1), "sweep_bench", /*loopbackToo=*/true);
    if (!argument)
        return 2;
    const RangeCheck &check = *argument;
    SweepOptions options;
    int stopAfterMs = -1;
    for (qsizetype i = 2; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const auto number = [&] { return i + 1 < args.size() ? args.at(++i).toInt() : 0; };
        if (a == QLatin1String("--rate"))
            options.rate = number();
        else if (a == QLatin1String("--burst"))
            options.burst = number();
        else if (a == QLatin1String("--timeout"))
            options.timeoutMs = number();
        else if (a == QLatin1String("--floor"))
            options.adaptiveFloorMs = number();
        else if (a == QLatin1String("--adaptive"))
            options.adaptiveWait = true;
        else if (a == QLatin1String("--stop-after"))
            stopAfterMs = number();
    }
    const bool list = args.contains(QStringLiteral("--list"));
    if (!socket->permission().allowed) {
        std::fprintf(stderr, "%s\n", qPrintable(socket->permission().message));
        return 1;
    }

    SweepEngine engine(socket);
    std::vector<SweepAnswer> answers;
    SweepSummary summary;
    int batches = 0;
    QObject::connect(&engine, &SweepEngine::found, &app, [&](const std::vector<SweepAnswer> &batch) {
        ++batches;
        answers.insert(answers.end(), batch.begin(), batch.end());
    });
    QObject::connect(&engine, &SweepEngine::finished, &app, [&](const SweepSummary &s) {
        summary = s;
        app.quit();
    });
    // Bounded: the longest sweep takes 65,536 ÷ rate plus the time-out.
    const int limitMs = int(check.range.size() * 1000 / quint64(std::max(options.rate, 1))) + options.timeoutMs + 30000;
    QTimer::singleShot(limitMs, &app, [&] { engine.stop(); });
    if (stopAfterMs >= 0)
        QTimer::singleShot(stopAfterMs, &app, [&] { engine.stop(); });

    QElapsedTimer wall;
    wall.start();
    if (!engine.start(check.range, options)) {
        std::fprintf(stderr, "the sweep did not start\n");
        return 1;
    }
    app.exec();
    const qint64 wallMs = wall.elapsed();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    if (list) {
        std::sort(answers.begin(), answers.end(),
                  [](const SweepAnswer &a, const SweepAnswer &b) { return a.address < b.address; });
        for (const SweepAnswer &a : answers)
            std::printf("host %s %d\n", qPrintable(a.addressText()), a.timeMs);
    }
    std::printf("range=%s addresses=%llu found=%zu sent=%llu send_errors=%llu wait_ms=%d stopped=%d batches=%d "
                "wall_ms=%lld cpu_ms=%.1f peak_kib=%ld\n",
                qPrintable(check.text), static_cast<unsigned long long>(summary.addresses), answers.size(),
                static_cast<unsigned long long>(summary.sent), static_cast<unsigned long long>(summary.sendErrors),
                summary.waitMs, summary.stopped ? 1 : 0, batches, static_cast<long long>(wallMs), cpuMs,
                usage.ru_maxrss);
    if (!summary.firstSendError.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(summary.firstSendError));
    return 0;
}
