/*
 * setGateway always emits gatewayChanged, even when nothing changed, while setShaded emits only
 * when the shaded state really changes.
 */
#include "common/Session.h"

void Session::setGateway(const QString &address, const QString &mac)
{
    m_gatewayAddress = address;
    m_gatewayMac = mac;
    Q_EMIT gatewayChanged(address, mac);
}

void Session::setShaded(bool shaded)
{
    if (shaded == m_shaded)
        return;
    m_shaded = shaded;
    Q_EMIT shadedChanged(shaded);
}
