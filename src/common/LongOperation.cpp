/*
 * Lets one named long operation run at a time: tryTake either claims the gate or posts the busy
 * message to the status sink, and hands back a movable turn whose destruction releases the gate.
 * The turn records how many exceptions were in flight when it was made, so a destructor run during
 * newer unwinding reports the operation as Failed rather than Done. Ending a turn emits turnEnded
 * before busyChanged(false).
 */
#include "common/LongOperation.h"

#include "common/StatusSink.h"

#include <QCoreApplication>

#include <exception>
#include <utility>

using namespace common;

GateTurn LongOperationGate::tryTake(const QString &name, StatusSink &status)
{
    if (!tryBegin(name)) {
        status.setStatusText(busyMessage());
        return GateTurn();
    }
    return GateTurn(*this, name);
}

bool LongOperationGate::tryBegin(const QString &name)
{
    if (isBusy() || name.isEmpty())
        return false;
    m_current = name;
    Q_EMIT busyChanged(true);
    return true;
}

void LongOperationGate::end(const QString &name, TurnOutcome outcome)
{
    // A name other than the current one is ignored, so a stale or repeated giveBack cannot end
    // another operation's turn.
    if (m_current != name || name.isEmpty())
        return;
    m_current.clear();
    Q_EMIT turnEnded(name, outcome);
    Q_EMIT busyChanged(false);
}

QString LongOperationGate::busyMessage() const
{
    return BusyMessage(m_current);
}

QString LongOperationGate::BusyMessage(const QString &name)
{
    // Each operation's name is marked for translation in this context where it is defined.
    const QByteArray source = name.toUtf8();
    return QCoreApplication::translate("LongOperationGate", "%1 is running: wait until it has finished")
        .arg(QCoreApplication::translate("LongOperationGate", source.constData()));
}

GateTurn::GateTurn(LongOperationGate &gate, const QString &name)
    : m_gate(&gate), m_name(name), m_unwinding(std::uncaught_exceptions())
{
}

GateTurn::GateTurn(GateTurn &&other) noexcept
    : m_gate(std::exchange(other.m_gate, nullptr)), m_name(std::move(other.m_name)), m_unwinding(other.m_unwinding)
{
}

GateTurn &GateTurn::operator=(GateTurn &&other) noexcept
{
    if (this != &other) {
        giveBack();
        m_gate = std::exchange(other.m_gate, nullptr);
        m_name = std::move(other.m_name);
        m_unwinding = other.m_unwinding;
    }
    return *this;
}

GateTurn::~GateTurn()
{
    // Example: a turn made with no exception in flight (0) and destroyed while one unwinds (1)
    // reports Failed.
    giveBack(std::uncaught_exceptions() > m_unwinding ? TurnOutcome::Failed : TurnOutcome::Done);
}

void GateTurn::giveBack(TurnOutcome outcome)
{
    // Cleared first: a receiver of the gate's signals may take a new turn into this one.
    const QPointer<LongOperationGate> gate = std::exchange(m_gate, nullptr);
    if (gate)
        gate->end(m_name, outcome);
}
