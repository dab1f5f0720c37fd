#pragma once
#include <QByteArray>
#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The one way the program runs work off the user-interface thread (the ping workers aside): a
// named thread owned by one object. Jobs run on it one after another, in the order posted; a
// job reports back with ReportTo, a queued call to an object of the owner's thread. The thread
// starts with the first job and carries its name from its first instruction, so a debugger and
// `top -H` show what it is. stop() and the destructor drop the jobs not yet started, wait for
// the running one (whose owner has told it to end, if it should) and join the thread: nothing
// is ever detached.
class NamedWorker
{
public:
    // What the kernel keeps of a thread's name.
    static constexpr int MaxNameLength = 15;

    // `name`: "qrvn-<what>", at most MaxNameLength characters (a longer one is cut there).
    explicit NamedWorker(const char *name);
    ~NamedWorker();
    NamedWorker(const NamedWorker &) = delete;
    NamedWorker &operator=(const NamedWorker &) = delete;

    // Queues `job`, starting the thread when none runs. False, and nothing is queued, when the
    // system refuses a new thread.
    bool post(std::function<void()> job);
    // No job is running or waiting.
    bool isIdle() const;
    // Drops the jobs not yet started, waits for the running one and joins the thread; the next
    // post starts a new one.
    void stop();
    // Lets every job posted so far run, then `last` (if any) on the worker's thread, then stops:
    // an owner that must finish its queue, or close what the thread opened, before it goes.
    void finish(const std::function<void()> &last = {});
    const QByteArray &name() const { return m_name; }

private:
    void run();

    const QByteArray m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_running = false; // a job is running
    bool m_stopping = false;
    std::thread m_thread;
};

namespace common {

// Calls `call` on `receiver`'s thread, later; dropped when `receiver` is deleted before then.
// The way a worker's job hands its result back.
template <typename Call>
void ReportTo(QObject *receiver, Call &&call)
{
    QMetaObject::invokeMethod(receiver, std::forward<Call>(call), Qt::QueuedConnection);
}

} // namespace common
