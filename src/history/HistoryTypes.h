#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The values the scan history stores and answers with. They are plain data: the database layer
// (HistoryDatabase) fills and reads them, the front ends build them from the host list.

namespace history {

// One host as a finished scan saw it, as the text of its host-list row.
struct HostObservation
{
    QString address;    // dotted IPv4 ("192.0.2.10"); unique within one scan
    QString mac;        // MAC text; empty, 00-00-00-00-00-00 or any non-MAC text means "none"
    QString name;       // host name, empty when none was found
    QString nameSource; // where the name came from ("DNS", "NetBIOS"); empty without a name
    QString vendor;     // the "MAC OUI" cell
    QString deviceType;
    QString subType;
    QString ports;   // the "Ports" cell as it stands
    QString foundBy; // how the host was found ("echo", "ARP")
};

// One finished scan of one network.
struct ScanRecord
{
    QString site;    // the scanner's site name; empty for this computer's own history
    QString network; // network text ("192.0.2.0"); not empty
    QDateTime time;  // when the scan finished; valid
    QVector<HostObservation> hosts;
};

// One device of a network's inventory: what every recorded scan said about it.
struct DeviceSummary
{
    qint64 id = 0;
    QString site;
    QString network;
    QString mac;     // normalised MAC text; empty for an address-only device
    QString address; // where it was last seen
    QString name;    // the last non-empty name, vendor, type and subtype it was seen with
    QString vendor;
    QString deviceType;
    QString subType;
    QDateTime firstSeen;   // UTC
    QDateTime lastSeen;    // UTC
    int scanCount = 0;     // scans that saw it (once per scan, whatever its number of addresses)
    QStringList addresses; // every address it used, the most recently used first
    QStringList names;     // every name it had, the most recently seen first
};

// One recorded sighting of a device, for its history.
struct DeviceSighting
{
    QDateTime time; // the scan's time, UTC
    HostObservation host;
};

// Which devices an inventory lists.
struct InventoryRequest
{
    QString network;             // network text; required
    std::optional<QString> site; // one site's devices; none: every site's
    QString text;                // when not empty: devices whose MAC, an address, a name, vendor,
                                 // type or subtype contains it (letter case ignored)
    int newWithinDays = 0;       // > 0: only devices first seen within this many days before `now`
    QDateTime now;               // the reference time for newWithinDays (defaults to the clock)
    int limit = 0;               // > 0: only this many devices, the most recently seen
};

// Results: expected failures are values with one message that says what to do.
struct OpenResult
{
    bool ok = false;
    QString error;       // when !ok
    QString warning;     // when ok but something was reported (a damaged file set aside)
    int fromVersion = 0; // the schema version found (0: new database)
    int version = 0;     // the schema version after opening
};

struct RecordResult
{
    bool ok = false;
    QString error;
    QString warning; // from opening the database (see OpenResult::warning)
    qint64 scanId = 0;
    QVector<DeviceSummary> newDevices; // devices this scan saw for the first time on its network
};

struct InventoryResult
{
    bool ok = false;
    QString error;
    QVector<DeviceSummary> devices; // the most recently seen first
};

struct HistoryResult
{
    bool ok = false;
    QString error;
};

struct PurgeResult
{
    bool ok = false;
    QString error;
    int scansDeleted = 0;
    int devicesDeleted = 0;
};

} // namespace history
