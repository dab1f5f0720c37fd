#include "names/NameQuery.h"

#include "common/CurlHttp.h"
#include "names/DnsMessage.h"

#include "DnsTestServer.h"
#include "LoopbackHttpServer.h"
#include "NamePrinters.h"
#include "QtTestApp.h"

#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <thread>

using namespace common;
using namespace names;

using namespace dnstest;

namespace {

// libcurl's global setup runs once at static initialisation, before any test uses CurlHttpGet;
// each test that fetches descriptions asserts this succeeded.
const bool CurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

// A UDP responder on one loopback address and port for one test: it answers every datagram
// with what `reply` makes of it, until it is destroyed (at most 10 s of silence).
class UdpResponder
{
public:
    using Reply = std::function<QList<QByteArray>(const QByteArray &datagram, const sockaddr_in &from)>;

    // Every failure returns early, leaving m_port at 0 and no thread running; the tests detect
    // this with ASSERT_NE(port(), 0). Passing port 0 lets the system choose a free port, which
    // getsockname then reads back.
    UdpResponder(const char *address, quint16 port, Reply reply) : m_reply(std::move(reply))
    {
        int fds[2] = {-1, -1};
        if (::pipe(fds) != 0)
            return;
        m_stopRead = fds[0];
        m_stopWrite = fds[1];
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &a.sin_addr);
        // len is in/out for getsockname and must start as the buffer size.
        socklen_t len = sizeof a;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        // The port read back is the one to reuse: a second responder may bind the same port on
        // another loopback address, because each bind names a specific address.
        m_port = ntohs(a.sin_port);
        // The thread starts only after a successful bind and captures this, so the object must
        // stay put until the destructor has joined it.
        m_thread = std::thread([this] { serve(); });
    }
    // Writing a byte to the pipe wakes serve's poll, which then returns. Joining comes before
    // closing, so the thread never touches a descriptor that is already closed.
    ~UdpResponder()
    {
        const char c = 'x';
        // The thread may already have ended after 10 s of silence or 100 datagrams; the write is
        // then unread, but joining still works.
        [[maybe_unused]] const ssize_t n = ::write(m_stopWrite, &c, 1);
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_fd, m_stopRead, m_stopWrite})
            if (fd >= 0)
                ::close(fd);
    }
    // 0 means construction failed.
    quint16 port() const { return m_port; }
    // Sends from this responder's address and port, as if it answered a query of its own.
    void sendTo(const sockaddr_in &to, const QByteArray &datagram) const
    {
        ::sendto(m_fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<const sockaddr *>(&to),
                 sizeof to);
    }
    // Returns a copy under the lock, because serve appends from its own thread.
    QList<QByteArray> received() const
    {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    // Handles at most 100 datagrams. A poll timeout (10 s), a poll error or a readable stop pipe
    // ends the loop. The stop pipe is checked before the socket, so a datagram that is still
    // pending is not answered once destruction has begun.
    void serve()
    {
        for (int i = 0; i < 100; ++i) {
            pollfd fds[2] = {{m_stopRead, POLLIN, 0}, {m_fd, POLLIN, 0}};
            if (::poll(fds, 2, 10000) <= 0 || fds[0].revents)
                return;
            // A UDP datagram longer than the buffer is truncated by recvfrom.
            char buffer[9000];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n < 0)
                return;
            const QByteArray datagram(buffer, n);
            {
                const std::lock_guard lock(m_mutex);
                m_received << datagram;
            }
            // Each answer goes back to the sender's address and port as its own datagram, in list
            // order; mdnsHost can send a decoy before the real answer this way.
            for (const QByteArray &answer : m_reply(datagram, from))
                ::sendto(m_fd, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<sockaddr *>(&from), len);
        }
    }

    // Called only on the serve thread.
    Reply m_reply;
    // -1 marks a descriptor that was never opened; the destructor skips those.
    int m_fd = -1, m_stopRead = -1, m_stopWrite = -1;
    quint16 m_port = 0;
    // Mutable so that the const received() can lock it.
    mutable std::mutex m_mutex;
    QList<QByteArray> m_received;
    std::thread m_thread;
};

// Reads the first two bytes as a big-endian identifier: bytes 0x12 0x34 give 0x1234. The query
// must hold at least two bytes.
quint16 idOf(const QByteArray &query)
{
    return quint16(quint8(query[0]) << 8 | quint8(query[1]));
}

// Builds a header of six 16-bit fields, with the answer count set to records.size() and no
// questions, then appends the records unchanged.
QByteArray mdnsResponse(quint16 id, const QList<QByteArray> &records)
{
    QByteArray out = u16(id) + u16(0x8400) + u16(0) + u16(quint16(records.size())) + u16(0) + u16(0);
    for (const QByteArray &r : records)
        out += r;
    return out;
}

// Matches the encoded name at the start of the first question, right after the 12-byte header; it
// is a prefix test, not an exact one.
bool asks(const QByteArray &query, const QByteArray &dotted)
{
    return query.mid(12).startsWith(name(dotted));
}

// An mDNS responder as a host runs it: its name for its reverse address, its services, its
// model. `wrongFirst` sends an answer with another identifier before each real one.
UdpResponder::Reply mdnsHost(const QByteArray &reverse, const QByteArray &host, const QList<QByteArray> &services,
                             const QByteArray &model, bool wrongFirst = false)
{
    // Captures by value, so the reply stays valid after the arguments are gone; it runs on the
    // responder's thread.
    return [=](const QByteArray &q, const sockaddr_in &) -> QList<QByteArray> {
        QList<QByteArray> out;
        const quint16 id = idOf(q);
        QByteArray answer;
        if (asks(q, reverse)) {
            // XOR with 0x0101 changes both bytes, so the decoy never carries the query's
            // identifier: 0x1234 becomes 0x1335. The test expects box.local, never wrong.local.
            if (wrongFirst)
                out << mdnsResponse(id ^ 0x0101, {record(name(reverse), DnsTypePtr, name("wrong.local"))});
            answer = mdnsResponse(id, {record(name(reverse), DnsTypePtr, name(host + ".local"))});
        } else if (asks(q, "_services._dns-sd._udp.local")) {
            QList<QByteArray> records;
            for (const QByteArray &s : services)
                records << record(name("_services._dns-sd._udp.local"), DnsTypePtr, name(s + ".local"));
            answer = mdnsResponse(id, records);
        } else if (asks(q, host + "._device-info._tcp.local") && !model.isEmpty()) {
            answer = mdnsResponse(id, {record(name(host + "._device-info._tcp.local"), DnsTypeTxt,
                                              char(6 + model.size()) + QByteArray("model=") + model)});
        }
        // A question that matches none of the branches gets no reply at all.
        if (!answer.isEmpty())
            out << answer;
        return out;
    };
}

// Pads the name with spaces to 15 bytes, appends the suffix byte and then a 16-bit flag word
// chosen by group. The name must be at most 15 bytes long.
QByteArray nbEntry(const QByteArray &name, quint8 suffix, bool group)
{
    return name + QByteArray(15 - name.size(), ' ') + char(suffix) + u16(group ? 0x8400 : 0x0400);
}

// Ignores what is asked apart from its identifier; it echoes the bytes that follow the header and
// answers with a list of two names, after which come six bytes that the first test expects back as
// netbiosMac.
UdpResponder::Reply netbiosHost(const QByteArray &computer, const QByteArray &workgroup)
{
    return [=](const QByteArray &q, const sockaddr_in &) -> QList<QByteArray> {
        const QByteArray data = char(2) + nbEntry(computer, 0x00, false) + nbEntry(workgroup, 0x00, true) +
                                QByteArray::fromHex("020000BEEF01") + QByteArray(40, '\0');
        return {u16(idOf(q)) + u16(0x8400) + u16(0) + u16(1) + u16(0) + u16(0) + q.mid(12, 34) + u16(0x21) + u16(1) +
                u32(0) + u16(quint16(data.size())) + data};
    };
}

// The engine takes friendlyName as the UPnP name and keeps deviceType and modelName; the first
// test checks all three.
const QByteArray Description = "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>"
                               "<deviceType>urn:schemas-upnp-org:device:MediaServer:1</deviceType>"
                               "<friendlyName>Lab Media</friendlyName><manufacturer>Lab</manufacturer>"
                               "<modelName>Shelf 2</modelName></device></root>";

// Only an M-SEARCH request gets the 200 answer whose LOCATION points at the description; anything
// else gets no reply.
UdpResponder::Reply ssdpDevice(const QByteArray &location)
{
    return [=](const QByteArray &q, const sockaddr_in &) -> QList<QByteArray> {
        if (!q.startsWith("M-SEARCH * HTTP/1.1\r\n"))
            return {};
        return {"HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nLOCATION: " + location +
                "\r\nST: upnp:rootdevice\r\nUSN: uuid:1::upnp:rootdevice\r\n\r\n"};
    };
}

// Linear search by address; returns nullptr when the address is absent. Callers dereference the
// result directly, relying on the size check made before.
const HostNames *entry(const NameQueryResult &result, const char *address)
{
    for (const HostNames &h : result.hosts)
        if (h.address == QLatin1String(address))
            return &h;
    return nullptr;
}

} // namespace

TEST(NameQuery, EachHostsAnswersLandInItsOwnEntry)
{
    ASSERT_TRUE(CurlReady);
    LoopbackHttpServer http;
    ASSERT_TRUE(http.isListening());
    http.route("/desc.xml", LoopbackHttpServer::response("HTTP/1.1 200 OK", Description));

    // Every host listens on the same two ports, as real hosts do on 5353 and 137.
    UdpResponder mdns2("127.0.0.2", 0,
                       mdnsHost("2.0.0.127.in-addr.arpa", "box", {"_ipp._tcp", "_http._tcp"}, "LaserBox 9", true));
    const quint16 mdnsPort = mdns2.port();
    UdpResponder netbios3("127.0.0.3", 0, netbiosHost("LABNAS", "LAB"));
    const quint16 netbiosPort = netbios3.port();
    ASSERT_NE(mdnsPort, 0);
    ASSERT_NE(netbiosPort, 0);
    UdpResponder mdns3("127.0.0.3", mdnsPort, mdnsHost("3.0.0.127.in-addr.arpa", "nas", {"_smb._tcp"}, ""));
    // A host answering on the wrong port: its answer is not a NetBIOS answer.
    UdpResponder netbios4("127.0.0.4", netbiosPort,
                          [](const QByteArray &, const sockaddr_in &) { return QList<QByteArray>{"noise"}; });
    UdpResponder ssdp("127.0.0.1", 0, ssdpDevice(http.url(QStringLiteral("/desc.xml")).toLatin1()));
    // Confirms that both shared-port binds succeeded; a failed bind would report port 0.
    ASSERT_EQ(mdns3.port(), mdnsPort);
    ASSERT_EQ(netbios4.port(), netbiosPort);

    NameQueryTargets targets;
    targets.mdnsPort = mdnsPort;
    targets.netbiosPort = netbiosPort;
    targets.ssdpAddress = QStringLiteral("127.0.0.1");
    targets.ssdpPort = ssdp.port();
    NameQueryRequest request;
    // An unparsable address still gets its own entry, in request order.
    request.addresses = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.1", "not an address"};
    request.timeoutMs = 1500;
    request.descriptionTimeoutMs = 3000;
    // Never set, so the run ends only by its own timeouts.
    const std::atomic<bool> stop{false};
    // UdpNameQueries returns a runner, which is called here on the test's own thread.
    const NameQueryResult result = UdpNameQueries(targets, CurlHttpGet)(request, stop);

    ASSERT_EQ(result.hosts.size(), request.addresses.size());
    for (int i = 0; i < request.addresses.size(); ++i)
        EXPECT_EQ(result.hosts[i].address, request.addresses[i]);

    // The decoy with the wrong identifier is dropped, so box.local is the only name.
    const HostNames *printer = entry(result, "127.0.0.2");
    EXPECT_EQ(printer->names, (QList<FoundName>{{QStringLiteral("box.local"), NameSource::Mdns}}));
    EXPECT_EQ(printer->services, (QStringList{"_ipp._tcp", "_http._tcp"}));
    EXPECT_EQ(printer->model, QStringLiteral("LaserBox 9"));

    const HostNames *nas = entry(result, "127.0.0.3");
    EXPECT_EQ(nas->names, (QList<FoundName>{{QStringLiteral("nas.local"), NameSource::Mdns},
                                            {QStringLiteral("LABNAS"), NameSource::Netbios}}));
    EXPECT_EQ(nas->workgroup, QStringLiteral("LAB"));
    EXPECT_EQ(nas->netbiosMac, QStringLiteral("02-00-00-BE-EF-01"));
    EXPECT_EQ(nas->services, QStringList{"_smb._tcp"});
    EXPECT_TRUE(nas->model.isEmpty());

    const HostNames *silent = entry(result, "127.0.0.4");
    EXPECT_TRUE(silent->names.isEmpty());
    EXPECT_TRUE(silent->services.isEmpty());

    const HostNames *media = entry(result, "127.0.0.1");
    EXPECT_EQ(media->names, (QList<FoundName>{{QStringLiteral("Lab Media"), NameSource::Upnp}}));
    EXPECT_EQ(media->upnp.deviceType, QStringLiteral("urn:schemas-upnp-org:device:MediaServer:1"));
    EXPECT_EQ(media->upnp.modelName, QStringLiteral("Shelf 2"));
    // The MediaServer description alone is enough evidence for the suggestion.
    EXPECT_EQ(SuggestDeviceType(media->evidence())->type, QStringLiteral("Server"));

    EXPECT_TRUE(entry(result, "not an address")->names.isEmpty());
    // Each host got its queries: reverse name, services, then the model for the name it gave.
    EXPECT_EQ(mdns2.received().size(), 3);
    // The first NetBIOS query was answered, so it is not sent again.
    EXPECT_EQ(netbios3.received().size(), 1);
    // The search goes out twice; the description is fetched once.
    EXPECT_EQ(ssdp.received().size(), 2);
    // Both search answers name the same location, but the description is fetched only once.
    EXPECT_EQ(http.requests().size(), 1);
}

TEST(NameQuery, AnswersFromUnaskedAddressesAndForeignLocationsAreIgnored)
{
    ASSERT_TRUE(CurlReady);
    LoopbackHttpServer http;
    ASSERT_TRUE(http.isListening());
    http.route("/desc.xml", LoopbackHttpServer::response("HTTP/1.1 200 OK", Description));

    // 127.0.0.5 is asked; 127.0.0.6, not on the list, sends the right answer to the right port
    // with the right identifier. 127.0.0.1 points its description at another host.
    const UdpResponder forger("127.0.0.6", 0,
                              [](const QByteArray &, const sockaddr_in &) { return QList<QByteArray>(); });
    const UdpResponder listed("127.0.0.5", forger.port(), [&forger](const QByteArray &q, const sockaddr_in &from) {
        if (asks(q, "5.0.0.127.in-addr.arpa"))
            forger.sendTo(
                from, mdnsResponse(idOf(q), {record(name("5.0.0.127.in-addr.arpa"), DnsTypePtr, name("ghost.local"))}));
        return QList<QByteArray>();
    });
    UdpResponder ssdp("127.0.0.1", 0,
                      ssdpDevice(QStringLiteral("http://127.0.0.7:%1/desc.xml").arg(http.port()).toLatin1()));

    NameQueryTargets targets;
    targets.mdnsPort = forger.port();
    targets.ssdpAddress = QStringLiteral("127.0.0.1");
    targets.ssdpPort = ssdp.port();
    NameQueryRequest request;
    request.addresses = {"127.0.0.5", "127.0.0.1"};
    // NetBIOS is off, so targets.netbiosPort is left unset.
    request.askNetbios = false;
    request.timeoutMs = 800;
    request.descriptionTimeoutMs = 800;
    const std::atomic<bool> stop{false};
    const NameQueryResult result = UdpNameQueries(targets, CurlHttpGet)(request, stop);

    ASSERT_EQ(result.hosts.size(), 2);
    EXPECT_TRUE(result.hosts[0].names.isEmpty());
    EXPECT_TRUE(result.hosts[1].names.isEmpty());
    EXPECT_TRUE(result.hosts[1].upnp.deviceType.isEmpty());
    // Reverse name and services; both unanswered by 127.0.0.5 itself, so asked again halfway.
    EXPECT_EQ(listed.received().size(), 4);
    EXPECT_EQ(ssdp.received().size(), 2);
    // A description whose host differs from the answering device is never fetched.
    EXPECT_TRUE(http.requests().isEmpty());
}

TEST(NameQuery, AQueryLostOnTheWayIsAskedAgain)
{
    // Each responder drops the first datagram it gets, as a busy link or daemon might.
    const auto dropFirst = [](UdpResponder::Reply reply) {
        // The shared counter survives each copy of the std::function, and it is atomic because it
        // is bumped on the responder thread. fetch_add returns the old value, so only the first
        // datagram sees 0 and gets dropped.
        return [reply = std::move(reply), seen = std::make_shared<std::atomic<int>>(0)](const QByteArray &q,
                                                                                        const sockaddr_in &from) {
            return seen->fetch_add(1) == 0 ? QList<QByteArray>() : reply(q, from);
        };
    };
    UdpResponder netbios("127.0.0.8", 0, dropFirst(netbiosHost("LOSSY", "LAB")));
    UdpResponder mdns("127.0.0.9", 0, dropFirst(mdnsHost("9.0.0.127.in-addr.arpa", "lossy", {}, "")));
    ASSERT_NE(netbios.port(), 0);
    ASSERT_NE(mdns.port(), 0);

    NameQueryTargets targets;
    targets.mdnsPort = mdns.port();
    targets.netbiosPort = netbios.port();
    NameQueryRequest request;
    request.addresses = {"127.0.0.8", "127.0.0.9"};
    // With the search off, no SSDP target is needed.
    request.searchUpnp = false;
    request.timeoutMs = 1000;
    const std::atomic<bool> stop{false};
    const NameQueryResult result = UdpNameQueries(targets, CurlHttpGet)(request, stop);

    ASSERT_EQ(result.hosts.size(), 2);
    // Both names arrive even though each first query was dropped, which means each was sent again
    // within the 1000 ms timeout.
    EXPECT_EQ(result.hosts[0].names, (QList<FoundName>{{QStringLiteral("LOSSY"), NameSource::Netbios}}));
    EXPECT_EQ(result.hosts[1].names, (QList<FoundName>{{QStringLiteral("lossy.local"), NameSource::Mdns}}));
}

TEST(NameQuery, ASearchAnswerLateWithinItsSecondOrOneSearchLostStillNamesTheDevice)
{
    ASSERT_TRUE(CurlReady);
    LoopbackHttpServer http;
    ASSERT_TRUE(http.isListening());
    http.route("/desc.xml", LoopbackHttpServer::response("HTTP/1.1 200 OK", Description));
    const QByteArray location = http.url(QStringLiteral("/desc.xml")).toLatin1();

    // A device may wait up to the search's MX second before it answers; a search may be lost.
    const struct
    {
        const char *what;
        int delayMs;
        bool dropFirst;
    } cases[] = {{"answers after 800 ms", 800, false}, {"first search lost", 0, true}};
    for (const auto &c : cases) {
        // A fresh counter for each case, so dropFirst applies to that case's first search.
        const auto seen = std::make_shared<std::atomic<int>>(0);
        UdpResponder ssdp("127.0.0.1", 0,
                          [&c, seen, reply = ssdpDevice(location)](const QByteArray &q, const sockaddr_in &from) {
                              // fetch_add runs first, so the counter advances even when dropFirst
                              // is false.
                              if (seen->fetch_add(1) == 0 && c.dropFirst)
                                  return QList<QByteArray>();
                              // 800 ms is longer than request.timeoutMs of 300, so the name only
                              // appears if the engine keeps waiting for search answers past that
                              // timeout.
                              std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
                              return reply(q, from);
                          });
        NameQueryTargets targets;
        targets.ssdpAddress = QStringLiteral("127.0.0.1");
        targets.ssdpPort = ssdp.port();
        NameQueryRequest request;
        request.addresses = {"127.0.0.1"};
        request.askMdns = false;
        request.askNetbios = false;
        request.timeoutMs = 300;
        request.descriptionTimeoutMs = 1000;
        const std::atomic<bool> stop{false};
        const NameQueryResult result = UdpNameQueries(targets, CurlHttpGet)(request, stop);

        ASSERT_EQ(result.hosts.size(), 1) << c.what;
        EXPECT_EQ(result.hosts[0].names, (QList<FoundName>{{QStringLiteral("Lab Media"), NameSource::Upnp}})) << c.what;
    }
    // One description fetch for each case.
    EXPECT_EQ(http.requests().size(), 2);
}

TEST(NameQuery, EngineReportsOnItsThreadAndStopsWhenDestroyed)
{
    // QSignalSpy::wait needs a running Qt application to process the queued signal.
    EnsureQtApp();
    std::atomic<int> runs{0};
    // Runs on the engine's thread; runs is atomic so the test thread can read it safely.
    NameQueryRunner runner = [&runs](const NameQueryRequest &request, const std::atomic<bool> &stop) {
        ++runs;
        NameQueryResult result;
        // The request with the single address "wait" runs until it is stopped (bounded).
        if (request.addresses == QStringList{"wait"}) {
            // Bounded at 1000 × 10 ms = 10 s, in case stop never comes.
            for (int i = 0; i < 1000 && !stop.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            return result; // the wrong size: the engine still gives one entry per address
        }
        for (const QString &a : request.addresses) {
            HostNames h;
            h.address = a;
            h.names << FoundName{a + QStringLiteral(".local"), NameSource::Mdns};
            result.hosts << h;
        }
        return result;
    };

    NameQuery query(runner);
    QSignalSpy finished(&query, &NameQuery::finished);
    NameQueryRequest request;
    request.addresses = {"192.0.2.1", "192.0.2.2"};
    ASSERT_TRUE(query.start(request));
    EXPECT_FALSE(query.start(request)); // one exchange at a time
    ASSERT_TRUE(finished.wait(5000));
    // The result travels as the signal's first argument and is read back as a QVariant.
    const auto result = finished.takeFirst().at(0).value<NameQueryResult>();
    ASSERT_EQ(result.hosts.size(), 2);
    EXPECT_EQ(result.hosts[1].names.value(0).name, QStringLiteral("192.0.2.2.local"));
    EXPECT_FALSE(query.isRunning());

    request.addresses = {"wait"};
    ASSERT_TRUE(query.start(request));
    query.stop();
    ASSERT_TRUE(finished.wait(5000));
    const auto stopped = finished.takeFirst().at(0).value<NameQueryResult>();
    // The engine pads the runner's empty result to one entry per address.
    ASSERT_EQ(stopped.hosts.size(), 1);
    EXPECT_EQ(stopped.hosts[0].address, QStringLiteral("wait"));
    EXPECT_TRUE(stopped.hosts[0].names.isEmpty());

    // Destroyed while running: the destructor stops and joins, nothing is reported after.
    {
        NameQuery running(runner);
        QSignalSpy late(&running, &NameQuery::finished);
        ASSERT_TRUE(running.start(request));
    }
    // Three runs: the first request, "wait" and the destroyed instance. The refused second start
    // never reached the runner.
    EXPECT_EQ(runs.load(), 3);
    // A query built with an empty runner refuses to start.
    EXPECT_FALSE(NameQuery(NameQueryRunner()).start(request));
}
