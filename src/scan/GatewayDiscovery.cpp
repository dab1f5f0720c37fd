/*
 * Finds the default gateway's address and MAC without blocking the caller's thread. start()
 * resolves the probe host name. lookupDone then posts work to a worker thread: it sends a TTL-1
 * echo to that address and takes the address that answered, and if nothing did, it uses the
 * routing table's default route, then resolves that gateway's MAC. The worker hands its result
 * back through common::ReportTo to report(). A generation counter drops results from earlier runs,
 * and the mutex-guarded Shared owner pointer stops workers from reporting after the owner is
 * destroyed. All system calls go through GatewayDiscoveryOps, so they can be replaced.
 */
#include "scan/GatewayDiscovery.h"

#include "common/ServerNames.h"
#include "net/HardwareAddress.h"
#include "net/RoutingTable.h"
#include "scan/IcmpSocket.h"

#include <QHostAddress>
#include <QHostInfo>

#include <mutex>

using namespace scan;

namespace {
// A hop limit of 1 makes the first router on the path answer instead of the far host.
constexpr int GatewayEchoTtl = 1;
constexpr int GatewayEchoDataSize = 56;
constexpr int GatewayEchoTimeoutMs = 4000;
} // namespace

// Lets a worker reach its owner only while the owner lives.
struct GatewayDiscovery::Shared
{
    std::mutex mutex;
    // Set by the constructor and cleared under the mutex by the destructor. Workers read it only
    // while holding the same mutex.
    GatewayDiscovery *owner = nullptr;
};

QString scan::GatewayHintText(const QString &address, const QString &mac)
{
    // Two lines joined by CRLF, with the labels padded so the values line up.
    return QStringLiteral("Gateway IP : ") + address + QStringLiteral("\r\n") + QStringLiteral("Gateway MAC: ") + mac;
}

GatewayDiscoveryOps scan::SystemGatewayOps(std::shared_ptr<SharedIcmpSocket> icmp,
                                           std::shared_ptr<const RoutingTable> routes,
                                           std::function<QString(const QString &address)> resolveMac)
{
    GatewayDiscoveryOps ops;
    ops.lookupHost = [](const QString &host, QObject *context, std::function<void(const QString &)> done) {
        return QHostInfo::lookupHost(host, context, [done = std::move(done)](const QHostInfo &info) {
            QString first;
            // Takes the first IPv4 address; a name with IPv6 addresses only passes an empty text,
            // which lookupDone treats as no address.
            for (const QHostAddress &a : info.addresses()) {
                if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                    first = a.toString();
                    break;
                }
            }
            done(first);
        });
    };
    ops.abortLookup = [](int id) { QHostInfo::abortHostLookup(id); };
    ops.echo = [icmp = std::move(icmp)](const QString &address) {
        EchoRequest request;
        // The first router's time-exceeded is the answer that names the gateway.
        request.answers = EchoAnswers::ReplyOrError;
        request.ttl = GatewayEchoTtl;
        request.dataSize = GatewayEchoDataSize;
        request.timeoutMs = GatewayEchoTimeoutMs;
        return icmp->ping(address, request);
    };
    ops.resolveMac = std::move(resolveMac);
    ops.defaultGateway = [routes = std::move(routes)] {
        // Empty when no routing table was given or it has no default route.
        const std::optional<net::DefaultRoute> route = routes ? routes->defaultRoute() : std::nullopt;
        return route ? route->gateway : QString();
    };
    return ops;
}

GatewayDiscovery::GatewayDiscovery(GatewayDiscoveryOps ops, QObject *parent)
    : QObject(parent), m_ops(std::move(ops)), m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

GatewayDiscovery::~GatewayDiscovery()
{
    if (m_lookupId >= 0 && m_ops.abortLookup)
        m_ops.abortLookup(m_lookupId);
    {
        const std::lock_guard lock(m_shared->mutex);
        // A worker reports while holding the lock, so once this is cleared no further report is
        // posted to this object.
        m_shared->owner = nullptr;
    }
    reapWorkers(true);
}

void GatewayDiscovery::reapWorkers(bool all)
{
    // Keeps only busy workers, unless all are being dropped at destruction.
    std::erase_if(m_workers, [all](const std::unique_ptr<NamedWorker> &worker) { return all || worker->isIdle(); });
}

void GatewayDiscovery::start()
{
    // Results of an older run carry an older generation and are dropped.
    const quint64 generation = ++m_generation;
    m_pending = true;
    if (m_lookupId >= 0 && m_ops.abortLookup)
        m_ops.abortLookup(m_lookupId);
    m_lookupId = -1;
    const QString host = QString::fromLatin1(ServerNames::ProbeHost);
    // Set before the call because lookupHost may call back at once, and lookupDone then clears it;
    // in that case no id is kept to abort.
    m_lookupInFlight = true;
    const int id = m_ops.lookupHost(host, this,
                                    [this, generation](const QString &address) { lookupDone(generation, address); });
    if (m_lookupInFlight && generation == m_generation)
        m_lookupId = id; // a lookup that completed at once has nothing left to abort
}

void GatewayDiscovery::lookupDone(quint64 generation, const QString &address)
{
    if (generation != m_generation)
        return;
    m_lookupInFlight = false;
    m_lookupId = -1;
    // Workers left idle by earlier runs are dropped here rather than as each one finishes.
    reapWorkers(false);
    // The lambda captures these copies rather than this, so the worker never touches the object,
    // which may already be gone when the worker runs.
    const GatewayDiscoveryOps ops = m_ops;
    const std::shared_ptr<Shared> shared = m_shared;
    auto work = [ops, shared, generation, address] {
        QString gateway;
        Source source = Source::EchoAnswer;
        try {
            // An empty address means the lookup failed, so no echo is sent and the routing table
            // decides.
            if (!address.isEmpty() && ops.echo) {
                const EchoResult answer = ops.echo(address);
                if (answer.replied)
                    gateway = answer.fromAddress;
            }
        } catch (...) {
            // A failed echo is no answer: the routing table decides.
        }
        if (gateway.isEmpty()) {
            // The routing table is named as the source even when it also yields nothing; report()
            // then emits failed() and ignores the source.
            source = Source::RoutingTable;
            try {
                if (ops.defaultGateway)
                    gateway = ops.defaultGateway();
            } catch (...) {
            }
        }
        QString mac;
        if (!gateway.isEmpty()) {
            try {
                mac = ops.resolveMac ? ops.resolveMac(gateway) : QString();
            } catch (...) {
            }
            // A gateway whose MAC cannot be resolved is still reported, with net::NoMacText in
            // place of the MAC.
            if (mac.isEmpty())
                mac = QString::fromLatin1(net::NoMacText);
        }
        {
            const std::lock_guard lock(shared->mutex);
            if (GatewayDiscovery *owner = shared->owner)
                common::ReportTo(owner, [owner, generation, gateway, mac, source] {
                    owner->report(generation, gateway, mac, source);
                });
        }
    };
    auto worker = std::make_unique<NamedWorker>("qrvn-gateway");
    // If the work cannot be posted, an empty result is reported, so the run still ends with
    // failed() and m_pending is cleared.
    if (worker->post(std::move(work)))
        m_workers.push_back(std::move(worker));
    else
        common::ReportTo(this, [this, generation] { report(generation, QString(), QString(), Source::RoutingTable); });
}

void GatewayDiscovery::report(quint64 generation, const QString &address, const QString &mac, Source source)
{
    // A result from an older generation is dropped without clearing m_pending, because a newer run
    // is still going.
    if (generation != m_generation)
        return;
    m_pending = false;
    if (address.isEmpty())
        Q_EMIT failed();
    else
        Q_EMIT finished(address, mac, source);
}
