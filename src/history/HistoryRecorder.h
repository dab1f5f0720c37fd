#pragma once
#include "history/DatabaseLocation.h"
#include "history/HistoryTypes.h"

#include <QObject>
#include <QThread>

#include <memory>

class HistoryDatabase;

// Records finished scans off the user-interface thread: one worker thread that owns its own
// connection (Qt SQL connections belong to one thread), opened at the first scan. Scans are
// recorded one after another in the order handed in; each ends in one recorded() signal on the
// thread that owns the recorder. The host list is never touched: a failure is only a message.
class HistoryRecorder : public QObject
{
    Q_OBJECT
public:
    explicit HistoryRecorder(DatabaseLocation location, QObject *parent = nullptr);
    // Records the scans already handed in (each bounded by the database's lock wait), then
    // closes the connection on its own thread and joins the thread.
    ~HistoryRecorder() override;

    // Queues `scan`; returns at once.
    void record(const ScanRecord &scan);

Q_SIGNALS:
    void recorded(const RecordResult &result);

private:
    DatabaseLocation m_location;
    QThread m_thread;
    QObject *m_context = nullptr;                // lives on m_thread; jobs are posted to it
    std::unique_ptr<HistoryDatabase> m_database; // made, used and destroyed on m_thread only
};
