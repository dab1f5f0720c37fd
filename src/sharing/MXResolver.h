#pragma once
#include "sharing/StrList.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

class NamedWorker;

namespace sharing {

// DNS servers on the internet, asked when the system names none.
inline constexpr std::array<const char *, 4> FallbackDnsServers = {"8.8.8.8", "1.1.1.1", "9.9.9.9", "208.67.222.222"};

// The first "nameserver" of a resolv.conf text that holds an IPv4 address; empty when none.
QString FirstNameServer(const QByteArray &resolvConf);

// The server to ask: the system's when it names one, otherwise fallback number
// `randomIndex` (0..3, chosen at random by the caller).
QString ChooseDnsServer(const QString &systemServer, int randomIndex);

// Sends `query` in one UDP datagram to server:port and collects the answer: it waits up to
// `waitMs` for data, appends every datagram that arrives to the answer, and waits again until a
// wait passes without data. Only the server's own datagrams are taken (the socket is connected
// to it, RFC 5452 section 9.1). Returns the empty array on any failure, when nothing arrives,
// or when the datagrams together exceed MxAnswerLimit bytes. Blocks the calling thread.
QByteArray UdpDnsExchange(const QString &server, quint16 port, const QByteArray &query, int waitMs);

// What the resolver needs from the system; tests hand in their own. A resolver with either
// function missing asks nobody.
struct MxResolverConfig
{
    // The system's DNS server as dotted IPv4 text; the empty text when it names none.
    std::function<QString()> systemServer;
    // Sends the query to the server and returns the answer bytes (empty: none).
    std::function<QByteArray(const QString &server, const QByteArray &query)> exchange;
};

// /etc/resolv.conf, and UDP port 53 with 3000 ms waits.
MxResolverConfig SystemMxResolverConfig();

} // namespace sharing

// Finds the mail exchanger hosts of a domain with one MX query (RFC 1035). The constructor does
// the whole resolution and blocks the calling thread: the time the answer takes plus one
// further wait (3000 ms with the system's configuration). It never throws: any failure leaves
// the list empty (Count 0, Get(0) empty).
class TMXResolver
{
public:
    TMXResolver(const QString &domain, const sharing::MxResolverConfig &config);

    // The hosts in the order of the answer's records.
    int Count() const { return m_hosts.Count(); }
    QString Get(int index) const { return m_hosts.Get(index); }
    const TStrList &Hosts() const { return m_hosts; }

    QString domain() const { return m_domain; }
    // The DNS server asked (empty when none was).
    QString server() const { return m_server; }

private:
    QString m_domain;
    QString m_server;
    TStrList m_hosts;
};

namespace sharing {

struct MxRequest
{
    QString domain;
};

struct MxResult
{
    QString domain;
    QString server;    // the DNS server asked
    QStringList hosts; // in answer order; empty when none was found
};

} // namespace sharing

// Runs TMXResolver on its own worker thread ("qrvn-mx") and reports on the owner's thread. Requests run
// one after another, each answered by one `finished`. The destructor waits for a running
// resolution (at most one wait longer than the answer takes).
class MxLookup : public QObject
{
    Q_OBJECT

public:
    explicit MxLookup(sharing::MxResolverConfig config, QObject *parent = nullptr);
    ~MxLookup() override;

    void start(const sharing::MxRequest &request);

Q_SIGNALS:
    void finished(const sharing::MxResult &result);

private:
    sharing::MxResolverConfig m_config;
    std::unique_ptr<NamedWorker> m_worker;
};
