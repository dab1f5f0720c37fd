#include "ports/PortScan.h"

#include "common/UniqueFd.h"
#include "ports/TcpConnect.h"

#include "FakePorts.h"
#include "QtTestApp.h"
#include "TestText.h"

#include <QSignalSpy>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

using namespace ports;

namespace {

quint32 Addr(const char *dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return ntohl(a.s_addr);
}

QList<ProbePort> Ports(std::initializer_list<int> numbers)
{
    QList<ProbePort> out;
    for (int n : numbers)
        out.append({QString::number(n), quint16(n)});
    return out;
}

PortScanRequest Request(const QStringList &addresses, const QList<ProbePort> &ports, bool alternate = false)
{
    PortScanRequest r;
    r.addresses = addresses;
    r.ports = ports;
    r.alternate = alternate;
    return r;
}

using Endpoint = std::pair<quint32, quint16>;

// Drives a schedule by hand: takes every attempt it offers, then ends them in the order asked,
// answering from a set of open endpoints, until nothing more comes.
struct Driver
{
    std::set<Endpoint> open;
    std::vector<Endpoint> connects;
    bool lastFirst = false;

    void run(ConnectSchedule &schedule)
    {
        for (int round = 0; round < 1000 && !schedule.exhausted(); ++round) {
            std::vector<ConnectAttempt> batch;
            while (auto a = schedule.next())
                batch.push_back(*a);
            if (lastFirst)
                std::reverse(batch.begin(), batch.end());
            for (const ConnectAttempt &a : batch) {
                connects.push_back({a.address, a.port});
                schedule.done(a.id, open.count({a.address, a.port}) > 0);
            }
        }
    }
};

TEST(PortScanSchedule, MainMethodConnectsOncePerProbeAndKeepsListOrder)
{
    const QStringList hosts = {s("192.0.2.7"), s("192.0.2.9"), s("192.0.2.11")};
    // Whatever order the attempts end in, each cell lists its ports in the order of the list.
    for (const bool lastFirst : {false, true}) {
        PortScanSchedule schedule(Request(hosts, Ports({443, 80, 69, 23, 22, 21})));
        Driver driver;
        driver.lastFirst = lastFirst;
        driver.open = {{Addr("192.0.2.7"), 22},
                       {Addr("192.0.2.7"), 80},
                       {Addr("192.0.2.11"), 21},
                       {Addr("192.0.2.11"), 443},
                       {Addr("192.0.2.11"), 23}};
        driver.run(schedule);
        EXPECT_EQ(driver.connects.size(), 18u);
        EXPECT_EQ(std::set<Endpoint>(driver.connects.begin(), driver.connects.end()).size(), 18u);
        ASSERT_TRUE(schedule.complete());
        const PortScanResult r = schedule.result();
        EXPECT_EQ(r.addresses, hosts);
        EXPECT_EQ(r.portsCell(0), s("80,22"));
        EXPECT_EQ(r.portsCell(1), QString());
        EXPECT_EQ(r.portsCell(2), s("443,23,21"));
        EXPECT_EQ(int(schedule.takeOutcomes().size()), 18);
        EXPECT_TRUE(schedule.takeOutcomes().empty());
    }
}

// The alternate method keeps a successful connection while neither host nor port changes.
TEST(PortScanSchedule, AlternateMethodReusesTheKeptConnection)
{
    const quint32 a = Addr("192.0.2.7");
    const struct
    {
        const char *what;
        QStringList hosts;
        QList<int> ports;
        std::set<Endpoint> open;
        int connects;
        QStringList cells;
    } cases[] = {
        {"same port twice, open: one connect", {s("192.0.2.7")}, {80, 80, 22}, {{a, 80}}, 2, {s("80,80")}},
        {"same port twice, closed: both connect", {s("192.0.2.7")}, {80, 80}, {}, 2, {QString()}},
        {"the port changes in between", {s("192.0.2.7")}, {80, 22, 80}, {{a, 80}}, 3, {s("80,80")}},
        // One entry, the same host in two rows: the host does not change from row to row.
        {"same host in consecutive rows", {s("192.0.2.7"), s("192.0.2.7")}, {80}, {{a, 80}}, 1, {s("80"), s("80")}},
        {"another host in between",
         {s("192.0.2.7"), s("192.0.2.8"), s("192.0.2.7")},
         {80},
         {{a, 80}},
         3,
         {s("80"), QString(), s("80")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QList<ProbePort> ports;
        for (int p : c.ports)
            ports.append({QString::number(p), quint16(p)});
        PortScanSchedule schedule(Request(c.hosts, ports, true));
        Driver driver;
        driver.open = c.open;
        driver.run(schedule);
        EXPECT_EQ(int(driver.connects.size()), c.connects);
        ASSERT_TRUE(schedule.complete());
        QStringList cells;
        for (int h = 0; h < int(c.hosts.size()); ++h)
            cells.append(schedule.result().portsCell(h));
        EXPECT_EQ(cells, c.cells);

        // The main method connects for every probe.
        PortScanSchedule main(Request(c.hosts, ports, false));
        Driver every;
        every.open = c.open;
        every.run(main);
        EXPECT_EQ(int(every.connects.size()), int(c.hosts.size() * ports.size()));
    }
}

TEST(PortScanSchedule, TextThatIsNoAddressIsClosedWithoutAConnect)
{
    PortScanSchedule schedule(Request({s(""), s("host.lan"), s("192.0.2.300"), s("192.0.2.5")}, Ports({80, 22})));
    EXPECT_EQ(schedule.decidedCount(), 6);
    Driver driver;
    driver.open = {{Addr("192.0.2.5"), 22}};
    driver.run(schedule);
    EXPECT_EQ(driver.connects, (std::vector<Endpoint>{{Addr("192.0.2.5"), 80}, {Addr("192.0.2.5"), 22}}));
    const PortScanResult r = schedule.result();
    EXPECT_EQ(r.openPorts, (QList<QStringList>{{}, {}, {}, {s("22")}}));
}

class PortScanEngine : public ::testing::Test
{
protected:
    void SetUp() override { EnsureQtApp(); }
};

TEST_F(PortScanEngine, ReportsEveryProbeThenOneResult)
{
    FakePorts fake;
    fake.reverseOrder = true;
    fake.setOpen(s("192.0.2.2"), {22, 23});
    fake.setOpen(s("192.0.2.1"), {443});
    PortScan scan(fake.runner());
    QSignalSpy progress(&scan, &PortScan::probeFinished);
    QSignalSpy finished(&scan, &PortScan::finished);
    ASSERT_TRUE(scan.start(Request({s("192.0.2.1"), s("192.0.2.2")}, Ports({443, 80, 69, 23, 22, 21}))));
    EXPECT_TRUE(scan.isRunning());
    EXPECT_FALSE(scan.start(Request({s("192.0.2.1")}, Ports({80}))));
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(scan.isRunning());

    ASSERT_EQ(progress.size(), 12);
    QSet<QPair<int, int>> seen;
    for (int i = 0; i < progress.size(); ++i) {
        const auto outcome = progress.at(i).at(0).value<PortProbeOutcome>();
        EXPECT_EQ(progress.at(i).at(1).toInt(), i + 1);
        seen.insert({outcome.host, outcome.entry});
    }
    EXPECT_EQ(seen.size(), 12);
    ASSERT_EQ(finished.size(), 1);
    const auto result = finished.at(0).at(0).value<PortScanResult>();
    EXPECT_EQ(result.portsCell(0), s("443"));
    EXPECT_EQ(result.portsCell(1), s("23,22"));

    // A request without probes finishes too, through the event loop.
    for (const auto &request : {Request({}, Ports({80})), Request({s("192.0.2.1")}, {})}) {
        QSignalSpy done(&scan, &PortScan::finished);
        ASSERT_TRUE(scan.start(request));
        ASSERT_TRUE(done.wait(5000));
        EXPECT_EQ(done.at(0).at(0).value<PortScanResult>().openPorts.size(), request.addresses.size());
    }
}

TEST_F(PortScanEngine, StopEndsTheScanWithoutAResult)
{
    FakePorts fake;
    fake.reverseOrder = true;
    fake.held = true;
    PortScan scan(fake.runner());
    QSignalSpy progress(&scan, &PortScan::probeFinished);
    QSignalSpy finished(&scan, &PortScan::finished);
    ASSERT_TRUE(scan.start(Request({s("192.0.2.1")}, Ports({80, 22}))));
    scan.stop();
    EXPECT_FALSE(scan.isRunning());
    QTest::qWait(100);
    EXPECT_EQ(finished.size(), 0);
    EXPECT_EQ(progress.size(), 0);
    EXPECT_EQ(fake.connects, 0);

    // The engine starts again afterwards.
    fake.held = false;
    ASSERT_TRUE(scan.start(Request({s("192.0.2.1")}, Ports({80}))));
    ASSERT_TRUE(finished.wait(5000));
}

// --- The real runner, on loopback ----------------------------------------------------------------

// A TCP socket on 127.0.0.1 at a port the kernel picks: listening with `backlog`, or only bound
// (so connects to it are refused).
struct LoopbackPort
{
    UniqueFd fd;
    quint16 port = 0;

    explicit LoopbackPort(int backlog, const char *address = "127.0.0.1")
        : fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, address, &a.sin_addr);
        EXPECT_EQ(::bind(fd.get(), reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
        if (backlog >= 0) {
            EXPECT_EQ(::listen(fd.get(), backlog), 0);
        }
        socklen_t len = sizeof a;
        ::getsockname(fd.get(), reinterpret_cast<sockaddr *>(&a), &len);
        port = ntohs(a.sin_port);
    }

    // Connections completed and waiting to be accepted.
    int acceptAll() const
    {
        int n = 0;
        while (n < 100) {
            const int c = ::accept4(fd.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (c < 0)
                break;
            ::close(c);
            ++n;
        }
        return n;
    }
};

// A listener whose accept queue is full: the kernel drops further SYNs, so a connect to it gets
// no answer at all, as a silent address would. It is filled until a connect goes unanswered.
struct SilentPort
{
    LoopbackPort listener{1};
    std::vector<std::unique_ptr<UniqueFd>> fillers;
    quint16 port = listener.port;

    SilentPort()
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        bool full = false;
        for (int i = 0; i < 8 && !full; ++i) {
            auto fd = std::make_unique<UniqueFd>(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
            const timeval wait{0, 300000}; // a blocking connect gives up after this
            ::setsockopt(fd->get(), SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
            full = ::connect(fd->get(), reinterpret_cast<sockaddr *>(&a), sizeof a) != 0;
            fillers.push_back(std::move(fd));
        }
        EXPECT_TRUE(full) << "the accept queue never filled";
    }
};

// A schedule of plain attempts that records how many were in flight at once.
struct CountingSchedule : ConnectSchedule
{
    std::vector<ConnectAttempt> attempts;
    size_t started = 0;
    int inFlight = 0;
    int mostInFlight = 0;
    std::map<int, bool> results;

    std::optional<ConnectAttempt> next() override
    {
        if (started == attempts.size())
            return std::nullopt;
        mostInFlight = std::max(mostInFlight, ++inFlight);
        return attempts[started++];
    }
    void done(int id, bool open) override
    {
        --inFlight;
        results[id] = open;
    }
    bool exhausted() const override { return started == attempts.size() && inFlight == 0; }
};

TEST(TcpConnectRunner, OpenRefusedAndSilentPorts)
{
    LoopbackPort open(16);
    LoopbackPort refused(-1);
    SilentPort silent;
    CountingSchedule schedule;
    const quint32 lo = Addr("127.0.0.1");
    schedule.attempts = {{0, lo, open.port}, {1, lo, refused.port}, {2, lo, silent.port}, {3, lo, open.port}};
    std::atomic<bool> stop{false};
    TcpConnectRunner()(schedule, ConnectLimits{300, 16}, stop);
    EXPECT_EQ(schedule.results, (std::map<int, bool>{{0, true}, {1, false}, {2, false}, {3, true}}));
    EXPECT_EQ(schedule.inFlight, 0);
    // Each accepted connection was made once and closed; nothing was sent.
    EXPECT_EQ(open.acceptAll(), 2);
}

TEST(TcpConnectRunner, KeepsAtMostTheLimitInFlight)
{
    SilentPort silent;
    CountingSchedule schedule;
    for (int i = 0; i < 10; ++i)
        schedule.attempts.push_back({i, Addr("127.0.0.1"), silent.port});
    std::atomic<bool> stop{false};
    TcpConnectRunner()(schedule, ConnectLimits{100, 3}, stop);
    EXPECT_EQ(schedule.mostInFlight, 3);
    EXPECT_EQ(schedule.results.size(), 10u);
    for (const auto &[id, isOpen] : schedule.results)
        EXPECT_FALSE(isOpen) << id;
}

TEST(TcpConnectRunner, StopsWhenAsked)
{
    SilentPort silent;
    CountingSchedule schedule;
    schedule.attempts = {{0, Addr("127.0.0.1"), silent.port}};
    std::atomic<bool> stop{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    // A time-out far beyond the test's own: only the stop request can end the run.
    TcpConnectRunner()(schedule, ConnectLimits{600000, 4}, stop);
    stopper.join();
    EXPECT_TRUE(schedule.results.empty());
}

// The engine with the real runner: an address that listens on one port only, one whose port is
// open on every local address, and the alternate method's single connection.
TEST_F(PortScanEngine, RealProbesOnLoopback)
{
    LoopbackPort onlyFirst(16, "127.0.0.1");
    LoopbackPort everywhere(16, "0.0.0.0");
    LoopbackPort refused(-1);
    const QList<ProbePort> ports = {{QString::number(onlyFirst.port), onlyFirst.port},
                                    {QString::number(refused.port), refused.port},
                                    {QString::number(everywhere.port), everywhere.port}};
    PortScan scan(TcpConnectRunner());
    QSignalSpy finished(&scan, &PortScan::finished);
    ASSERT_TRUE(scan.start(Request({s("127.0.0.1"), s("127.0.0.2"), s("not an address")}, ports)));
    ASSERT_TRUE(finished.wait(10000));
    const auto result = finished.at(0).at(0).value<PortScanResult>();
    EXPECT_EQ(result.openPorts, (QList<QStringList>{{ports[0].text, ports[2].text}, {ports[2].text}, {}}));
    EXPECT_EQ(onlyFirst.acceptAll(), 1);
    EXPECT_EQ(everywhere.acceptAll(), 2);

    // The same open port twice in a row: two connects with the main method, one with the
    // alternate method.
    for (const auto &[alternate, connects] : {std::pair{false, 2}, std::pair{true, 1}}) {
        QSignalSpy done(&scan, &PortScan::finished);
        ASSERT_TRUE(scan.start(Request({s("127.0.0.1")}, {ports[0], ports[0]}, alternate)));
        ASSERT_TRUE(done.wait(10000));
        EXPECT_EQ(done.at(0).at(0).value<PortScanResult>().portsCell(0), ports[0].text + u',' + ports[0].text);
        EXPECT_EQ(onlyFirst.acceptAll(), connects) << (alternate ? "alternate" : "main");
    }
}

} // namespace
