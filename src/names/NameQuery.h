#pragma once
#include "common/HttpClient.h"
#include "common/NamedWorker.h"
#include "names/NameRules.h"
#include "names/UpnpDescription.h"

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Asks the listed hosts for their own names: an mDNS query to each (its name for its address,
// the services it advertises, the model it states), a NetBIOS node status query to each, and
// one SSDP search whose answering hosts' descriptions are fetched. All go out at once; the
// whole exchange is bounded by the request's time-outs (the search's answers are awaited at
// least as long as the search lets devices delay them, and a little more).

namespace names {

struct NameQueryRequest
{
    QStringList addresses; // dotted IPv4; others are answered with an empty entry
    bool askMdns = true;
    bool askNetbios = true;
    // The SSDP search goes to the link's multicast group: one datagram for all hosts.
    bool searchUpnp = true;
    // How long answers are awaited after the queries went out.
    int timeoutMs = 1000;
    // How long one description fetch may take; fetches start as search answers arrive, so
    // the whole exchange ends at most this long after timeoutMs.
    int descriptionTimeoutMs = 500;
};

// What one host said about itself.
struct HostNames
{
    QString address;
    // mDNS host name, NetBIOS computer name, UPnP friendly name: in OrderedNames' order.
    QList<FoundName> names;
    QStringList services; // mDNS service types, "_ipp._tcp"
    QString model;        // mDNS device-info model
    UpnpDevice upnp;
    QString workgroup;  // NetBIOS
    QString netbiosMac; // the MAC the node status gave, empty when none

    DeviceEvidence evidence() const { return {services, upnp.deviceType, model}; }
};

struct NameQueryResult
{
    QList<HostNames> hosts; // one per requested address, in request order
};

} // namespace names
Q_DECLARE_METATYPE(names::NameQueryResult)

namespace names {

// Runs one whole exchange, blocking the calling thread; returns what it has as soon as `stop`
// becomes true. Never throws for a failure of the network: a host that does not answer has an
// empty entry.
using NameQueryRunner = std::function<NameQueryResult(const NameQueryRequest &, const std::atomic<bool> &stop)>;

// Where the queries go. The program uses the well-known ports and the SSDP group; tests point
// them at responders on loopback.
struct NameQueryTargets
{
    quint16 mdnsPort = 5353;
    quint16 netbiosPort = 137;
    QString ssdpAddress = QStringLiteral("239.255.255.250");
    quint16 ssdpPort = 1900;
};

// The exchange over UDP sockets of its own, the descriptions fetched through `transport` (at
// most MaxDescriptionFetches per exchange, several at once). Only answers from a requested
// address and the port asked count, and only with the identifier of the query sent there.
inline constexpr int MaxDescriptionFetches = 32;
NameQueryRunner UdpNameQueries(NameQueryTargets targets, common::HttpTransport transport);

} // namespace names

// Runs the exchange on a named worker it owns and reports `finished` on its own thread. One
// exchange at a time.
class NameQuery : public QObject
{
    Q_OBJECT

public:
    explicit NameQuery(names::NameQueryRunner runner, QObject *parent = nullptr);
    // Stops a running exchange and waits for it; nothing is reported after that.
    ~NameQuery() override;

    // False when one is still running or there is no runner; otherwise starts and returns.
    bool start(const names::NameQueryRequest &request);
    // Asks a running exchange to end early; finished follows with what it had.
    void stop();
    bool isRunning() const { return m_running; }

Q_SIGNALS:
    void finished(const names::NameQueryResult &result);

private:
    names::NameQueryRunner m_runner;
    std::atomic<bool> m_stop{false};
    bool m_running = false;
    NamedWorker m_worker{"qrvn-names"}; // last, so that it goes first
};
