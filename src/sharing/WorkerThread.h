#pragma once
#include <QString>
#include <QThread>

#include <functional>

// One named worker thread that its owner joins: jobs run on it one after another, in the order
// posted. A job reports back by posting to an object of the owner's thread. The destructor
// lets the running job finish, drops the jobs not yet started and waits for the thread.
class WorkerThread
{
public:
    explicit WorkerThread(const QString &name);
    ~WorkerThread();
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    void post(std::function<void()> job);

private:
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread; jobs are posted to it
};
