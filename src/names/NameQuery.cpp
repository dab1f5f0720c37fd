#include "names/NameQuery.h"

#include "common/UniqueFd.h"
#include "names/Mdns.h"
#include "names/NetbiosStatus.h"
#include "names/Ssdp.h"

#include <QHash>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <vector>

using namespace names;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int PollSliceMs = 50; // how often a wait looks at the stop flag
constexpr int ReceiveBuffer = 9000;
// A device may delay its answer to a search by up to the search's MX seconds, so the search's
// answers are awaited that long and a little more, however short the wait for the rest.
constexpr int SearchWaitSeconds = 1;
constexpr int SearchAnswerSlackMs = 250;

quint16 newId()
{
    return quint16(QRandomGenerator::system()->bounded(0x10000));
}

int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// A UDP socket bound to an ephemeral port on every address; -1 when it cannot be made.
int udpSocket()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fd;
    sockaddr_in any{};
    any.sin_family = AF_INET;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&any), sizeof any) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendTo(int fd, quint32 address, quint16 port, const QByteArray &datagram)
{
    if (fd < 0 || datagram.isEmpty())
        return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(address);
    to.sin_port = htons(port);
    // A host that cannot be reached only misses its answer.
    [[maybe_unused]] const ssize_t n = ::sendto(fd, datagram.constData(), size_t(datagram.size()), MSG_NOSIGNAL,
                                                reinterpret_cast<sockaddr *>(&to), sizeof to);
}

// The queries sent to one host, by identifier.
struct Asked
{
    int index = -1;
    quint16 reverseId = 0;
    quint16 servicesId = 0;
    quint16 deviceInfoId = 0;
    quint16 netbiosId = 0;
    bool deviceInfoAsked = false;
    bool reverseAnswered = false;
    bool servicesAnswered = false;
    bool deviceInfoAnswered = false;
    bool netbiosAnswered = false;
    bool descriptionFetched = false;
};

struct Fetch
{
    int index = -1;
    QString url;
    HttpCancel cancel;
    std::atomic<bool> done{false};
    std::optional<UpnpDevice> device; // written by the fetch's job before `done`
    NamedWorker worker{"qrvn-upnp"};  // fetches run side by side, one worker each
};

class Exchange
{
public:
    Exchange(const NameQueryTargets &targets, const common::HttpTransport &transport, const NameQueryRequest &request,
             const std::atomic<bool> &stop)
        : m_targets(targets), m_transport(transport), m_request(request), m_stop(stop)
    {
    }

    ~Exchange()
    {
        for (const auto &f : m_fetches) {
            f->cancel.cancel();
            f->worker.stop();
        }
    }

    NameQueryResult run()
    {
        for (const QString &text : m_request.addresses) {
            HostNames host;
            host.address = text;
            m_result.hosts << host;
        }
        for (int i = 0; i < m_request.addresses.size(); ++i) {
            in_addr a{};
            if (::inet_pton(AF_INET, m_request.addresses[i].toLatin1().constData(), &a) != 1)
                continue;
            const quint32 address = ntohl(a.s_addr);
            if (m_asked.contains(address))
                continue;
            Asked asked;
            asked.index = i;
            m_asked.insert(address, asked);
        }

        const auto start = Clock::now();
        const int waitMs = qMax(qMax(0, m_request.timeoutMs),
                                m_request.searchUpnp ? SearchWaitSeconds * 1000 + SearchAnswerSlackMs : 0);
        const auto deadline = start + std::chrono::milliseconds(waitMs);
        // A query or its answer lost on the way costs the host its names; halfway through the
        // wait the unanswered are asked once more, under the same identifiers.
        const auto askAgainAt = start + std::chrono::milliseconds(qMax(0, m_request.timeoutMs) / 2);
        bool askedAgain = false;
        const UniqueFd queries((m_request.askMdns || m_request.askNetbios) ? udpSocket() : -1);
        const UniqueFd search(m_request.searchUpnp ? udpSocket() : -1);
        m_queriesFd = queries.get();
        chooseIds();
        sendUnanswered(queries.get());
        sendSearch(search.get());

        // Every host answers a few datagrams at most; more than this is a flood.
        const qsizetype datagramLimit = 8 * m_asked.size() + 256;
        qsizetype received = 0;
        while (!m_stop.load(std::memory_order_acquire) && received < datagramLimit) {
            const int left = remainingMs(deadline);
            if (left == 0 || everythingAnswered())
                break;
            if (!askedAgain && Clock::now() >= askAgainAt) {
                askedAgain = true;
                sendUnanswered(queries.get());
            }
            pollfd fds[2] = {{queries.get(), POLLIN, 0}, {search.get(), POLLIN, 0}};
            if (::poll(fds, 2, qMin(left, PollSliceMs)) < 0 && errno != EINTR)
                break;
            if (fds[0].revents & POLLIN)
                received += receive(queries.get(), false);
            if (fds[1].revents & POLLIN)
                received += receive(search.get(), true);
        }
        collectFetches();
        // Answers arrive in any order; the names are listed in the order they are shown.
        for (HostNames &host : m_result.hosts)
            host.names = OrderedNames(host.names);
        return m_result;
    }

private:
    void chooseIds()
    {
        for (Asked &asked : m_asked) {
            asked.reverseId = newId();
            // Distinct identifiers tell the two mDNS answers apart.
            do
                asked.servicesId = newId();
            while (asked.servicesId == asked.reverseId);
            asked.netbiosId = newId();
        }
    }

    // Every query not answered yet: all of them at first, then those lost on the way.
    void sendUnanswered(int fd)
    {
        for (auto it = m_asked.begin(); it != m_asked.end(); ++it) {
            const Asked &asked = it.value();
            if (m_request.askMdns && !asked.reverseAnswered)
                sendTo(fd, it.key(), m_targets.mdnsPort, MdnsReverseQuery(asked.reverseId, it.key()));
            if (m_request.askMdns && !asked.servicesAnswered)
                sendTo(fd, it.key(), m_targets.mdnsPort, MdnsServicesQuery(asked.servicesId));
            if (m_request.askNetbios && !asked.netbiosAnswered)
                sendTo(fd, it.key(), m_targets.netbiosPort, NetbiosStatusQuery(asked.netbiosId));
        }
    }

    void sendSearch(int fd)
    {
        if (fd < 0)
            return;
        // The search stays on the link.
        const int ttl = 1;
        ::setsockopt(fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
        in_addr group{};
        if (::inet_pton(AF_INET, m_targets.ssdpAddress.toLatin1().constData(), &group) != 1)
            return;
        // Sent twice, as UDP may lose one; a host's second answer is not fetched again.
        const QByteArray message = SsdpSearchMessage(SearchWaitSeconds);
        sendTo(fd, ntohl(group.s_addr), m_targets.ssdpPort, message);
        sendTo(fd, ntohl(group.s_addr), m_targets.ssdpPort, message);
    }

    bool everythingAnswered() const
    {
        if (m_request.searchUpnp)
            return false; // any host may still answer the search
        for (const Asked &a : m_asked) {
            if (m_request.askMdns &&
                (!a.reverseAnswered || !a.servicesAnswered || (a.deviceInfoAsked && !a.deviceInfoAnswered)))
                return false;
            if (m_request.askNetbios && !a.netbiosAnswered)
                return false;
        }
        return true;
    }

    // Reads what is waiting on `fd` (a bounded number of datagrams); returns how many.
    int receive(int fd, bool fromSearch)
    {
        int count = 0;
        for (; count < 64; ++count) {
            char buffer[ReceiveBuffer];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from),
                                         &length);
            if (n < 0)
                break;
            const quint32 address = ntohl(from.sin_addr.s_addr);
            const auto it = m_asked.find(address);
            if (it == m_asked.end())
                continue; // not a host we asked
            const QByteArrayView datagram(buffer, n);
            if (fromSearch)
                searchAnswer(it.value(), datagram);
            else if (ntohs(from.sin_port) == m_targets.mdnsPort && m_request.askMdns)
                mdnsAnswer(address, it.value(), datagram);
            else if (ntohs(from.sin_port) == m_targets.netbiosPort && m_request.askNetbios)
                netbiosAnswer(it.value(), datagram);
        }
        return count;
    }

    void mdnsAnswer(quint32 address, Asked &asked, QByteArrayView datagram)
    {
        if (datagram.size() < 2)
            return;
        HostNames &host = m_result.hosts[asked.index];
        const quint16 id = quint16(quint8(datagram[0]) << 8 | quint8(datagram[1]));
        if (id == asked.reverseId && !asked.reverseAnswered) {
            const std::optional<DnsMessage> answer = ParseDnsResponse(datagram, id);
            if (!answer)
                return;
            asked.reverseAnswered = true;
            const QString name = MdnsHostName(*answer, address);
            if (name.isEmpty())
                return;
            host.names << FoundName{name, NameSource::Mdns};
            asked.deviceInfoId = newId();
            const QByteArray query = MdnsDeviceInfoQuery(asked.deviceInfoId, name);
            if (!query.isEmpty() && m_queriesFd >= 0) {
                asked.deviceInfoAsked = true;
                sendTo(m_queriesFd, address, m_targets.mdnsPort, query);
            }
        } else if (id == asked.servicesId && !asked.servicesAnswered) {
            const std::optional<DnsMessage> answer = ParseDnsResponse(datagram, id);
            if (!answer)
                return;
            asked.servicesAnswered = true;
            host.services = MdnsServiceTypes(*answer);
            if (host.model.isEmpty())
                host.model = MdnsDeviceModel(*answer);
        } else if (asked.deviceInfoAsked && id == asked.deviceInfoId && !asked.deviceInfoAnswered) {
            const std::optional<DnsMessage> answer = ParseDnsResponse(datagram, id);
            if (!answer)
                return;
            asked.deviceInfoAnswered = true;
            const QString model = MdnsDeviceModel(*answer);
            if (!model.isEmpty())
                host.model = model;
        }
    }

    void netbiosAnswer(Asked &asked, QByteArrayView datagram)
    {
        if (asked.netbiosAnswered)
            return;
        const std::optional<NetbiosStatus> status = ParseNetbiosStatus(datagram, asked.netbiosId);
        if (!status)
            return;
        asked.netbiosAnswered = true;
        HostNames &host = m_result.hosts[asked.index];
        if (!status->computerName.isEmpty())
            host.names << FoundName{status->computerName, NameSource::Netbios};
        host.workgroup = status->workgroup;
        host.netbiosMac = status->mac;
    }

    void searchAnswer(Asked &asked, QByteArrayView datagram)
    {
        if (asked.descriptionFetched || m_fetches.size() >= size_t(MaxDescriptionFetches) || !m_transport)
            return;
        const std::optional<SsdpAnswer> answer = ParseSsdpAnswer(datagram);
        if (!answer)
            return;
        const QString url = DescriptionUrl(*answer, m_result.hosts[asked.index].address);
        if (url.isEmpty())
            return;
        asked.descriptionFetched = true;
        auto fetch = std::make_unique<Fetch>();
        fetch->index = asked.index;
        fetch->url = url;
        Fetch *f = fetch.get();
        common::HttpRequest request;
        request.url = url;
        request.maxBodyBytes = UpnpDescriptionLimit;
        request.connectTimeoutMs = qMax(1, m_request.descriptionTimeoutMs);
        request.timeLimitMs = qMax(1, m_request.descriptionTimeoutMs);
        request.stallSeconds = 1;
        const bool posted = f->worker.post([f, request, transport = m_transport] {
            try {
                const common::HttpResult result = transport(request, common::HttpEvents(), f->cancel);
                if (result.received() && result.status == 200)
                    f->device = ParseUpnpDescription(result.body);
            } catch (const std::exception &) {
                // No description: the host keeps its other names.
            }
            f->done.store(true, std::memory_order_release);
        });
        if (!posted)
            return;
        m_fetches.push_back(std::move(fetch));
    }

    // Waits for the description fetches (each bounded by its own time limit), then takes their
    // devices in the order the hosts were requested.
    void collectFetches()
    {
        const auto deadline = Clock::now() + std::chrono::milliseconds(qMax(0, m_request.descriptionTimeoutMs) + 200);
        for (;;) {
            bool allDone = true;
            for (const auto &f : m_fetches)
                allDone = allDone && f->done.load(std::memory_order_acquire);
            if (allDone || m_stop.load(std::memory_order_acquire) || remainingMs(deadline) == 0)
                break;
            ::poll(nullptr, 0, qMin(remainingMs(deadline), 10));
        }
        for (const auto &f : m_fetches) {
            f->cancel.cancel();
            f->worker.stop();
            if (!f->device)
                continue;
            HostNames &host = m_result.hosts[f->index];
            host.upnp = *f->device;
            if (!f->device->friendlyName.isEmpty())
                host.names << FoundName{f->device->friendlyName, NameSource::Upnp};
        }
    }

    NameQueryTargets m_targets;
    common::HttpTransport m_transport;
    NameQueryRequest m_request;
    const std::atomic<bool> &m_stop;
    QHash<quint32, Asked> m_asked;
    NameQueryResult m_result;
    std::vector<std::unique_ptr<Fetch>> m_fetches;
    int m_queriesFd = -1;
};

} // namespace

NameQueryRunner names::UdpNameQueries(NameQueryTargets targets, common::HttpTransport transport)
{
    return [targets = std::move(targets), transport = std::move(transport)](const NameQueryRequest &request,
                                                                            const std::atomic<bool> &stop) {
        Exchange exchange(targets, transport, request, stop);
        return exchange.run();
    };
}

NameQuery::NameQuery(NameQueryRunner runner, QObject *parent) : QObject(parent), m_runner(std::move(runner))
{
    qRegisterMetaType<NameQueryResult>();
}

NameQuery::~NameQuery()
{
    m_stop.store(true, std::memory_order_release);
    // An exchange handed in but not yet begun still runs, and sees the stop at once: a runner
    // is always called once per start.
    m_worker.finish();
}

bool NameQuery::start(const NameQueryRequest &request)
{
    if (m_running || !m_runner)
        return false;
    // The previous job has already reported; it may still be returning, and this one waits
    // behind it.
    m_stop.store(false, std::memory_order_release);
    // The job reaches this object only by a queued call; the destructor stops the worker first,
    // and Qt drops a call still queued for a deleted object.
    auto work = [this, request, runner = m_runner] {
        NameQueryResult result;
        try {
            result = runner(request, m_stop);
        } catch (const std::exception &) {
            result = {};
        }
        if (result.hosts.size() != request.addresses.size()) {
            result.hosts.clear();
            for (const QString &address : request.addresses) {
                HostNames host;
                host.address = address;
                result.hosts << host;
            }
        }
        common::ReportTo(this, [this, result] {
            m_running = false;
            Q_EMIT finished(result);
        });
    };
    if (!m_worker.post(std::move(work)))
        return false;
    m_running = true;
    return true;
}

void NameQuery::stop()
{
    m_stop.store(true, std::memory_order_release);
}
