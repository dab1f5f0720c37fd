#include "app/Engines.h"

#include "common/CurlHttp.h"
#include "common/ProgramDirectory.h"
#include "history/DesktopNotification.h"
#include "mac/MacLookup.h"
#include "mac/OuiList.h"
#include "names/NameQuery.h"
#include "net/Interfaces.h"
#include "net/NeighbourTable.h"
#include "net/RoutingTable.h"
#include "ports/TcpConnect.h"
#include "reports/Workgroup.h"
#include "scan/IPUtils.h"
#include "scan/IcmpSocket.h"
#include "settings/RemoteSession.h"
#include "sharing/MailDelivery.h"
#include "sharing/VersionHelper.h"

#include <QFile>

Engines Engines::real()
{
    return real(SharedIcmpSocket::open(SystemInterfaces()));
}

Engines Engines::real(const std::shared_ptr<SharedIcmpSocket> &icmp)
{
    const MacQueries system{SystemInterfaces(), SystemNeighbourTable(), SystemRoutingTable()};
    Engines engines;
    engines.scan.localAddress = [system] { return LocalAddress(*system.interfaces, *system.routes); };
    engines.scan.probe = IcmpScanProbe(icmp);
    engines.scan.gatewayOps = SystemGatewayOps(icmp, system.routes, [system](const QString &address) {
        return ResolveMac(address, system);
    });
    engines.scan.reverseLookup = SystemReverseLookup();
    engines.scan.reverseAbort = SystemReverseAbort();
    engines.scan.neighbours = [system] { return system.neighbours->dump(); };
    engines.sharing.mailDelivery = [] { return std::make_unique<MailDelivery>(SystemMailDeliveryConfig()); };
    engines.sharing.http = CurlHttpGet;
    engines.sharing.versionListUrl = UpdateServerUrl(QString::fromLatin1(VersionListPath));
    engines.ports.connect = TcpConnectRunner();
    engines.mac.localAddress = engines.scan.localAddress;
    engines.mac.resolve = [system](const QStringList &addresses) { return ResolveMacs(addresses, system); };
    engines.mac.download = CurlHttpGet;
    engines.names.query = UdpNameQueries(NameQueryTargets{}, CurlHttpGet);
    engines.reports.localAdapterMac = [system] { return LocalAdapterMac(system); };
    engines.reports.workgroupName = [] { return GetWorkgroupName(); };
    const QString directory = ProgramDirectory();
    engines.settings.directory = directory;
    engines.settings.remoteSession = [](QObject *context, std::function<void(bool)> answer) {
        AskIsRemoteSession(context, std::move(answer));
    };
    engines.settings.vendorListPresent = [directory] { return OuiListPresent(directory); };
    engines.history.defaultDatabase = DefaultHistoryPath(directory);
    engines.history.desktopNotify = [](const QString &summary, const QString &body, QObject *context,
                                       std::function<void(const QString &)> failed) {
        SendDesktopNotification(QDBusConnection::sessionBus(), summary, body, context, std::move(failed));
    };
    engines.history.mailDelivery = engines.sharing.mailDelivery;
    return engines;
}
