/*
 * Reads the scan history for the windows, each read opening its own HistoryDatabase on the calling
 * thread and closing it when the call returns. ReadInventory can pass a first page to a callback
 * before it reads the full list on the same connection. ReadDeviceHistory looks for candidate
 * devices by MAC, then by address, picks one with FindDeviceOfHost and loads its sightings.
 * HistoryReader posts these reads to its worker. Each request bumps a run counter for its kind,
 * and only the latest run of a kind emits its result and clears its pending flag.
 */
#include "history/HistoryReader.h"

#include "history/HistoryDatabase.h"

#include <QFileInfo>

using namespace history;

namespace {

// A reader only looks: a history file that is not there stays not there.
bool IsMissing(const DatabaseLocation &location)
{
    // Only SQLite is checked, because opening would create the file; a PostgreSQL location always
    // goes on to open().
    return location.kind == DatabaseLocation::Sqlite && !QFileInfo::exists(location.path);
}

QString ThreadRefused()
{
    return QStringLiteral("Cannot read the history: the system refused a new thread; close other programs and try "
                          "again.");
}

} // namespace

const DeviceSummary *history::FindDeviceOfHost(const QVector<DeviceSummary> &devices, const QString &address,
                                               const QString &mac)
{
    // An exact match on the normalised MAC wins over any address match, so a device that moved is
    // still found by its MAC.
    const QString key = DeviceMacKey(mac);
    if (!key.isEmpty()) {
        for (const DeviceSummary &device : devices) {
            if (device.mac == key)
                return &device;
        }
    }
    // A MAC the history does not know yet belongs to the address-only device at the address (the
    // next recorded scan joins them); another MAC's device there is another device.
    for (const DeviceSummary &device : devices) {
        // Relies on the most-recently-seen-first order, so the first address match is the latest.
        // A host with an unknown MAC takes only an address-only device; a host without a MAC takes
        // any device at the address.
        if (device.address == address && (key.isEmpty() || device.mac.isEmpty()))
            return &device;
    }
    return nullptr;
}

InventoryRead history::ReadInventory(const DatabaseLocation &location, const InventoryRequest &request, int firstPage,
                                     const std::function<void(InventoryRead)> &onFirstPage)
{
    InventoryRead read;
    if (IsMissing(location)) {
        read.missing = true;
        return read;
    }
    HistoryDatabase db(location);
    const OpenResult opened = db.open();
    if (!opened.ok) {
        read.error = opened.error;
        return read;
    }
    read.warning = opened.warning;
    // A first page is read only when it can be shorter than the full read. With a limit of 50 and
    // firstPage 100, the code goes straight to the full read.
    if (firstPage > 0 && onFirstPage && (request.limit <= 0 || request.limit > firstPage)) {
        InventoryRequest first = request;
        first.limit = firstPage;
        InventoryResult page = db.inventory(first);
        if (!page.ok) {
            read.error = page.error;
            return read;
        }
        // Fewer than a page is all there is.
        if (page.devices.size() < firstPage) {
            // Exactly firstPage devices still leads to the second read, since more may follow.
            read.devices = std::move(page.devices);
            read.ok = true;
            return read;
        }
        // Copied from read, so the page carries the open warning too; read itself stays not ok
        // until the full result.
        InventoryRead partial = read;
        partial.ok = true;
        partial.complete = false;
        partial.devices = std::move(page.devices);
        onFirstPage(std::move(partial));
    }
    // The full read starts over from the first device, and its result (complete stays true)
    // replaces the page.
    InventoryResult inventory = db.inventory(request);
    if (!inventory.ok) {
        read.error = inventory.error;
        return read;
    }
    read.devices = std::move(inventory.devices);
    read.ok = true;
    return read;
}

DeviceHistoryRead history::ReadDeviceHistory(const DatabaseLocation &location, const HostOfNetwork &host)
{
    DeviceHistoryRead read;
    if (IsMissing(location)) {
        read.missing = true;
        return read;
    }
    HistoryDatabase db(location);
    const OpenResult opened = db.open();
    if (!opened.ok) {
        read.error = opened.error;
        return read;
    }
    read.warning = opened.warning;
    // The candidates: the devices that had the MAC, then those that used the address (the text
    // filter matches parts, FindDeviceOfHost whole values).
    const QString key = DeviceMacKey(host.mac);
    QStringList searches;
    if (!key.isEmpty())
        searches << key;
    searches << host.address;
    for (const QString &text : std::as_const(searches)) {
        InventoryRequest request;
        request.network = host.network;
        request.site = host.site;
        request.text = text;
        const InventoryResult candidates = db.inventory(request);
        if (!candidates.ok) {
            read.error = candidates.error;
            return read;
        }
        if (const DeviceSummary *device = FindDeviceOfHost(candidates.devices, host.address, host.mac)) {
            read.device = *device;
            read.found = true;
            break;
        }
    }
    if (read.found) {
        HistoryDatabase::HistoryOfDevice history = db.deviceHistory(read.device.id);
        if (!history.ok) {
            read.error = history.error;
            // Cleared so that a failed sightings read never reports a device as found.
            read.found = false;
            return read;
        }
        read.sightings = std::move(history.sightings);
    }
    // ok with found false means the history has no device for this host.
    read.ok = true;
    return read;
}

HistoryReader::HistoryReader(DatabaseLocation location, QObject *parent)
    : QObject(parent), m_location(std::move(location))
{
}

HistoryReader::~HistoryReader()
{
    m_worker.stop();
}

void HistoryReader::readInventory(const InventoryRequest &request, int firstPage)
{
    // Pending is set before posting, so isReading() is true at once.
    const int run = ++m_inventoryRun;
    m_inventoryPending = true;
    const bool posted = m_worker.post([this, run, location = m_location, request, firstPage] {
        // A read asked for after this one makes it pointless.
        if (run != m_inventoryRun.load())
            return;
        // Runs on the worker; ReportTo moves the page to the owner's thread, where the run is
        // checked again.
        InventoryRead read = ReadInventory(location, request, firstPage, [this, run](InventoryRead page) {
            common::ReportTo(this, [this, run, page = std::move(page)] {
                // Still reading: the pending flag stays.
                if (run == m_inventoryRun)
                    Q_EMIT inventoryRead(page);
            });
        });
        handBack(run, m_inventoryRun, m_inventoryPending, std::move(read), &HistoryReader::inventoryRead);
    });
    // A refused post is reported through handBack too, so pending is cleared and a later read
    // still supersedes it.
    if (!posted) {
        InventoryRead read;
        read.error = ThreadRefused();
        handBack(run, m_inventoryRun, m_inventoryPending, std::move(read), &HistoryReader::inventoryRead);
    }
}

void HistoryReader::readDeviceHistory(const HostOfNetwork &host)
{
    const int run = ++m_historyRun;
    m_historyPending = true;
    const bool posted = m_worker.post([this, run, location = m_location, host] {
        // As for inventories: a history read superseded while queued never opens the database.
        if (run != m_historyRun.load())
            return;
        DeviceHistoryRead read = ReadDeviceHistory(location, host);
        handBack(run, m_historyRun, m_historyPending, std::move(read), &HistoryReader::deviceHistoryRead);
    });
    if (!posted) {
        DeviceHistoryRead read;
        read.error = ThreadRefused();
        handBack(run, m_historyRun, m_historyPending, std::move(read), &HistoryReader::deviceHistoryRead);
    }
}
