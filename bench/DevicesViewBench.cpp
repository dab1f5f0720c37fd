// The Devices view's open time on a network of 10,000 devices in an SQLite history: from the
// command (showNetwork) until the first rows are painted in the table, for a new window and for
// one opened again, and a keystroke in the filter. The history is read on the view's worker, so
// the figures also say how long the window shows "Loading…". Not pass/fail: it prints figures.
//   devices_bench [FILE]   (a temporary file when none is given; runs on the offscreen platform)
#include "common/ui/StatusLabel.h"
#include "history/DeviceInventoryModel.h"
#include "history/HistoryDatabase.h"
#include "history/HistoryReader.h"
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
#include <ctime>
#include <vector>

using namespace history;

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
    // A failed benchmark ends here at once, whatever else still runs.
    std::exit(1); // NOLINT(concurrency-mt-unsafe)
}

struct Open
{
    double firstRows = 0; // ms until the first rows are painted
    double allRows = 0;   // ms until every row is in the table and painted
};

// Opens `view` on the network and times it.
Open OpenTime(DevicesWindow &view)
{
    QSignalSpy shown(&view, &DevicesWindow::rowsShown);
    QSignalSpy loaded(&view, &DevicesWindow::loaded);
    Open open;
    QElapsedTimer timer;
    timer.start();
    view.showNetwork(Network);
    if (!shown.wait(30000))
        Fail(QStringLiteral("no rows were shown: %1").arg(view.DevicesStatus->text()));
    view.DevicesTable->viewport()->repaint();
    open.firstRows = double(timer.nsecsElapsed()) / 1e6;
    if (loaded.isEmpty() && !loaded.wait(30000))
        Fail(QStringLiteral("the view did not load"));
    view.DevicesTable->viewport()->repaint();
    open.allRows = double(timer.nsecsElapsed()) / 1e6;
    if (view.DevicesTable->model()->rowCount() != 10000)
        Fail(QStringLiteral("the view shows %1 rows: %2")
                 .arg(view.DevicesTable->model()->rowCount())
                 .arg(view.DevicesStatus->text()));
    return open;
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

    // The part of the open time spent on the worker: the read of the history alone; and the part
    // on the user-interface thread before painting: the rows into the model in the view's order.
    std::vector<double> read;
    std::vector<double> model;
    for (int i = 0; i < 7; ++i) {
        InventoryRequest request;
        request.network = Network;
        QElapsedTimer timer;
        timer.start();
        InventoryRead inventory = ReadInventory(location, request);
        read.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!inventory.ok || inventory.devices.size() != 10000)
            Fail(QStringLiteral("the read gave %1 devices: %2").arg(inventory.devices.size()).arg(inventory.error));
        DeviceInventoryModel rows;
        DeviceInventoryFilter filter;
        filter.setSourceModel(&rows);
        filter.sort(DeviceInventoryModel::LastSeen, Qt::DescendingOrder);
        timer.restart();
        rows.setDevices(std::move(inventory.devices));
        model.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    std::vector<double> fresh;
    std::vector<double> freshAll;
    std::vector<double> freshCpu;
    std::vector<double> again;
    std::vector<double> keystroke;
    for (int i = 0; i < 7; ++i) {
        DevicesWindow view(location);
        view.resize(1000, 520);
        const std::clock_t cpu = std::clock();
        const Open open = OpenTime(view);
        fresh.push_back(open.firstRows);
        freshAll.push_back(open.allRows);
        freshCpu.push_back(double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC);
        view.close();
        again.push_back(OpenTime(view).firstRows);
        QElapsedTimer timer;
        timer.start();
        view.DevicesFilter->setText(QStringLiteral("host-105555.example"));
        view.DevicesTable->viewport()->repaint();
        keystroke.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (view.DevicesTable->model()->rowCount() != 1)
            Fail(QStringLiteral("the filter shows %1 rows").arg(view.DevicesTable->model()->rowCount()));
    }
    std::printf(
        "devices view, 10000 devices: new window to first rows painted (the first 100): median %.1f ms (min %.1f, max %.1f)\n",
        Median(fresh), *std::min_element(fresh.begin(), fresh.end()), *std::max_element(fresh.begin(), fresh.end()));
    std::printf("devices view, 10000 devices: new window to all rows painted: median %.1f ms\n", Median(freshAll));
    // On a busy machine the wall time waits for other processes; the CPU time (all threads)
    // is what the open itself costs.
    std::printf("devices view, 10000 devices: new window to all rows, CPU time of all threads: median %.1f ms\n",
                Median(freshCpu));
    std::printf("devices view, 10000 devices: of which the history read (worker): median %.1f ms\n", Median(read));
    std::printf("devices view, 10000 devices: of which rows into the sorted model: median %.1f ms\n", Median(model));
    std::printf("devices view, 10000 devices: opened again, first rows painted: median %.1f ms\n", Median(again));
    std::printf("devices view, 10000 devices: filter text to rows painted: median %.1f ms\n", Median(keystroke));
    return 0;
}
