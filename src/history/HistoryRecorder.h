#pragma once
#include "common/NamedWorker.h"
#include "history/DatabaseLocation.h"
#include "history/HistoryTypes.h"

#include <QObject>

#include <memory>

class HistoryDatabase;

// Records finished scans off the user-interface thread: one named worker that owns its own
// connection (Qt SQL connections belong to one thread), opened at the first scan. Scans are
// recorded one after another in the order handed in; each ends in one recorded() signal on the
// thread that owns the recorder. The host list is never touched: a failure is only a message.
class HistoryRecorder : public QObject
{
    Q_OBJECT
public:
    explicit HistoryRecorder(history::DatabaseLocation location, QObject *parent = nullptr);
    // Records the scans already handed in (each bounded by the database's lock wait), then
    // closes the connection on its own thread and joins the thread.
    ~HistoryRecorder() override;

    // Queues `scan`; returns at once.
    void record(const history::ScanRecord &scan);
    // Queues the deletion of the scans older than `days` days before `now`
    // (HistoryDatabase::deleteScansOlderThan), behind the scans handed in; returns at once.
    void purgeOlderThan(int days, const QDateTime &now);

Q_SIGNALS:
    void recorded(const history::RecordResult &result);
    void purged(const history::PurgeResult &result);

private:
    history::DatabaseLocation m_location;
    std::unique_ptr<HistoryDatabase> m_database; // made, used and destroyed on m_worker only
    // Its one thread lives until the destructor, so the connection never changes threads.
    NamedWorker m_worker{"qrvn-history"};
};
