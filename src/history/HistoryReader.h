#pragma once
#include "common/NamedWorker.h"
#include "history/DatabaseLocation.h"
#include "history/HistoryTypes.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <optional>

// Reading the scan history for the windows: a network's inventory, and one host's history.
// The two Read… functions run on the calling thread with a connection of their own, opened and
// closed within the call; HistoryReader runs them on its worker so that the window never waits.

namespace history {

// What an inventory read gives.
struct InventoryRead
{
    bool ok = false;
    bool missing = false; // the SQLite file does not exist (nothing recorded yet); it is not created
    QString error;        // when !ok and !missing
    QString warning;      // opening reported something (a damaged file set aside)
    bool complete = true; // false: the first devices only, the rest follows
    QVector<DeviceSummary> devices;
};

// Which host's history to read: a host-list row of a network.
struct HostOfNetwork
{
    QString network;
    std::optional<QString> site; // none: every site's devices
    QString address;
    QString mac; // the row's MAC text; anything that is not a MAC means "none"
};

struct DeviceHistoryRead
{
    bool ok = false;
    bool missing = false; // as InventoryRead::missing
    bool found = false;   // ok, and the history knows the device
    QString error;
    QString warning;
    DeviceSummary device;
    QVector<DeviceSighting> sightings; // oldest first
};

// The device a host of the list is in the history, among the devices of its network (most
// recently seen first, as an inventory lists them): the device with its MAC; for a MAC the
// history does not know yet, or a host without one, the device last seen at its address (of
// several, the most recently seen). Null when there is none.
const DeviceSummary *FindDeviceOfHost(const QVector<DeviceSummary> &devices, const QString &address,
                                      const QString &mac);

// Reads the inventory asked for. A missing SQLite file is reported as missing, never created.
// With `firstPage` > 0 the most recently seen `firstPage` devices are read first and handed to
// `onFirstPage` (complete = false) on the same connection, when there are more than that.
InventoryRead ReadInventory(const DatabaseLocation &location, const InventoryRequest &request, int firstPage = 0,
                            const std::function<void(InventoryRead)> &onFirstPage = {});

// Finds the host's device (FindDeviceOfHost) and reads its sightings.
DeviceHistoryRead ReadDeviceHistory(const DatabaseLocation &location, const HostOfNetwork &host);

} // namespace history

// Runs the reads above on its worker ("qrvn-hist-read"), one after another, and reports each on
// the thread that owns it. A read asked for while an earlier one of the same kind is still
// waiting or running supersedes it: only the latest one's result is reported.
class HistoryReader : public QObject
{
    Q_OBJECT
public:
    explicit HistoryReader(history::DatabaseLocation location, QObject *parent = nullptr);
    // Waits for the read under way (bounded by the database's lock wait) and joins the worker.
    ~HistoryReader() override;

    // For the reads asked for from now on.
    void setLocation(const history::DatabaseLocation &location) { m_location = location; }
    const history::DatabaseLocation &location() const { return m_location; }

    // With `firstPage` > 0 the first devices are reported first (complete = false), then all.
    void readInventory(const history::InventoryRequest &request, int firstPage = 0);
    void readDeviceHistory(const history::HostOfNetwork &host);
    // A read was asked for and its result has not been reported yet.
    bool isReading() const { return m_inventoryPending || m_historyPending; }

Q_SIGNALS:
    void inventoryRead(const history::InventoryRead &result);
    void deviceHistoryRead(const history::DeviceHistoryRead &result);

private:
    // Hands `read` back on this object's thread as `signal`, unless a later read of its kind
    // (`latest` moved past `run`) has made it stale; the last one hands back clears `pending`.
    template <typename Read>
    void handBack(int run, std::atomic<int> &latest, bool &pending, Read read,
                  void (HistoryReader::*signal)(const Read &))
    {
        common::ReportTo(this, [this, run, &latest, &pending, read = std::move(read), signal] {
            if (run != latest)
                return;
            pending = false;
            Q_EMIT(this->*signal)(read);
        });
    }

    history::DatabaseLocation m_location;
    // The latest read of each kind; the worker skips the reads that a later one superseded.
    std::atomic<int> m_inventoryRun{0};
    std::atomic<int> m_historyRun{0};
    bool m_inventoryPending = false;
    bool m_historyPending = false;
    NamedWorker m_worker{"qrvn-hist-read"}; // last, so that it goes first
};
