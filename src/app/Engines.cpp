#include "app/Engines.h"

#include "mac/MacLookup.h"
#include "net/Interfaces.h"
#include "net/NeighbourTable.h"
#include "net/RoutingTable.h"
#include "scan/IPUtils.h"

Engines Engines::real()
{
    const MacQueries system{SystemInterfaces(), SystemNeighbourTable(), SystemRoutingTable()};
    Engines engines;
    engines.localAddress = [system] { return LocalAddress(*system.interfaces, *system.routes); };
    engines.scanProbe = IcmpScanProbe();
    engines.gatewayOps = SystemGatewayOps(system.interfaces, system.routes,
                                          [system](const QString &address) { return ResolveMac(address, system); });
    engines.reverseLookup = SystemReverseLookup();
    engines.reverseAbort = SystemReverseAbort();
    return engines;
}
