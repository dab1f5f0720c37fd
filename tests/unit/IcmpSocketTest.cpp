#include "scan/IcmpSocket.h"

#include "net/Interfaces.h"

#include "LoopbackEcho.h"
#include "LoopbackNamespace.h"
#include "TestText.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace net;
using namespace scan;

namespace {

using namespace std::chrono_literals;

std::shared_ptr<SharedIcmpSocket> Open(IcmpSocketKind kind)
{
    return SharedIcmpSocket::open(SystemInterfaces(), kind);
}

class SharedIcmpSocketKinds : public ::testing::TestWithParam<IcmpSocketKind>
{};

// 254 workers and a second request to one address at once, on one socket: each takes its own
// reply and no other.
TEST_P(SharedIcmpSocketKinds, ConcurrentRequestsTakeTheirOwnReplies)
{
    const auto socket = Open(GetParam());
    ASSERT_TRUE(socket->permission().allowed) << socket->permission().message.toStdString();
    ASSERT_EQ(socket->permission().kind, GetParam());
    constexpr int Count = 255;
    std::vector<EchoResult> results(Count);
    std::vector<std::thread> threads;
    threads.reserve(Count);
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < Count; ++i) {
        threads.emplace_back(
            [&, i] { results[size_t(i)] = socket->ping(QStringLiteral("127.0.0.%1").arg(i < 254 ? i + 1 : 1)); });
    }
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < Count; ++i) {
        const QString address = QStringLiteral("127.0.0.%1").arg(i < 254 ? i + 1 : 1);
        EXPECT_TRUE(results[size_t(i)].replied) << i << ": " << results[size_t(i)].errorText.toStdString();
        EXPECT_EQ(results[size_t(i)].fromAddress, address);
        EXPECT_GE(results[size_t(i)].timeMs, 0);
        EXPECT_EQ(results[size_t(i)].ttl, 128);
    }
    // Nobody waited for a time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1500ms);
}

// Only the probed address's reply that carries the request's own data ends the wait: a reply
// with another cookie (stale, or another program's) or from another address does not.
TEST_P(SharedIcmpSocketKinds, StaleAndForeignRepliesAreNotAnswers)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "changes the firewall: only inside the loopback-only test namespace";
    const bool raw = GetParam() == IcmpSocketKind::Raw;
    const char *target = raw ? "127.0.2.4" : "127.0.2.6";
    const DropEcho drop("input", s(target));
    ASSERT_TRUE(drop.ok);
    EchoSniffer lo;
    ASSERT_TRUE(lo.ok);
    const auto socket = Open(GetParam());
    ASSERT_TRUE(socket->permission().allowed);

    std::atomic<bool> forged{false};
    std::thread answerer([&] {
        const auto seen = lo.firstTo({HostOrder(target)}, 3000ms);
        const std::vector<unsigned char> &request = seen[0].packet;
        if (request.empty())
            return;
        const bool a = SendForgedEchoReply(request, target, [](std::vector<unsigned char> &icmp) { icmp[9] ^= 0xFF; });
        const bool b = SendForgedEchoReply(request, "127.0.2.99");
        std::this_thread::sleep_for(300ms);
        forged = a && b && SendForgedEchoReply(request, target);
    });
    EchoRequest request;
    request.timeoutMs = 1500;
    const EchoResult r = socket->ping(s(target), request);
    answerer.join();
    ASSERT_TRUE(forged);
    EXPECT_TRUE(r.replied) << r.errorText.toStdString();
    EXPECT_EQ(r.fromAddress, s(target));
    EXPECT_GE(r.timeMs, 300) << "an earlier, wrong reply was taken";
}

// A TTL-1 request beside TTL-128 ones: each packet leaves with its own TTL.
TEST_P(SharedIcmpSocketKinds, EachRequestCarriesItsOwnTtl)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "sniffs loopback: only inside the loopback-only test namespace";
    EchoSniffer lo;
    ASSERT_TRUE(lo.ok);
    const auto socket = Open(GetParam());
    ASSERT_TRUE(socket->permission().allowed);
    const bool raw = GetParam() == IcmpSocketKind::Raw;
    const char *low = raw ? "127.0.3.1" : "127.0.3.3";
    const char *high = raw ? "127.0.3.2" : "127.0.3.4";
    int lowTtl = -1, highTtl = -1;
    // One reader for both: two readers of one packet socket would take each other's packets.
    std::thread sniff([&] {
        const auto seen = lo.firstTo({HostOrder(low), HostOrder(high)}, 3000ms);
        lowTtl = seen[0].packet.empty() ? -1 : seen[0].packet[8];
        highTtl = seen[1].packet.empty() ? -1 : seen[1].packet[8];
    });
    std::this_thread::sleep_for(50ms);
    EchoRequest ttl1;
    ttl1.ttl = 1;
    ttl1.dataSize = 56;
    std::thread first([&] { EXPECT_TRUE(socket->ping(s(low), ttl1).replied); });
    std::thread second([&] { EXPECT_TRUE(socket->ping(s(high)).replied); });
    first.join();
    second.join();
    sniff.join();
    EXPECT_EQ(lowTtl, 1);
    EXPECT_EQ(highTtl, 128);
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, SharedIcmpSocketKinds,
                         ::testing::Values(IcmpSocketKind::Datagram, IcmpSocketKind::Raw), [](const auto &info) {
                             return std::string(info.param == IcmpSocketKind::Datagram ? "Datagram" : "Raw");
                         });

// A bad address, and a socket that could not be opened, are values; the second carries the
// reason it was refused.
TEST(SharedIcmpSocketTest, FailuresAreValues)
{
    const auto socket = Open(IcmpSocketKind::Auto);
    for (const char *text : {"", "300.1.1.1", "host.example"}) {
        const EchoResult r = socket->ping(s(text));
        EXPECT_FALSE(r.replied);
        EXPECT_EQ(r.error, EchoError::BadAddress) << text;
    }
    if (!InLoopbackOnlyNamespace() || geteuid() != 0)
        return;
    // Neither kind may open: the message names both causes and both fixes.
    QFile range(s("/proc/sys/net/ipv4/ping_group_range"));
    ASSERT_TRUE(range.open(QIODevice::ReadOnly));
    const QByteArray saved = range.readAll();
    range.close();
    auto write = [](const QByteArray &value) {
        QFile f(s("/proc/sys/net/ipv4/ping_group_range"));
        return f.open(QIODevice::WriteOnly) && f.write(value) > 0;
    };
    ASSERT_TRUE(write("1 0"));
    std::shared_ptr<SharedIcmpSocket> refused;
    std::thread t([&] {
        // This thread alone gives up CAP_NET_RAW.
        ASSERT_TRUE(DropNetRaw().isEmpty());
        refused = Open(IcmpSocketKind::Auto);
    });
    t.join();
    write(saved);
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->permission().allowed);
    EXPECT_EQ(refused->permission().message, IcmpNotPermittedMessage());
    const EchoResult r = refused->ping(s("127.0.0.1"));
    EXPECT_FALSE(r.replied);
    EXPECT_EQ(r.error, EchoError::NotPermitted);
    EXPECT_EQ(r.errorText, IcmpNotPermittedMessage());
}

} // namespace
