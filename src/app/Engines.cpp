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

using namespace app;

Engines Engines::real()
{
    return real(SharedIcmpSocket::open(net::SystemInterfaces()));
}

Engines Engines::real(const std::shared_ptr<SharedIcmpSocket> &icmp)
{
    const mac::MacQueries system{net::SystemInterfaces(), net::SystemNeighbourTable(), net::SystemRoutingTable()};
    Engines engines;
    engines.scan.localAddress = [system] { return scan::LocalAddress(*system.interfaces, *system.routes); };
    engines.scan.probe = scan::IcmpScanProbe(icmp);
    engines.scan.gatewayOps = scan::SystemGatewayOps(icmp, system.routes, [system](const QString &address) {
        return mac::ResolveMac(address, system);
    });
    engines.scan.reverseLookup = scan::SystemReverseLookup();
    engines.scan.reverseAbort = scan::SystemReverseAbort();
    engines.scan.neighbours = [system] { return system.neighbours->dump(); };
    engines.sharing.mailDelivery = [] { return std::make_unique<MailDelivery>(sharing::SystemMailDeliveryConfig()); };
    engines.sharing.http = common::CurlHttpGet;
    engines.sharing.versionListUrl = common::UpdateServerUrl(QString::fromLatin1(sharing::VersionListPath));
    engines.ports.connect = ports::TcpConnectRunner();
    engines.mac.localAddress = engines.scan.localAddress;
    engines.mac.resolve = [system](const QStringList &addresses) { return mac::ResolveMacs(addresses, system); };
    engines.mac.download = common::CurlHttpGet;
    engines.names.query = names::UdpNameQueries(names::NameQueryTargets{}, common::CurlHttpGet);
    engines.reports.localAdapterMac = [system] { return mac::LocalAdapterMac(system); };
    engines.reports.workgroupName = [] { return reports::GetWorkgroupName(); };
    const QString directory = common::ProgramDirectory();
    engines.settings.directory = directory;
    engines.settings.remoteSession = [](QObject *context, std::function<void(bool)> answer) {
        settings::AskIsRemoteSession(context, std::move(answer));
    };
    engines.settings.vendorListPresent = [directory] { return mac::OuiListPresent(directory); };
    engines.history.defaultDatabase = history::DefaultHistoryPath(directory);
    engines.history.desktopNotify = [](const QString &summary, const QString &body, QObject *context,
                                       std::function<void(const QString &)> failed) {
        history::SendDesktopNotification(QDBusConnection::sessionBus(), summary, body, context, std::move(failed));
    };
    engines.history.mailDelivery = engines.sharing.mailDelivery;
    return engines;
}
