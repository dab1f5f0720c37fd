// The Devices view's open time on a network of 10,000 devices in an SQLite history: from the
// command (showNetwork) until the first rows are painted in the table, for a new window and for
// one opened again, and a keystroke in the filter. The history is read on the view's worker, so
// the figures also say how long the window shows "Loading…". Not pass/fail: it prints figures.
//   devices_bench [FILE]   (a temporary file when none is given; runs on the offscreen platform)
#include "history/DeviceInventoryModel.h"
#include "history/HistoryDatabase.h"
#include "history/ui/DevicesWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const QString Network = QStringLiteral("198.51.100.0");

// 40 devices never seen before, at .1 to .40.
ScanRecord Scan(const QDateTime &time, int macBase)
{
    ScanRecord scan;
    scan.network = Network;
    scan.time = time;
    for (int i = 0; i < 40; ++i) {
        HostObservation host;
        host.address = QStringLiteral("198.51.100.%1").arg(i + 1);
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

[[noreturn]] void Fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::exit(1);
}

// Opens `view` on the network and returns the milliseconds until its first rows are painted.
double OpenTime(DevicesWindow &view)
{
    QSignalSpy loaded(&view, &DevicesWindow::loaded);
    QElapsedTimer timer;
    timer.start();
    view.showNetwork(Network);
    if (!loaded.wait(30000))
        Fail(QStringLiteral("the view did not load"));
    view.DevicesTable->viewport()->repaint();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    if (view.DevicesTable->model()->rowCount() != 10000)
        Fail(QStringLiteral("the view shows %1 rows: %2")
                 .arg(view.DevicesTable->model()->rowCount())
                 .arg(view.DevicesStatus->text()));
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    DatabaseLocation location;
    location.path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("history.sqlite"));
    {
        HistoryDatabase db(location);
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
        for (int i = 0; i < 250; ++i) {
            const RecordResult recorded = db.record(Scan(start.addSecs(qint64(i) * 30 * 86400 / 250), 100000 + 40 * i));
            if (!recorded.ok)
                Fail(recorded.error);
        }
    }

    std::vector<double> fresh;
    std::vector<double> again;
    std::vector<double> keystroke;
    for (int i = 0; i < 7; ++i) {
        DevicesWindow view(location);
        view.resize(1000, 520);
        fresh.push_back(OpenTime(view));
        view.close();
        again.push_back(OpenTime(view));
        QElapsedTimer timer;
        timer.start();
        view.DevicesFilter->setText(QStringLiteral("host-105555.example"));
        view.DevicesTable->viewport()->repaint();
        keystroke.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (view.DevicesTable->model()->rowCount() != 1)
            Fail(QStringLiteral("the filter shows %1 rows").arg(view.DevicesTable->model()->rowCount()));
    }
    std::printf("devices view, 10000 devices: new window to first rows painted: median %.1f ms (min %.1f, max %.1f)\n",
                Median(fresh), *std::min_element(fresh.begin(), fresh.end()),
                *std::max_element(fresh.begin(), fresh.end()));
    std::printf("devices view, 10000 devices: opened again: median %.1f ms\n", Median(again));
    std::printf("devices view, 10000 devices: filter text to rows painted: median %.1f ms\n", Median(keystroke));
    return 0;
}
