/*
 * Finds a domain's mail exchanger hosts with one UDP DNS query. MxResolverConfig supplies the
 * server text and the exchange function; SystemMxResolverConfig builds them from /etc/resolv.conf
 * and UdpDnsExchange. TMXResolver chooses the server, encodes a query with a fresh id, runs the
 * exchange and decodes the answer against that id and the domain. MxLookup runs each resolution on
 * its worker thread and emits finished on its own thread.
 */
#include "sharing/MXResolver.h"

#include "common/NamedWorker.h"
#include "common/UniqueFd.h"
#include "sharing/MxMessage.h"

#include <QFile>
#include <QMetaObject>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

using namespace sharing;

namespace {

constexpr quint16 DnsPort = 53;
// Applies to each poll, not to the whole exchange.
constexpr int AnswerWaitMs = 3000;
// Every datagram but an empty one adds at least one byte, so no honest answer needs more
// receives than this; it bounds a flood of empty datagrams.
constexpr int MaxReceives = int(MxAnswerLimit) + 1;

bool parseIpv4(const QString &text, in_addr *out)
{
    return inet_pton(AF_INET, text.toLatin1().constData(), out) == 1;
}

} // namespace

QString sharing::FirstNameServer(const QByteArray &resolvConf)
{
    for (const QByteArray &rawLine : resolvConf.split('\n')) {
        const QList<QByteArray> words = rawLine.simplified().split(' ');
        if (words.size() < 2 || words.at(0) != "nameserver")
            continue;
        const QString address = QString::fromLatin1(words.at(1));
        in_addr a{};
        // IPv6 servers fail to parse, and the search moves on to later lines.
        if (parseIpv4(address, &a))
            return address;
    }
    return {};
}

QString sharing::ChooseDnsServer(const QString &systemServer, int randomIndex)
{
    if (!systemServer.isEmpty())
        return systemServer;
    // An out-of-range index is clamped: 7 becomes 3 and -1 becomes 0.
    const int i = qBound(0, randomIndex, int(FallbackDnsServers.size()) - 1);
    return QString::fromLatin1(FallbackDnsServers.at(i));
}

QByteArray sharing::UdpDnsExchange(const QString &server, quint16 port, const QByteArray &query, int waitMs)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (!parseIpv4(server, &to.sin_addr) || query.isEmpty())
        return {};
    const UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return {};
    // Connecting makes the kernel drop datagrams from other addresses and report ICMP errors on
    // recv.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
        return {};
    if (::send(fd.get(), query.constData(), size_t(query.size()), MSG_NOSIGNAL) != query.size())
        return {};

    QByteArray answer;
    qsizetype received = 0;
    // Ends when a poll times out, on an error, or after MaxReceives datagrams.
    for (int receives = 0; receives < MaxReceives; ++receives) {
        pollfd p{fd.get(), POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            break;
        int pending = 0;
        if (::ioctl(fd.get(), FIONREAD, &pending) != 0 || pending < 0)
            break;
        // Checked before resizing, so the buffer never grows beyond MxAnswerLimit.
        if (received + pending > MxAnswerLimit)
            return {}; // too long to be decoded: discarded whole
        answer.resize(received + pending);
        const ssize_t got = ::recv(fd.get(), answer.data() + received, size_t(pending), MSG_DONTWAIT);
        if (got < 0)
            break; // an ICMP error the connected socket reports (port unreachable)
        received += got;
        // Trims the buffer to the bytes actually received.
        answer.resize(received);
    }
    return answer;
}

MxResolverConfig sharing::SystemMxResolverConfig()
{
    MxResolverConfig config;
    config.systemServer = [] {
        QFile file(QStringLiteral("/etc/resolv.conf"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return FirstNameServer(file.read(64 * 1024));
    };
    config.exchange = [](const QString &server, const QByteArray &query) {
        return UdpDnsExchange(server, DnsPort, query, AnswerWaitMs);
    };
    return config;
}

TMXResolver::TMXResolver(const QString &domain, const MxResolverConfig &config) : m_domain(domain)
{
    // With either function missing, the server stays empty and there are no hosts.
    if (!config.systemServer || !config.exchange)
        return;
    // Exceptions from the config functions or the codec are caught below. Hosts already added are
    // dropped, but m_server keeps its value.
    try {
        // The random index is drawn even when the system server is the one used.
        m_server = ChooseDnsServer(config.systemServer(),
                                   int(QRandomGenerator::global()->bounded(int(FallbackDnsServers.size()))));
        const quint16 id = NewMxQueryId();
        const QByteArray query = EncodeMxQuery(domain, id);
        // When the domain cannot be encoded, the server is still recorded but nobody is asked.
        if (query.isEmpty())
            return;
        for (const QString &host : DecodeMxAnswer(config.exchange(m_server, query), id, domain))
            m_hosts.Add(host);
    } catch (...) {
        // A resolution that fails finds no hosts; the caller decides what that means.
        m_hosts = TStrList();
    }
}

MxLookup::MxLookup(MxResolverConfig config, QObject *parent)
    : QObject(parent), m_config(std::move(config)), m_worker(std::make_unique<NamedWorker>("qrvn-mx"))
{
}

MxLookup::~MxLookup() = default;

void MxLookup::start(const MxRequest &request)
{
    // The job captures copies of the config and the request, so later calls do not change a queued
    // resolution.
    const bool started = m_worker->post([this, config = m_config, request] {
        const TMXResolver resolver(request.domain, config);
        const MxResult result{request.domain, resolver.server(), resolver.Hosts().toStringList()};
        // Dropped if this object is gone by then (its destructor stops the worker first).
        common::ReportTo(this, [this, result] { Q_EMIT finished(result); });
    });
    // Without a thread nobody is asked: no hosts, as for any failed resolution.
    if (!started)
        common::ReportTo(this, [this, result = MxResult{request.domain, QString(), {}}] { Q_EMIT finished(result); });
}
