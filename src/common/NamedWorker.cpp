/*
 * Runs posted closures one at a time, in posting order, on a thread that the first post starts.
 * run() pops each job under the mutex and runs it unlocked. stop() clears the queue, raises
 * m_stopping, wakes the loop and joins the thread. finish() posts one last job and waits on its
 * promise before stopping.
 */
#include "common/NamedWorker.h"

#include <pthread.h>

#include <future>
#include <system_error>

NamedWorker::NamedWorker(const char *name) : m_name(QByteArray(name).left(MaxNameLength))
{
}

NamedWorker::~NamedWorker()
{
    stop();
}

bool NamedWorker::post(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    // The thread is not joinable only before the first post or after stop(), when the queue held
    // nothing else, so clearing the queue removes just this job.
    if (!m_thread.joinable()) {
        try {
            m_thread = std::thread([this] { run(); });
        } catch (const std::system_error &) {
            const std::lock_guard lock(m_mutex);
            m_jobs.clear();
            return false;
        }
    }
    m_wake.notify_one();
    return true;
}

bool NamedWorker::isIdle() const
{
    const std::lock_guard lock(m_mutex);
    return !m_running && m_jobs.empty();
}

void NamedWorker::finish(const std::function<void()> &last)
{
    std::promise<void> done;
    // done and last live on this stack frame, and the wait keeps them alive until the job has used
    // them.
    if (post([&last, &done] {
            if (last)
                last();
            done.set_value();
        }))
        done.get_future().wait();
    stop();
}

void NamedWorker::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.clear();
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    const std::lock_guard lock(m_mutex);
    // This is cleared only after the join, so a later post starts a thread that does not return at
    // once.
    m_stopping = false;
}

void NamedWorker::run()
{
    pthread_setname_np(pthread_self(), m_name.constData());
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        if (m_stopping)
            return;
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_running = true;
        lock.unlock();
        job();
        job = nullptr; // what the job holds goes on this thread, before it counts as idle
        lock.lock();
        m_running = false;
    }
}
