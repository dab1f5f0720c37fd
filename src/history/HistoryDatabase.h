#pragma once
#include "history/DatabaseLocation.h"
#include "history/HistorySchema.h"
#include "history/HistoryTypes.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>
#include <memory>

namespace history {

// MAC text as the history keys devices by it: "00-1A-2B-3C-4D-5E" for six bytes in any of the usual
// spellings; empty for text that is no MAC, all zero (none found) or broadcast.
QString DeviceMacKey(const QString &text);

} // namespace history

// One connection to the scan history, through Qt SQL (QSQLITE or QPSQL). Qt SQL connections
// belong to the thread that made them: create, use and destroy one object on one thread (the
// recorder's worker, or a test's); every thread that needs the history opens its own.
//
// Every change is one transaction: a failure (disk full, database locked, file unwritable,
// server gone) rolls it back, changes nothing and comes back as one message. Values reach the
// database only as bound parameters.
//
// Device identity, within one site's network (the same MAC at two sites is two devices):
//  1. A host with a MAC (six bytes, not all zero, not broadcast; any spelling, stored as
//     00-1A-2B-3C-4D-5E) is the device with that MAC. A MAC not known yet on the network
//     takes over the address-only device last seen at the host's address, if there is one
//     (the same host scanned once without and once with MAC retrieval stays one device);
//     otherwise it is a new device.
//  2. A MAC that moves to another address stays the same device; the new address joins the
//     addresses it has used.
//  3. The same MAC at several addresses of one scan (a host with several addresses, a router
//     answering for others) is one device seen at all of them; the scan counts once for it.
//  4. A host without a MAC is the device last seen at its address (whose latest address it is),
//     unless that device is already placed in this scan by its MAC; otherwise it is a new
//     address-only device. Without a MAC nothing tells two devices at one address apart.
// A device is new for the scan that creates it and for no other (alerts fire once per device).
class HistoryDatabase
{
public:
    // `steps` is the schema to open or migrate to; tests hand in their own.
    explicit HistoryDatabase(history::DatabaseLocation location,
                             QVector<history::SchemaStep> steps = history::HistorySchemaSteps());
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase &) = delete;
    HistoryDatabase &operator=(const HistoryDatabase &) = delete;

    // Connects and brings the schema up to date in one transaction. Refused, changing nothing:
    // a database of a newer schema, one holding tables that are not a history's, a missing
    // driver, a connection failure. A damaged SQLite file is renamed beside itself
    // ("<file>.damaged-<UTC time>", with its -wal and -shm files) and a new history is started
    // in its place; `warning` says so. Opening an open database does nothing.
    history::OpenResult open();
    bool isOpen() const;
    void close();

    // How long an SQLite writer waits for another one's lock before it fails (before open()).
    void setBusyTimeout(int milliseconds);

    // Records one finished scan: the scan, one observation per host and the devices' summaries,
    // in one transaction. A scan with no network, an invalid time, a host without an address or
    // an address listed twice is refused before anything is written.
    history::RecordResult record(const history::ScanRecord &scan);

    // The devices of a network (optionally of one site), filtered as asked.
    history::InventoryResult inventory(const history::InventoryRequest &request);

    // The devices that scan `scanId` saw first (empty for an unknown scan).
    history::InventoryResult newDevices(qint64 scanId);

    // Every recorded sighting of one device, oldest first.
    struct HistoryOfDevice
    {
        bool ok = false;
        QString error;
        QVector<history::DeviceSighting> sightings;
    };
    HistoryOfDevice deviceHistory(qint64 deviceId);

    // Deletes the scans older than `days` days before `now` with their observations, and the
    // devices, addresses and names last seen before then (a device that comes back after that
    // is new again). One transaction.
    history::PurgeResult deleteScansOlderThan(int days, const QDateTime &now);

    // The schema version stored in the open database (-1 when it cannot be read).
    int schemaVersion();

    // The Qt SQL connection name of this object (for tests that look inside on the same thread).
    QString connectionName() const { return m_connectionName; }
    const history::DatabaseLocation &location() const { return m_location; }

private:
    struct DeviceRow;
    QSqlDatabase db() const;
    QSqlQuery &prepared(const QByteArray &key, const QString &sql);
    // Runs head + "?, ?, …" (one per value) + tail with the network id bound first, in chunks,
    // calling `row` for every result row.
    void selectIn(const char *key, const QString &head, const QString &tail, qint64 networkId,
                  const QStringList &values, const std::function<void(const QSqlQuery &)> &row);
    // Runs head + "(?, …), (?, …)" (one tuple per row) + tail, in chunks.
    void insertRows(const char *key, const QString &head, const QString &tail, const QVector<QVariantList> &rows);
    history::OpenResult openConnection();
    // Opens the database on first use; false, with open()'s error in `error`, when it cannot.
    bool ensureOpen(QString &error);
    history::OpenResult migrate();
    void beginWrite();
    void commit();
    void rollback();
    QString failure(const QString &what, const QString &detail) const;
    bool isPostgres() const { return m_location.kind == history::DatabaseLocation::Postgres; }

    history::DatabaseLocation m_location;
    QVector<history::SchemaStep> m_steps;
    QString m_connectionName;
    bool m_open = false;
    int m_busyTimeoutMs = 5000;
    QHash<QByteArray, std::shared_ptr<QSqlQuery>> m_queries;
};
