#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>

// The state that lives for the whole run beside the host list: the network put into the network
// box at start-up, the gateway once discovered, whether a report has been loaded, whether the
// main window is shaded. Commands read it at the moment they need it.
class Session : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    QString startupNetwork() const { return m_startupNetwork; }
    void setStartupNetwork(const QString &network) { m_startupNetwork = network; }

    // Dotted text and MAC text of the default gateway; empty until a discovery has completed.
    QString gatewayAddress() const { return m_gatewayAddress; }
    QString gatewayMac() const { return m_gatewayMac; }
    void setGateway(const QString &address, const QString &mac);

    // Set once a report has been loaded, and never cleared: from then on scans may merge.
    bool reportLoaded() const { return m_reportLoaded; }
    void setReportLoaded(bool loaded) { m_reportLoaded = loaded; }

    // When the scan whose result the list holds was started; invalid before the first scan.
    QDateTime lastScanTime() const { return m_lastScanTime; }
    void setLastScanTime(const QDateTime &time) { m_lastScanTime = time; }

    bool isShaded() const { return m_shaded; }
    void setShaded(bool shaded);

Q_SIGNALS:
    void gatewayChanged(const QString &address, const QString &mac);
    void shadedChanged(bool shaded);

private:
    QString m_startupNetwork;
    QString m_gatewayAddress;
    QString m_gatewayMac;
    bool m_reportLoaded = false;
    QDateTime m_lastScanTime;
    bool m_shaded = false;
};
