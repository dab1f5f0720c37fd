#include "app/Engines.h"

#include "common/CurlHttp.h"
#include "mac/MacLookup.h"
#include "net/Interfaces.h"
#include "net/NeighbourTable.h"
#include "net/RoutingTable.h"
#include "scan/IPUtils.h"

Engines Engines::real()
{
    const MacQueries system{SystemInterfaces(), SystemNeighbourTable(), SystemRoutingTable()};
    Engines engines;
    engines.scan.localAddress = [system] { return LocalAddress(*system.interfaces, *system.routes); };
    engines.scan.probe = IcmpScanProbe();
    engines.scan.gatewayOps = SystemGatewayOps(system.interfaces, system.routes,
                                               [system](const QString &address) { return ResolveMac(address, system); });
    engines.scan.reverseLookup = SystemReverseLookup();
    engines.scan.reverseAbort = SystemReverseAbort();
    engines.mac.localAddress = engines.scan.localAddress;
    engines.mac.resolve = [system](const QStringList &addresses) { return ResolveMacs(addresses, system); };
    engines.mac.download = CurlHttpGet;
    return engines;
}
