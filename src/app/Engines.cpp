#include "app/Engines.h"

#include "common/ProgramDirectory.h"
#include "mac/OuiList.h"
#include "scan/IPUtils.h"
#include "settings/RemoteSession.h"

#include <QFile>

Engines Engines::real()
{
    Engines engines;
    engines.scan.localAddress = [] { return LocalAddress(); };
    engines.scan.probe = IcmpScanProbe();
    engines.scan.gatewayOps = SystemGatewayOps();
    engines.scan.reverseLookup = SystemReverseLookup();
    engines.scan.reverseAbort = SystemReverseAbort();
    const QString directory = ProgramDirectory();
    engines.settings.directory = directory;
    engines.settings.remoteSession = [] { return IsRemoteSession(); };
    engines.settings.vendorListPresent = [directory] { return QFile::exists(directory + QLatin1String(OuiFileName)); };
    return engines;
}
