#include "history/HistoryRecorder.h"

#include "history/HistoryDatabase.h"

#include <QMetaObject>

HistoryRecorder::HistoryRecorder(DatabaseLocation location, QObject *parent)
    : QObject(parent), m_location(std::move(location)), m_context(new QObject)
{
    m_thread.setObjectName(QStringLiteral("History"));
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

HistoryRecorder::~HistoryRecorder()
{
    // The connection must be closed on the thread that opened it.
    QMetaObject::invokeMethod(
        m_context, [this] { m_database.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void HistoryRecorder::record(const ScanRecord &scan)
{
    QMetaObject::invokeMethod(
        m_context,
        [this, scan] {
            if (!m_database)
                m_database = std::make_unique<HistoryDatabase>(m_location);
            const RecordResult result = m_database->record(scan);
            // Queued to this object: dropped by Qt when the recorder is gone by then.
            QMetaObject::invokeMethod(
                this, [this, result] { Q_EMIT recorded(result); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
