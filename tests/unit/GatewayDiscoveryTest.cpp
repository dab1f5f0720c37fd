/*
 * Drives GatewayDiscovery through injected operations, so no packet is sent. A lookup of the probe
 * host waits until the test calls its callback, and the echo to the looked-up address then runs
 * off the main thread. Its sender becomes the gateway, with the routing table's gateway as the
 * fallback, and the MAC lookup follows. Results arrive through the finished or failed signals,
 * which Outcome counts. The last test checks that each new start abandons any run still under way.
 */
#include "scan/GatewayDiscovery.h"

#include "common/ServerNames.h"
#include "net/HardwareAddress.h"

#include "QtPrinters.h"
#include "QtTestApp.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace net;
using namespace scan;

namespace {

// Lookups wait in a list until the test answers them; echo, MAC and route answer at once.
struct FakeSystem
{
    // The stored callback lets the test choose when a lookup completes and with which address, an
    // empty one meaning failure.
    struct PendingLookup
    {
        QString host;
        std::function<void(const QString &)> done;
    };
    QList<PendingLookup> lookups;
    QList<int> aborted;
    std::function<EchoResult(const QString &)> echo = [](const QString &) { return EchoResult(); };
    QString route;
    QString mac = QStringLiteral("00-1A-2B-3C-4D-5E");
    // Atomic because the echo runs on another thread while the test reads the count from the main
    // thread.
    std::atomic<int> echoes{0};
    QStringList echoTargets;

    GatewayDiscoveryOps ops()
    {
        GatewayDiscoveryOps o;
        // The id returned equals the lookup's 1-based position, so lookups[1] has id 2, which is
        // what the superseding test expects in aborted.
        o.lookupHost = [this](const QString &host, QObject *, std::function<void(const QString &)> done) {
            lookups.append({host, std::move(done)});
            return int(lookups.size());
        };
        o.abortLookup = [this](int id) { aborted.append(id); };
        o.echo = [this](const QString &address) {
            echoTargets.append(address); // only one echo runs at a time in these tests
            ++echoes;
            return echo(address);
        };
        o.resolveMac = [this](const QString &) { return mac; };
        o.defaultGateway = [this] { return route; };
        return o;
    }
};

// ICMP type 11 stands for a time-exceeded answer from a router on the way, and type 0 for an echo
// reply from the target itself.
EchoResult Answer(const QString &from, int type)
{
    EchoResult r;
    r.replied = true;
    r.timeMs = 1;
    r.fromAddress = from;
    r.icmpType = type;
    r.error = EchoError::None;
    return r;
}

struct Outcome
{
    explicit Outcome(GatewayDiscovery &d)
    {
        // With the discovery as context object, the slots run on its (main) thread, so
        // onMainThread records whether the signal was delivered there.
        QObject::connect(&d, &GatewayDiscovery::finished, &d,
                         [this](const QString &a, const QString &m, GatewayDiscovery::Source s) {
                             ++finishedCount;
                             address = a;
                             mac = m;
                             source = s;
                             onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
                         });
        QObject::connect(&d, &GatewayDiscovery::failed, &d, [this] { ++failedCount; });
    }
    bool wait(int ms = 5000)
    {
        // qWaitFor keeps the event loop running so that the signals posted by the worker can
        // arrive; it returns false after ms milliseconds without either signal.
        return QTest::qWaitFor([this] { return finishedCount + failedCount > 0; }, ms);
    }
    int finishedCount = 0;
    int failedCount = 0;
    QString address, mac;
    GatewayDiscovery::Source source{};
    bool onMainThread = false;
};

class GatewayDiscoveryTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureQtApp(); }
};

TEST_F(GatewayDiscoveryTest, HintText)
{
    // The two labels are padded to the same width and joined by CR LF.
    EXPECT_EQ(GatewayHintText(QStringLiteral("192.0.2.1"), QStringLiteral("00-1A-2B-3C-4D-5E")),
              QStringLiteral("Gateway IP : 192.0.2.1\r\nGateway MAC: 00-1A-2B-3C-4D-5E"));
}

// The sender of the answer to the TTL-1 echo is the gateway; without one, the routing table's.
TEST_F(GatewayDiscoveryTest, EchoAnswerElseRoutingTable)
{
    struct Case
    {
        const char *name;
        QString lookupResult;
        std::function<EchoResult(const QString &)> echo;
        QString route;
        QString mac;
        int echoes;
        QString address; // empty: failed
        GatewayDiscovery::Source source;
        QString expectedMac;
    };
    using S = GatewayDiscovery::Source;
    const QString probeAddress = QStringLiteral("203.0.113.80");
    const QString router = QStringLiteral("192.0.2.1");
    const QString routeGateway = QStringLiteral("192.0.2.254");
    const QString mac = QStringLiteral("00-1A-2B-3C-4D-5E");
    const Case cases[] = {
        {"time exceeded from the router", probeAddress, [&](const QString &) { return Answer(router, 11); },
         routeGateway, mac, 1, router, S::EchoAnswer, mac},
        {"echo reply from an on-link host", probeAddress, [&](const QString &) { return Answer(probeAddress, 0); },
         routeGateway, mac, 1, probeAddress, S::EchoAnswer, mac},
        {"lookup failed", QString(), [&](const QString &) { return Answer(router, 11); }, routeGateway, mac, 0,
         routeGateway, S::RoutingTable, mac},
        {"no answer", probeAddress, [](const QString &) { return EchoResult(); }, routeGateway, mac, 1, routeGateway,
         S::RoutingTable, mac},
        {"echo threw", probeAddress, [](const QString &) -> EchoResult { throw std::runtime_error("x"); }, routeGateway,
         mac, 1, routeGateway, S::RoutingTable, mac},
        {"MAC not found", probeAddress, [&](const QString &) { return Answer(router, 11); }, routeGateway, QString(), 1,
         router, S::EchoAnswer, QString::fromLatin1(NoMacText)},
        {"nothing at all", probeAddress, [](const QString &) { return EchoResult(); }, QString(), mac, 1, QString(),
         S::RoutingTable, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem sys;
        sys.echo = c.echo;
        sys.route = c.route;
        sys.mac = c.mac;
        GatewayDiscovery discovery(sys.ops());
        Outcome out(discovery);
        discovery.start();
        EXPECT_TRUE(discovery.isPending());
        // start() asks for the lookup at once, before any event loop runs.
        ASSERT_EQ(sys.lookups.size(), 1);
        EXPECT_EQ(sys.lookups[0].host, QString::fromLatin1(ServerNames::ProbeHost));
        sys.lookups[0].done(c.lookupResult);
        ASSERT_TRUE(out.wait());
        EXPECT_EQ(sys.echoes, c.echoes);
        if (c.echoes) {
            // The echo targets the probe host's address, never the router it expects to hear from.
            EXPECT_EQ(sys.echoTargets, QStringList{probeAddress});
        }
        EXPECT_FALSE(discovery.isPending());
        if (c.address.isEmpty()) {
            EXPECT_EQ(out.failedCount, 1);
            EXPECT_EQ(out.finishedCount, 0);
        } else {
            EXPECT_EQ(out.finishedCount, 1);
            EXPECT_EQ(out.address, c.address);
            EXPECT_EQ(out.mac, c.expectedMac);
            EXPECT_EQ(out.source, c.source);
            EXPECT_TRUE(out.onMainThread);
        }
    }
}

// A new start supersedes a pending one, whether its lookup or its echo is under way.
TEST_F(GatewayDiscoveryTest, NewStartSupersedesPendingRun)
{
    FakeSystem sys;
    // Holds the first run's echo on its worker until the test has seen the later run finish; the
    // 5-second deadline ends the hang if the test stops early.
    std::atomic<bool> releaseEcho{false};
    sys.echo = [&](const QString &target) {
        if (target == QStringLiteral("203.0.113.1")) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!releaseEcho && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return Answer(QStringLiteral("192.0.2.101"), 11);
        }
        return Answer(QStringLiteral("192.0.2.102"), 11);
    };
    GatewayDiscovery discovery(sys.ops());
    Outcome out(discovery);

    // First run: its lookup completes and its echo hangs; the second start overtakes it.
    discovery.start();
    sys.lookups[0].done(QStringLiteral("203.0.113.1"));
    // The second start is made only once the first echo is under way, so the run it supersedes is
    // in its echo phase.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sys.echoes == 1; }, 5000));
    discovery.start();
    // A third start abandons the second run's lookup before it answers.
    discovery.start();
    ASSERT_EQ(sys.lookups.size(), 3);
    // Only the second run's lookup (id 2) was still pending; the first run's lookup had already
    // answered, so it is not aborted.
    EXPECT_EQ(sys.aborted, QList<int>{2});
    sys.lookups[1].done(QStringLiteral("203.0.113.2")); // late answer of an abandoned lookup
    sys.lookups[2].done(QStringLiteral("203.0.113.3"));
    ASSERT_TRUE(out.wait());
    EXPECT_EQ(out.address, QStringLiteral("192.0.2.102"));

    releaseEcho = true;
    QTest::qWait(300);
    EXPECT_EQ(out.finishedCount, 1);
    EXPECT_EQ(out.address, QStringLiteral("192.0.2.102"));
    EXPECT_EQ(sys.echoes, 2);
}

} // namespace
