/*
 * Keeps the maximum, position and visibility. After each change it sends one Update signal,
 * carrying the app URI and a map of the fraction and visibility. It sends nothing when there is no
 * bus, or when the button already shows the same values.
 */
#include "common/TaskbarProgress.h"

#include <QDBusMessage>
#include <QVariantMap>

TaskbarProgress::TaskbarProgress(QObject *parent) : TaskbarProgress(QDBusConnection::sessionBus(), parent)
{
}

TaskbarProgress::TaskbarProgress(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus), m_connected(bus.isConnected())
{
}

TaskbarProgress::~TaskbarProgress()
{
    hide();
}

void TaskbarProgress::setMaximum(int maximum)
{
    m_maximum = qMax(0, maximum);
    // Keeps an existing position inside the new range: position 50 under a new maximum of 20
    // becomes 20, and a negative maximum becomes 0.
    m_position = qBound(0, m_position, m_maximum);
    m_visible = true;
    send();
}

void TaskbarProgress::setPosition(int position)
{
    m_position = qBound(0, position, m_maximum);
    send();
}

void TaskbarProgress::hide()
{
    m_visible = false;
    send();
}

double TaskbarProgress::fraction() const
{
    return m_maximum > 0 ? double(m_position) / double(m_maximum) : 0.0;
}

void TaskbarProgress::send()
{
    if (!m_connected)
        return;
    const double shown = fraction();
    if (m_sent && shown == m_sentFraction && m_visible == m_sentVisible)
        return;
    // A hide before any update, such as the destructor of an unused object, sends nothing.
    if (!m_sent && !m_visible)
        return; // nothing was ever shown: nothing to take off
    QDBusMessage update = QDBusMessage::createSignal(QLatin1String(ObjectPath), QLatin1String(Interface),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("progress"), shown);
    properties.insert(QStringLiteral("progress-visible"), m_visible);
    update << QLatin1String(AppUri) << properties;
    m_bus.send(update);
    m_sent = true;
    m_sentFraction = shown;
    m_sentVisible = m_visible;
}
