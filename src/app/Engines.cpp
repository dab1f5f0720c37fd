#include "app/Engines.h"

#include "mac/NeighbourTable.h"
#include "reports/Workgroup.h"
#include "scan/IPUtils.h"

Engines Engines::real()
{
    Engines engines;
    engines.scan.localAddress = [] { return LocalAddress(); };
    engines.scan.probe = IcmpScanProbe();
    engines.scan.gatewayOps = SystemGatewayOps();
    engines.scan.reverseLookup = SystemReverseLookup();
    engines.scan.reverseAbort = SystemReverseAbort();
    engines.reports.localAdapterMac = [] { return LocalAdapterMac(); };
    engines.reports.workgroupName = [] { return GetWorkgroupName(); };
    return engines;
}
