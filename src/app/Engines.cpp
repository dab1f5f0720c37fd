#include "app/Engines.h"

#include "ports/TcpConnect.h"
#include "scan/IPUtils.h"

Engines Engines::real()
{
    Engines engines;
    engines.scan.localAddress = [] { return LocalAddress(); };
    engines.scan.probe = IcmpScanProbe();
    engines.scan.gatewayOps = SystemGatewayOps();
    engines.scan.reverseLookup = SystemReverseLookup();
    engines.scan.reverseAbort = SystemReverseAbort();
    engines.ports.connect = TcpConnectRunner();
    return engines;
}
