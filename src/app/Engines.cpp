#include "app/Engines.h"

#include "scan/IPUtils.h"

Engines Engines::real()
{
    Engines engines;
    engines.localAddress = [] { return LocalAddress(); };
    engines.scanProbe = IcmpScanProbe();
    engines.gatewayOps = SystemGatewayOps();
    engines.reverseLookup = SystemReverseLookup();
    engines.reverseAbort = SystemReverseAbort();
    return engines;
}
