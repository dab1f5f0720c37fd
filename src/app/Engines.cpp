#include "app/Engines.h"

#include "scan/IPUtils.h"
#include "common/CurlHttp.h"
#include "sharing/MailDelivery.h"
#include "sharing/VersionHelper.h"

Engines Engines::real()
{
    Engines engines;
    engines.scan.localAddress = [] { return LocalAddress(); };
    engines.scan.probe = IcmpScanProbe();
    engines.scan.gatewayOps = SystemGatewayOps();
    engines.scan.reverseLookup = SystemReverseLookup();
    engines.scan.reverseAbort = SystemReverseAbort();
    engines.sharing.mailDelivery = [] { return std::make_unique<MailDelivery>(SystemMailDeliveryConfig()); };
    engines.sharing.http = CurlHttpGet;
    engines.sharing.versionListUrl = UpdateServerUrl(QString::fromLatin1(VersionListPath));
    return engines;
}
