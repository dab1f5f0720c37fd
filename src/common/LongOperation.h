#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

class GateTurn;
class StatusSink;

namespace common {

// How a turn at the gate ended. A failed turn ends the steps that were waiting to follow it.
enum class TurnOutcome {
    Done,
    Failed,
};

} // namespace common

// One long operation on the host list at a time (a scan, a MAC retrieval, a port scan, a report
// load, a download): each controller takes a turn (tryTake) before it starts and the turn gives
// the gate back when it goes.
class LongOperationGate : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A turn for the operation named `name` ("A scan", "The port scan"). While another operation
    // holds the gate the turn is empty, nothing changes and `status` shows busyMessage().
    GateTurn tryTake(const QString &name, StatusSink &status);
    // The pair a turn is made of, for a holder that is no controller (tests standing in for
    // another operation). Taking: false, and nothing changes, while another operation holds the
    // gate. Giving back: only the name that holds it can (a stale end changes nothing).
    bool tryBegin(const QString &name);
    void end(const QString &name, common::TurnOutcome outcome = common::TurnOutcome::Done);
    bool isBusy() const { return !m_current.isEmpty(); }
    QString current() const { return m_current; }
    // What a refused request shows: "<name> is running: wait until it has finished".
    QString busyMessage() const;
    // The same text for an operation held elsewhere (another process's scan).
    static QString BusyMessage(const QString &name);

Q_SIGNALS:
    // A turn was given back; sent before busyChanged(false).
    void turnEnded(const QString &name, common::TurnOutcome outcome);
    void busyChanged(bool busy);

private:
    QString m_current;
};

// One operation's turn at the gate. It gives the gate back when it goes, unless it was handed
// on (moved) to whatever ends the operation later: a controller keeps the turn of an operation
// that runs on, and gives it back when the operation ends. A turn that goes while an exception
// unwinds ends as failed. Giving back twice, or after the gate is gone, changes nothing.
class GateTurn
{
public:
    GateTurn() = default;
    GateTurn(GateTurn &&other) noexcept;
    GateTurn &operator=(GateTurn &&other) noexcept;
    GateTurn(const GateTurn &) = delete;
    GateTurn &operator=(const GateTurn &) = delete;
    ~GateTurn();

    // The turn holds the gate.
    bool held() const { return !m_gate.isNull(); }
    explicit operator bool() const { return held(); }
    void giveBack(common::TurnOutcome outcome = common::TurnOutcome::Done);

private:
    friend class LongOperationGate;
    GateTurn(LongOperationGate &gate, const QString &name);

    // The gate may go before a controller that still holds a turn (siblings under one window).
    QPointer<LongOperationGate> m_gate;
    QString m_name;
    int m_unwinding = 0; // exceptions in flight when the turn was taken
};
