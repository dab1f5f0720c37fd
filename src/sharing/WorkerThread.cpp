#include "sharing/WorkerThread.h"

#include <QMetaObject>

WorkerThread::WorkerThread(const QString &name) : m_context(new QObject)
{
    m_thread.setObjectName(name);
    m_context->moveToThread(&m_thread);
}

WorkerThread::~WorkerThread()
{
    m_thread.quit();
    m_thread.wait();
    // The thread has ended: its object can go from here, with any job still queued on it.
    delete m_context;
}

void WorkerThread::post(std::function<void()> job)
{
    if (!m_thread.isRunning())
        m_thread.start();
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}
