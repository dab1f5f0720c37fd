#pragma once
#include <QObject>
#include <QString>

// One long operation on the host list at a time (a scan, a MAC retrieval, a port scan, a report
// load, a download): each controller asks here before it starts and ends its turn when done.
class LongOperationGate : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Takes the gate for the operation named `name` ("A scan", "The port scan"). False, and
    // nothing changes, while another operation holds it.
    bool tryBegin(const QString &name);
    // Gives the gate back; only the name that holds it can (a stale end changes nothing).
    void end(const QString &name);
    bool isBusy() const { return !m_current.isEmpty(); }
    QString current() const { return m_current; }
    // What a refused request shows: "<name> is running: wait until it has finished".
    QString busyMessage() const;
    // The same text for an operation held elsewhere (another process's scan).
    static QString BusyMessage(const QString &name);

Q_SIGNALS:
    void busyChanged(bool busy);

private:
    QString m_current;
};
