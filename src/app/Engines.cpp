#include "app/Engines.h"

#include "scan/IPUtils.h"

Engines Engines::real()
{
    Engines engines;
    engines.scan.localAddress = [] { return LocalAddress(); };
    engines.scan.probe = IcmpScanProbe();
    engines.scan.gatewayOps = SystemGatewayOps();
    engines.scan.reverseLookup = SystemReverseLookup();
    engines.scan.reverseAbort = SystemReverseAbort();
    return engines;
}
