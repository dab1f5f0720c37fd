#pragma once
#include "common/NamedWorker.h"
#include "scan/IcmpEcho.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace scan {

// The hint of the application button: "Gateway IP : <address>" CR LF "Gateway MAC: <mac>".
QString GatewayHintText(const QString &address, const QString &mac);

// The system operations gateway discovery uses; tests hand in fakes.
struct GatewayDiscoveryOps
{
    // Starts an asynchronous lookup of `host` and returns at once; `done` is later called on
    // `context`'s thread with the first IPv4 address of the answer, or the empty text.
    // Returns an id for abort (or -1).
    std::function<int(const QString &host, QObject *context, std::function<void(const QString &)> done)> lookupHost;
    std::function<void(int id)> abortLookup;
    // These run on a worker thread and may block.
    std::function<EchoResult(const QString &address)> echo; // TTL 1, 56 data bytes, 4000 ms
    std::function<QString(const QString &address)> resolveMac;
    std::function<QString()> defaultGateway; // the routing table's default gateway, empty when none
};

} // namespace scan

class Interfaces;
class RoutingTable;

class SharedIcmpSocket;

namespace scan {

// QHostInfo, the program's shared ICMP socket and the routing table; the MAC lookup is handed in.
GatewayDiscoveryOps SystemGatewayOps(std::shared_ptr<SharedIcmpSocket> icmp, std::shared_ptr<const RoutingTable> routes,
                                     std::function<QString(const QString &address)> resolveMac);

} // namespace scan

// Finds the default gateway: one echo with TTL 1 towards the probe host, whose answer's sender
// (the first router's time-exceeded, or an on-link host's reply) is the gateway; the routing
// table's default gateway when the lookup fails or nothing answers. Then its MAC. The echo and
// the MAC lookup run on a worker thread ("qrvn-gateway"); the result arrives on the object's
// thread.
class GatewayDiscovery : public QObject
{
    Q_OBJECT

public:
    enum class Source {
        EchoAnswer,
        RoutingTable,
    };
    Q_ENUM(Source)

    explicit GatewayDiscovery(scan::GatewayDiscoveryOps ops, QObject *parent = nullptr);
    ~GatewayDiscovery() override; // waits for its workers (at most one echo and one MAC wait)

    // Returns at once. A new start supersedes a pending one: only the newest run reports.
    void start();
    bool isPending() const { return m_pending; }

Q_SIGNALS:
    void finished(const QString &gatewayAddress, const QString &gatewayMac, GatewayDiscovery::Source source);
    // Neither the echo nor the routing table named a gateway: the old values stay.
    void failed();

private:
    struct Shared;
    void reapWorkers(bool all);

    void lookupDone(quint64 generation, const QString &address);
    void report(quint64 generation, const QString &address, const QString &mac, Source source);

    scan::GatewayDiscoveryOps m_ops;
    std::shared_ptr<Shared> m_shared;
    quint64 m_generation = 0;
    int m_lookupId = -1;
    bool m_lookupInFlight = false;
    bool m_pending = false;
    // Workers of this and superseded runs (a superseded echo may still wait for its time-out);
    // each run has its own, dropped once idle and stopped at destruction.
    std::vector<std::unique_ptr<NamedWorker>> m_workers;
};
