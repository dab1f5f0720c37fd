#include "ports/ManagementPorts.h"

const QList<PortEntry> &DefaultManagementPorts()
{
    static const QList<PortEntry> ports = {
        {QStringLiteral("443"), QStringLiteral("HTTPS")}, {QStringLiteral("80"), QStringLiteral("HTTP")},
        {QStringLiteral("69"), QStringLiteral("tFTP")},   {QStringLiteral("23"), QStringLiteral("Telnet")},
        {QStringLiteral("22"), QStringLiteral("SSH")},    {QStringLiteral("21"), QStringLiteral("FTP")},
    };
    return ports;
}
