// The Devices view and a host's history over a real SQLite history in a temporary directory,
// filled through HistoryDatabase::record: the rows and cells of a small table of devices, the
// filters, the keyboard, screen-reader texts, and what the windows say when there is no history
// to show; then both opened from the main window ("Devices", Ctrl+D, the host menu).
#include "app/ui/QRVNUnit.h"
#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "common/ui/StatusLabel.h"
#include "devices/ui/MainIPListMenu.h"
#include "history/DeviceInventoryModel.h"
#include "history/HistoryDatabase.h"
#include "history/HistoryReader.h"
#include "history/ui/DeviceHistoryDialog.h"
#include "history/ui/DevicesWindow.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/ui/HostListView.h"

#include "Controls.h"
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace app;
using namespace common;
using namespace history;
using namespace hostlist;
using namespace settings;

namespace {

const QString Network = s("192.0.2.0");

HostObservation Host(const QString &address, const QString &mac = {}, const QString &name = {},
                     const QString &vendor = {}, const QString &type = {})
{
    HostObservation host;
    host.address = address;
    host.mac = mac;
    host.name = name;
    host.nameSource = name.isEmpty() ? QString() : s("DNS");
    host.vendor = vendor;
    host.deviceType = type;
    host.foundBy = s("echo");
    return host;
}

// Whole minutes, so that the times shown (to the minute) are exact.
QDateTime DaysAgo(int days)
{
    QDateTime now = QDateTime::currentDateTimeUtc();
    now.setTime(QTime(now.time().hour(), now.time().minute()));
    return now.addDays(-days);
}

// Records scans into the history at `location`; the connection is closed again at once.
void Record(const DatabaseLocation &location, const QVector<ScanRecord> &scans)
{
    HistoryDatabase db(location);
    for (const ScanRecord &scan : scans) {
        const RecordResult result = db.record(scan);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
    }
}

ScanRecord Scan(const QDateTime &time, QVector<HostObservation> hosts, const QString &network = Network)
{
    ScanRecord scan;
    scan.network = network;
    scan.time = time;
    scan.hosts = std::move(hosts);
    return scan;
}

// The devices the filters let through, as the table shows them: one line of cells per row.
QList<QStringList> ShownRows(QTableView *table)
{
    QList<QStringList> rows;
    QAbstractItemModel *model = table->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells;
    }
    return rows;
}

// The first cell of every row shown ("MAC Address"), in the table's order.
QStringList ShownMacs(QTableView *table)
{
    QStringList macs;
    for (const QStringList &row : ShownRows(table))
        macs << row.first();
    return macs;
}

class DevicesView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        location.path = dir.filePath(s("history.sqlite"));
        SetErrorBoxPresenter([this](QWidget *, const QString &message) { errors.append(message); });
    }
    void TearDown() override
    {
        SetErrorBoxPresenter(nullptr);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    }

    // Three devices over three scans: a MAC device seen at two addresses in one scan, a host
    // without a MAC, a MAC that moves; and one device that first appears in the last scan.
    void RecordThreeScans()
    {
        Record(
            location,
            {Scan(DaysAgo(10), {Host(Ip(10), s("00:1a:2b:3c:4d:01"), s("alpha"), s("Acme Corp"), s("Computer")),
                                Host(Ip(12), s("00-1A-2B-3C-4D-01"), s("alpha")), Host(Ip(20), {}, s("printer")),
                                Host(Ip(30), s("00-1A-2B-3C-4D-02"), {}, s("Zeta Ltd"))}),
             Scan(DaysAgo(5), {Host(Ip(10), s("00-1A-2B-3C-4D-01"), s("alpha2"), s("Acme Corp"), s("Computer")),
                               Host(Ip(31), s("00-1A-2B-3C-4D-02"), {}, s("Zeta Ltd"))}),
             Scan(DaysAgo(1), {Host(Ip(20), {}, s("printer")), Host(Ip(40), s("00-1A-2B-3C-4D-03"), s("newcomer"))})});
    }

    // Opens the view on `network` and waits for the history's answer.
    std::unique_ptr<DevicesWindow> OpenView(const QString &network = Network)
    {
        auto view = std::make_unique<DevicesWindow>(location);
        QSignalSpy loaded(view.get(), &DevicesWindow::loaded);
        view->showNetwork(network);
        EXPECT_TRUE(loaded.wait(10000));
        return view;
    }

    QTemporaryDir dir;
    DatabaseLocation location;
    QStringList errors;
};

TEST_F(DevicesView, RowsAndColumnsOfATableOfDevices)
{
    RecordThreeScans();
    auto view = OpenView();
    QTableView *table = view->DevicesTable;

    QStringList headers;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        headers << table->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, lines({"MAC Address", "Addresses", "Names", "Vendor", "Device Type", "Sub Type", "First Seen",
                              "Last Seen", "Scans"}));

    const auto t = [](int days) { return DeviceInventoryModel::timeText(DaysAgo(days)); };
    // Addresses and names the most recently used first.
    const QList<QStringList> expected = {
        {s("00-1A-2B-3C-4D-03"), Ip(40), s("newcomer"), {}, {}, {}, t(1), t(1), s("1")},
        {s("none"), Ip(20), s("printer"), {}, {}, {}, t(10), t(1), s("2")},
        {s("00-1A-2B-3C-4D-01"),
         Ip(10) + s(", ") + Ip(12),
         s("alpha2, alpha"),
         s("Acme Corp"),
         s("Computer"),
         {},
         t(10),
         t(5),
         s("2")},
        {s("00-1A-2B-3C-4D-02"), Ip(31) + s(", ") + Ip(30), {}, s("Zeta Ltd"), {}, {}, t(10), t(5), s("2")},
    };
    QList<QStringList> shown = ShownRows(table);
    ASSERT_EQ(shown.size(), expected.size());
    // The most recently seen first (devices seen last in the same scan in any order).
    for (int r = 1; r < shown.size(); ++r)
        EXPECT_GE(shown[r - 1][DeviceInventoryModel::LastSeen], shown[r][DeviceInventoryModel::LastSeen]) << r;
    QList<QStringList> sortedExpected = expected;
    std::sort(shown.begin(), shown.end());
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(shown, sortedExpected);
    EXPECT_EQ(view->DevicesStatus->text(), s("Devices: 4"));
    EXPECT_EQ(view->windowTitle(), s("Devices of 192.0.2.0"));

    // Sorting by a column of counts or times sorts by the value, not its text.
    table->sortByColumn(DeviceInventoryModel::FirstSeen, Qt::AscendingOrder);
    EXPECT_EQ(ShownMacs(table).last(), s("00-1A-2B-3C-4D-03"));

    // Another network's devices are not listed.
    Record(location, {Scan(DaysAgo(0), {Host(s("198.51.100.7"), s("00-1A-2B-3C-4D-09"))}, s("198.51.100.0"))});
    QSignalSpy loaded(view.get(), &DevicesWindow::loaded);
    view->reload();
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(table->model()->rowCount(), 4);
    view->showNetwork(s("198.51.100.0"));
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(ShownMacs(table), lines({"00-1A-2B-3C-4D-09"}));
}

// The window fills with the most recently seen devices first, then gets them all.
TEST_F(DevicesView, FirstDevicesComeFirst)
{
    RecordThreeScans();
    const struct
    {
        int firstPage;
        QList<int> reported; // devices per report, in order
    } cases[] = {{2, {2, 4}}, {4, {4, 4}}, {5, {4}}, {0, {4}}};
    for (const auto &c : cases) {
        HistoryReader reader(location);
        QList<InventoryRead> reads;
        QObject::connect(&reader, &HistoryReader::inventoryRead,
                         [&reads](const InventoryRead &read) { reads << read; });
        InventoryRequest request;
        request.network = Network;
        reader.readInventory(request, c.firstPage);
        ASSERT_TRUE(QTest::qWaitFor([&reader] { return !reader.isReading(); }, 10000));
        QList<int> reported;
        for (const InventoryRead &read : reads) {
            reported << int(read.devices.size());
            EXPECT_TRUE(read.ok);
            EXPECT_EQ(read.complete, &read == &reads.last()) << c.firstPage;
        }
        EXPECT_EQ(reported, c.reported) << c.firstPage;
        if (c.firstPage == 2 && reads.size() == 2) {
            QStringList first;
            for (const DeviceSummary &device : reads.first().devices)
                first << device.address;
            first.sort();
            EXPECT_EQ(first, Ips({20, 40})); // last seen a day ago
        }
    }
}

TEST_F(DevicesView, TextFilterSearchesEveryColumn)
{
    RecordThreeScans();
    auto view = OpenView();
    const struct
    {
        const char *text;
        QStringList macs; // sorted
    } cases[] = {
        {"", lines({"00-1A-2B-3C-4D-01", "00-1A-2B-3C-4D-02", "00-1A-2B-3C-4D-03", "none"})},
        {"PRINTER", lines({"none"})},                 // a name, letter case ignored
        {"4d-02", lines({"00-1A-2B-3C-4D-02"})},      // a MAC
        {"192.0.2.12", lines({"00-1A-2B-3C-4D-01"})}, // an address it used before
        {"  acme ", lines({"00-1A-2B-3C-4D-01"})},    // a vendor; blanks around are not searched for
        {"computer", lines({"00-1A-2B-3C-4D-01"})},   // a type
        {"none", lines({"none"})},                    // the text shown for "no MAC"
        {"nothing like it", {}},
    };
    for (const auto &c : cases) {
        view->DevicesFilter->setText(s(c.text));
        QStringList macs = ShownMacs(view->DevicesTable);
        macs.sort();
        EXPECT_EQ(macs, c.macs) << c.text;
    }
    // The last seen time, a column the history's own search does not cover.
    view->DevicesFilter->setText(DeviceInventoryModel::timeText(DaysAgo(1)));
    QStringList macs = ShownMacs(view->DevicesTable);
    macs.sort();
    EXPECT_EQ(macs, lines({"00-1A-2B-3C-4D-03", "none"}));
    view->DevicesFilter->setText(s("4d-0"));
    EXPECT_EQ(view->DevicesStatus->text(), s("Devices shown: 3 of 4"));
}

TEST_F(DevicesView, NewInTheLastDays)
{
    RecordThreeScans();
    auto view = OpenView();
    EXPECT_FALSE(view->DevicesNewDays->isEnabled());
    view->DevicesNewDays->setValue(3); // without the check box it changes nothing
    EXPECT_EQ(view->DevicesTable->model()->rowCount(), 4);

    view->DevicesNewOnly->setChecked(true);
    EXPECT_TRUE(view->DevicesNewDays->isEnabled());
    EXPECT_EQ(ShownMacs(view->DevicesTable), lines({"00-1A-2B-3C-4D-03"}));
    view->DevicesNewDays->setValue(11);
    EXPECT_EQ(view->DevicesTable->model()->rowCount(), 4);
    view->DevicesNewDays->setValue(2);
    // Both filters at once.
    view->DevicesFilter->setText(s("printer"));
    EXPECT_EQ(view->DevicesTable->model()->rowCount(), 0);
    view->DevicesNewOnly->setChecked(false);
    EXPECT_EQ(ShownMacs(view->DevicesTable), lines({"none"}));
}

// The bound is exactly N days before now: first seen at it is new, a millisecond earlier is not.
TEST(DeviceInventoryFilterTest, NewWithinDaysBound)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);
    const struct
    {
        int days;
        qint64 firstSeenBeforeNowMs;
        bool shown;
    } cases[] = {
        {1, 0, true},
        {1, 24LL * 3600 * 1000, true},
        {1, 24LL * 3600 * 1000 + 1, false},
        {30, 30LL * 24 * 3600 * 1000, true},
        {30, 30LL * 24 * 3600 * 1000 + 1, false},
        {0, 3650LL * 24 * 3600 * 1000, true}, // 0: no bound
    };
    for (const auto &c : cases) {
        DeviceInventoryModel model;
        DeviceSummary device;
        device.address = Ip(1);
        device.firstSeen = device.lastSeen = now.addMSecs(-c.firstSeenBeforeNowMs);
        model.setDevices({device});
        DeviceInventoryFilter filter;
        filter.setSourceModel(&model);
        filter.setNow(now);
        filter.setNewWithinDays(c.days);
        EXPECT_EQ(filter.rowCount() == 1, c.shown) << c.days << " days, " << c.firstSeenBeforeNowMs << " ms";
    }
}

TEST_F(DevicesView, SaysWhyThereIsNothingToShow)
{
    const int latest = HistorySchemaSteps().last().version;
    const struct
    {
        const char *name;
        std::function<void(const QString &path)> prepare;
        QString says;
    } cases[] = {
        {"missing", [](const QString &) {}, s("No scan has been recorded yet: there is no history at %1.")},
        {"newer",
         [latest](const QString &path) {
             QVector<SchemaStep> steps = HistorySchemaSteps();
             steps.append({latest + 1, {s("CREATE TABLE later_things (id INTEGER)")}});
             DatabaseLocation newer;
             newer.path = path;
             HistoryDatabase db(newer, steps);
             ASSERT_TRUE(db.open().ok);
         },
         s("newer than this version of Quorvane")},
        {"not a history",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, 'x'));
         },
         s("was damaged")},
        {"a folder", [](const QString &path) { ASSERT_TRUE(QDir().mkpath(path)); }, s("Cannot open the history")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        location.path = caseDir.filePath(s("history.sqlite"));
        c.prepare(location.path);
        const bool existed = QFileInfo::exists(location.path);
        auto view = std::make_unique<DevicesWindow>(location);
        QSignalSpy loaded(view.get(), &DevicesWindow::loaded);
        view->showNetwork(Network);
        EXPECT_EQ(view->DevicesStatus->text(), s("Loading…"));
        ASSERT_TRUE(loaded.wait(10000));
        EXPECT_EQ(view->DevicesTable->model()->rowCount(), 0);
        const QString says = c.says.contains(u'%') ? c.says.arg(location.path) : c.says;
        EXPECT_TRUE(view->DevicesStatus->text().contains(says)) << view->DevicesStatus->text().toStdString();
        // The viewer creates no history where there was none.
        EXPECT_EQ(QFileInfo::exists(location.path), existed);
    }
    // A history with no device of the network yet.
    location.path = dir.filePath(s("history.sqlite"));
    Record(location, {Scan(DaysAgo(1), {Host(s("198.51.100.7"))}, s("198.51.100.0"))});
    auto view = OpenView();
    EXPECT_EQ(view->DevicesStatus->text(), s("No device of 192.0.2.0 has been recorded yet."));
}

TEST_F(DevicesView, KeyboardAndScreenReader)
{
    RecordThreeScans();
    auto view = OpenView();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    EXPECT_EQ(QApplication::focusWidget(), view->DevicesFilter);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->DevicesNewOnly);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->DevicesNewDays);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->DevicesTable);
    // Tab leaves the table rather than walking its cells.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), view->DevicesTable);

    // Each control is named, each cell reads as it shows, each column by its caption.
    EXPECT_EQ(view->DevicesFilter->accessibleName(), s("Filter"));
    EXPECT_EQ(view->DevicesNewDays->accessibleName(), s("Number of days"));
    EXPECT_EQ(view->DevicesTable->accessibleName(), s("Devices"));
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(view->DevicesStatus);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text(QAccessible::Name), s("Devices shown: 1 of 4")); // new in the last 7 days
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view->DevicesTable);
    ASSERT_TRUE(table && table->tableInterface());
    QAccessibleTableInterface *cells = table->tableInterface();
    ASSERT_EQ(cells->rowCount(), view->DevicesTable->model()->rowCount());
    ASSERT_GT(cells->rowCount(), 0);
    for (int c = 0; c < cells->columnCount(); ++c) {
        EXPECT_EQ(cells->columnDescription(c), view->DevicesTable->model()->headerData(c, Qt::Horizontal).toString());
        QAccessibleInterface *cell = cells->cellAt(0, c);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->text(QAccessible::Name), view->DevicesTable->model()->index(0, c).data().toString()) << c;
    }

    QTest::keyClick(view->DevicesTable, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
}

// A host's history, found as the history knows the host: by its MAC in any spelling, or by its
// address when it has none.
TEST_F(DevicesView, DeviceHistoryDialogListsTheSightings)
{
    RecordThreeScans();
    DeviceHistoryDialog dialog(location);
    QSignalSpy loaded(&dialog, &DeviceHistoryDialog::loaded);
    const auto t = [](int days) { return DeviceInventoryModel::timeText(DaysAgo(days)); };
    const struct
    {
        const char *name;
        HostOfNetwork host;
        QList<QStringList> rows; // scan time, address, name, MAC
        QString status;
    } cases[] = {
        {"MAC device at two addresses",
         {Network, {}, Ip(10), s("00:1a:2b:3c:4d:01")},
         {{t(10), Ip(10), s("alpha"), s("00-1A-2B-3C-4D-01")},
          {t(10), Ip(12), s("alpha"), s("00-1A-2B-3C-4D-01")},
          {t(5), Ip(10), s("alpha2"), s("00-1A-2B-3C-4D-01")}},
         s("Sightings: 3")},
        {"MAC that moved, asked from its new address",
         {Network, {}, Ip(31), s("00-1A-2B-3C-4D-02")},
         {{t(10), Ip(30), {}, s("00-1A-2B-3C-4D-02")}, {t(5), Ip(31), {}, s("00-1A-2B-3C-4D-02")}},
         s("Sightings: 2")},
        {"host without a MAC",
         {Network, {}, Ip(20), {}},
         {{t(10), Ip(20), s("printer"), s("none")}, {t(1), Ip(20), s("printer"), s("none")}},
         s("Sightings: 2")},
        {"unknown host", {Network, {}, Ip(99), {}}, {}, s("The history has no record of 192.0.2.99 on 192.0.2.0 yet.")},
        {"known address, another network", {s("198.51.100.0"), {}, Ip(20), {}}, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialog.showHost(c.host);
        EXPECT_EQ(dialog.DeviceHistoryStatus->text(), s("Loading…"));
        ASSERT_TRUE(loaded.wait(10000));
        QList<QStringList> rows;
        for (int r = 0; r < dialog.DeviceHistoryList->rowCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < dialog.DeviceHistoryList->columnCount(); ++col)
                cells << dialog.DeviceHistoryList->item(r, col)->text();
            rows << cells;
        }
        EXPECT_EQ(rows, c.rows);
        if (!c.status.isEmpty()) {
            EXPECT_EQ(dialog.DeviceHistoryStatus->text(), c.status);
        }
    }
    EXPECT_TRUE(dialog.isVisible());
    // The heading says which device and since when; the list is read by its captions.
    dialog.showHost({Network, {}, Ip(20), {}});
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(dialog.DeviceHistoryHeading->text(),
              s("Device 192.0.2.20 on 192.0.2.0: first seen %1, last seen %2, scans: 2").arg(t(10), t(1)));
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(dialog.DeviceHistoryList);
    ASSERT_TRUE(list && list->tableInterface());
    EXPECT_EQ(list->tableInterface()->columnDescription(0), s("Scan Time"));
    EXPECT_EQ(list->tableInterface()->cellAt(1, 2)->text(QAccessible::Name), s("printer"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

// Which device of the history a host row is: its MAC's; for a MAC the history does not know, the
// address-only device at its address; for a host without a MAC, whatever device was last there.
TEST(FindDeviceOfHostTest, IdentityOfAHostRow)
{
    const auto device = [](qint64 id, const char *mac, int host) {
        DeviceSummary d;
        d.id = id;
        d.mac = s(mac);
        d.address = Ip(host);
        return d;
    };
    // Most recently seen first, as an inventory lists them.
    const QVector<DeviceSummary> devices = {device(1, "00-1A-2B-3C-4D-01", 10), device(2, "", 20),
                                            device(3, "00-1A-2B-3C-4D-03", 30), device(4, "", 30),
                                            device(5, "00-1A-2B-3C-4D-05", 10)};
    const struct
    {
        const char *mac;
        int host;
        qint64 found; // 0: none
    } cases[] = {
        {"00-1A-2B-3C-4D-01", 10, 1},
        {"00:1a:2b:3c:4d:01", 99, 1}, // the MAC wins over the address, in any spelling
        {"00-1A-2B-3C-4D-99", 20, 2}, // unknown MAC: the address-only device there
        {"00-1A-2B-3C-4D-99", 10, 0}, // unknown MAC where another MAC's device is: a new device
        {"", 30, 3},                  // no MAC: the device last seen there
        {"00-00-00-00-00-00", 10, 1}, // "no MAC found" is no MAC
        {"not a mac", 20, 2},
        {"", 99, 0},
    };
    for (const auto &c : cases) {
        const DeviceSummary *found = FindDeviceOfHost(devices, Ip(c.host), s(c.mac));
        EXPECT_EQ(found ? found->id : 0, c.found) << c.mac << " at " << c.host;
    }
}

// The main window: "Devices" on the ribbon and Ctrl+D open one Devices view on the network in
// the network box; the host menu's "Device History…" opens the clicked host's history.
class DevicesFromMainWindow : public DevicesView
{
protected:
    void SetUp() override
    {
        DevicesView::SetUp();
        Engines engines;
        engines.scan.localAddress = [] { return Ip(77); };
        w = std::make_unique<TNetworkScannerForm>(std::move(engines));
        // The window reads the default history of its program directory.
        location.path = DefaultHistoryPath(w->programDirectory());
        QFile::remove(location.path);
    }
    void TearDown() override
    {
        for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
            popup->close();
        w.reset();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(location.path + QLatin1String(suffix));
        DevicesView::TearDown();
    }

    std::unique_ptr<TNetworkScannerForm> w;
};

TEST_F(DevicesFromMainWindow, RibbonButtonAndShortcutOpenOneView)
{
    RecordThreeScans();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    auto *button = Ctl<RibbonButton>(*w, "DevicesButton");
    EXPECT_EQ(button->text(), s("Devices"));
    EXPECT_TRUE(button->toolTip().contains(QKeySequence(Qt::CTRL | Qt::Key_D).toString(QKeySequence::NativeText)));
    EXPECT_EQ(HintTitle(button), s("Devices"));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(w->devicesWindow(), nullptr);

    // Any address of the network names it, as for a scan.
    Ctl<QLineEdit>(*w, "IPEdit")->setText(Ip(77));
    QTest::mouseClick(button, Qt::LeftButton);
    DevicesWindow *view = w->devicesWindow();
    ASSERT_TRUE(view);
    QSignalSpy loaded(view, &DevicesWindow::loaded);
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->network(), Network);
    EXPECT_EQ(view->DevicesTable->model()->rowCount(), 4);

    view->close();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    QTest::keyClick(w.get(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w->devicesWindow(), view);
    EXPECT_TRUE(view->isVisible());
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(w->findChildren<DevicesWindow *>().size(), 1);
}

// The view reads the database the history option names, also when it changes after the view
// was first opened.
TEST_F(DevicesFromMainWindow, ReadsTheDatabaseTheOptionNames)
{
    const QString defaultPath = location.path;
    location.path = dir.filePath(s("elsewhere.sqlite"));
    RecordThreeScans();
    QrvnOptions options = w->workbench().options().options();
    options.historyDatabase = location.path;
    w->workbench().options().set(options);
    Ctl<QLineEdit>(*w, "IPEdit")->setText(Ip(77));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    auto *button = Ctl<RibbonButton>(*w, "DevicesButton");
    QTest::mouseClick(button, Qt::LeftButton);
    DevicesWindow *view = w->devicesWindow();
    ASSERT_TRUE(view);
    QSignalSpy loaded(view, &DevicesWindow::loaded);
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(view->DevicesTable->model()->rowCount(), 4);

    // Back to the default file, which holds nothing yet.
    options.historyDatabase.clear();
    w->workbench().options().set(options);
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(view->DevicesTable->model()->rowCount(), 0);
    location.path = defaultPath;
}

TEST_F(DevicesFromMainWindow, HostMenuShowsTheHostsHistory)
{
    RecordThreeScans();
    HostListModel &hosts = w->hostList();
    const int g = hosts.addGroup(s("Device IP"));
    for (const auto &[address, mac] : {std::pair{Ip(31), s("00-1A-2B-3C-4D-02")}, std::pair{Ip(20), s("")}}) {
        const int i = hosts.appendRow(g);
        hosts.appendCells(g, i, HostRow(kHostRowCells));
        hosts.setCell(g, i, Column::DeviceIp, address);
        hosts.setCell(g, i, Column::Mac, mac);
    }
    Ctl<QLineEdit>(*w, "IPEdit")->setText(s(" 192.0.2.5"));
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));

    auto *menu = Ctl<MainIPListMenu>(*w, "MainIPListMenu");
    EXPECT_TRUE(menu->DeviceHistory->isEnabled());
    EXPECT_EQ(menu->DeviceHistory->text(), s("Device History…"));
    auto *list = Ctl<HostListView>(*w, "IPList");
    for (const auto &[row, sightings] : {std::pair{0, 2}, std::pair{1, 2}}) {
        const QModelIndex index = hosts.index(row, hosts.ColumnIndex(Column::Dns), hosts.index(0, 0));
        const QPoint at = list->visualRect(list->fromHostIndex(index)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &event);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->DeviceHistory).center());
        DeviceHistoryDialog *dialog = w->deviceHistoryDialog();
        ASSERT_TRUE(dialog);
        QSignalSpy loaded(dialog, &DeviceHistoryDialog::loaded);
        ASSERT_TRUE(loaded.wait(10000));
        EXPECT_EQ(dialog->DeviceHistoryList->rowCount(), sightings);
        EXPECT_EQ(dialog->DeviceHistoryList->item(sightings - 1, DeviceHistoryDialog::Address)->text(),
                  hosts.cell(0, row, Column::DeviceIp));
    }
    EXPECT_EQ(w->findChildren<DeviceHistoryDialog *>().size(), 1);
}

} // namespace
