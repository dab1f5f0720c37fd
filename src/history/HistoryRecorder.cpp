#include "history/HistoryRecorder.h"

#include "history/HistoryDatabase.h"

using namespace history;


HistoryRecorder::HistoryRecorder(DatabaseLocation location, QObject *parent)
    : QObject(parent), m_location(std::move(location))
{
}

HistoryRecorder::~HistoryRecorder()
{
    // Behind the scans already handed in; the connection must be closed on the thread that
    // opened it, before that thread ends.
    m_worker.finish([this] { m_database.reset(); });
}

void HistoryRecorder::record(const ScanRecord &scan)
{
    m_worker.post([this, scan] {
        if (!m_database)
            m_database = std::make_unique<HistoryDatabase>(m_location);
        const RecordResult result = m_database->record(scan);
        // Dropped by Qt when the recorder is gone by then.
        common::ReportTo(this, [this, result] { Q_EMIT recorded(result); });
    });
}

void HistoryRecorder::purgeOlderThan(int days, const QDateTime &now)
{
    m_worker.post([this, days, now] {
        if (!m_database)
            m_database = std::make_unique<HistoryDatabase>(m_location);
        const PurgeResult result = m_database->deleteScansOlderThan(days, now);
        common::ReportTo(this, [this, result] { Q_EMIT purged(result); });
    });
}
