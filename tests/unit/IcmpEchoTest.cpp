#include "scan/IcmpEcho.h"
#include "scan/IcmpReply.h"
#include "scan/PingThread.h"

#include "net/Interfaces.h"

#include "LoopbackNamespace.h"
#include "Sysctl.h"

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
#include <sys/capability.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace net;
using namespace scan;

namespace {

const char *KindName(IcmpSocketKind kind)
{
    return kind == IcmpSocketKind::Datagram ? "Datagram" : kind == IcmpSocketKind::Raw ? "Raw" : "Auto";
}

IcmpEchoClient Client(IcmpSocketKind kind, int timeoutMs = 2000, EchoAnswers answers = EchoAnswers::ReplyOnly)
{
    IcmpEchoClient client(SystemInterfaces());
    client.setSocketKind(kind);
    client.setTimeout(timeoutMs);
    client.setAnswers(answers);
    return client;
}

// The gateway's mode: a router's error names it.
IcmpEchoClient ErrorsCountClient(IcmpSocketKind kind, int timeoutMs = 2000)
{
    return Client(kind, timeoutMs, EchoAnswers::ReplyOrError);
}

void RequireKind(IcmpSocketKind kind)
{
    const IcmpPermission p = CheckIcmpPermission(kind);
    ASSERT_TRUE(p.allowed) << "run the unit tests as root in a loopback namespace with "
                              "net.ipv4.ping_group_range=\"0 2147483647\": "
                           << p.message.toStdString();
    ASSERT_EQ(p.kind, kind);
}

// Runs `body` on a thread whose capability sets keep CAP_NET_RAW only as `keepPermitted` says
// and never as effective. Capabilities belong to the thread, so the rest of the process keeps them.
template <typename Body>
void OnThreadWithoutNetRaw(bool keepPermitted, Body body)
{
    std::thread t([&] {
        cap_t caps = cap_get_proc();
        const cap_value_t netRaw[] = {CAP_NET_RAW};
        cap_set_flag(caps, CAP_EFFECTIVE, 1, netRaw, CAP_CLEAR);
        if (!keepPermitted)
            cap_set_flag(caps, CAP_PERMITTED, 1, netRaw, CAP_CLEAR);
        ASSERT_EQ(cap_set_proc(caps), 0);
        cap_free(caps);
        body();
    });
    t.join();
}

bool NetRawEffective()
{
    cap_t caps = cap_get_proc();
    cap_flag_value_t v = CAP_CLEAR;
    cap_get_flag(caps, CAP_NET_RAW, CAP_EFFECTIVE, &v);
    cap_free(caps);
    return v == CAP_SET;
}

// An nftables table of this process (ctest may run the two socket kinds at the same time),
// deleted with the object.
class NftTable
{
public:
    explicit NftTable(const QString &chainRules)
    {
        m_nft = QStandardPaths::findExecutable(QStringLiteral("nft"));
        if (m_nft.isEmpty())
            return;
        m_name = QStringLiteral("qrvn_echo_test_%1").arg(QCoreApplication::applicationPid());
        const QString rules = QStringLiteral("table ip %1 {\n"
                                             "  chain in {\n"
                                             "    type filter hook input priority 0; policy accept;\n"
                                             "%2"
                                             "  }\n"
                                             "}\n")
                                  .arg(m_name, chainRules);
        QProcess add;
        add.start(m_nft, {QStringLiteral("-f"), QStringLiteral("-")});
        add.write(rules.toUtf8());
        add.closeWriteChannel();
        ok = add.waitForFinished(10000) && add.exitStatus() == QProcess::NormalExit && add.exitCode() == 0;
        error = add.readAllStandardError().toStdString();
    }
    ~NftTable()
    {
        if (ok)
            QProcess::execute(m_nft, {QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("ip"), m_name});
    }
    bool ok = false;
    std::string error;

private:
    QString m_nft;
    QString m_name;
};

// Answers the first echo request to `target` that crosses loopback with an ICMP error from
// `from`, quoting the request (RFC 792): what a router, or this computer's own stack, sends.
// The request is caught with a packet socket, which sees it before the firewall drops it.
class ErrorInjector
{
public:
    ErrorInjector(const char *target, const char *from, quint8 type, quint8 code)
    {
        inet_pton(AF_INET, target, &m_target);
        inet_pton(AF_INET, from, &m_from);
        m_sniffer = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
        sockaddr_ll lo{};
        lo.sll_family = AF_PACKET;
        lo.sll_protocol = htons(ETH_P_IP);
        lo.sll_ifindex = int(if_nametoindex("lo"));
        if (m_sniffer < 0 || ::bind(m_sniffer, reinterpret_cast<const sockaddr *>(&lo), sizeof lo) != 0)
            return;
        ok = true;
        m_thread = std::thread([this, type, code] { run(type, code); });
    }
    ~ErrorInjector()
    {
        if (m_thread.joinable())
            m_thread.join();
        if (m_sniffer >= 0)
            ::close(m_sniffer);
    }
    bool ok = false;
    std::atomic<bool> injected{false};

private:
    void run(quint8 type, quint8 code)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        unsigned char request[1500];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_sniffer, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::recv(m_sniffer, request, sizeof request, 0);
            if (n < 28 || (request[0] >> 4) != 4 || request[9] != IPPROTO_ICMP ||
                std::memcmp(request + 16, &m_target, 4) != 0)
                continue;
            const size_t ihl = size_t(request[0] & 0x0F) * 4;
            if (size_t(n) < ihl + 8 || request[ihl] != 8)
                continue;
            inject(request, size_t(n), type, code);
            return;
        }
    }

    void inject(const unsigned char *request, size_t length, quint8 type, quint8 code)
    {
        const size_t quoted = std::min<size_t>(length, 64);
        std::vector<unsigned char> packet(20 + 8 + quoted, 0);
        packet[0] = 0x45;
        packet[8] = 64;
        packet[9] = IPPROTO_ICMP;
        std::memcpy(&packet[12], &m_from, 4);
        std::memcpy(&packet[16], request + 12, 4); // back to the request's sender
        packet[20] = type;
        packet[21] = code;
        std::memcpy(&packet[28], request, quoted);
        const quint16 sum = InternetChecksum(&packet[20], packet.size() - 20);
        packet[22] = quint8(sum >> 8);
        packet[23] = quint8(sum & 0xFF);
        // IPPROTO_RAW: the header is ours; the kernel fills in length and checksum.
        const int s = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        std::memcpy(&to.sin_addr, request + 12, 4);
        if (s >= 0 && ::sendto(s, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                               sizeof to) == ssize_t(packet.size()))
            injected = true;
        if (s >= 0)
            ::close(s);
    }

    in_addr m_target{};
    in_addr m_from{};
    int m_sniffer = -1;
    std::thread m_thread;
};

class IcmpEchoKinds : public ::testing::TestWithParam<IcmpSocketKind>
{};

TEST_P(IcmpEchoKinds, LoopbackAnswers)
{
    RequireKind(GetParam());
    for (int ttl : {128, 1}) {
        IcmpEchoClient client = Client(GetParam());
        client.setTtl(ttl);
        client.setDataSize(ttl == 1 ? 56 : IcmpEchoClient::DefaultDataSize);
        const EchoResult r = client.ping(QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(r.replied) << r.errorText.toStdString();
        EXPECT_EQ(r.error, EchoError::None);
        EXPECT_GE(r.timeMs, 0);
        EXPECT_LT(r.timeMs, 2000);
        EXPECT_EQ(r.fromAddress, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(r.icmpType, 0);
        EXPECT_EQ(r.ttl, ttl);
    }
}

// Every raw socket of the process sees every reply: each probe must take only its own.
TEST_P(IcmpEchoKinds, ConcurrentProbesTakeTheirOwnReplies)
{
    RequireKind(GetParam());
    constexpr int Count = 64;
    std::vector<EchoResult> results(Count);
    std::vector<std::thread> threads;
    threads.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        threads.emplace_back(
            [&, i] { results[size_t(i)] = Client(GetParam()).ping(QStringLiteral("127.0.0.%1").arg(i + 1)); });
    }
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < Count; ++i) {
        EXPECT_TRUE(results[size_t(i)].replied) << i;
        EXPECT_EQ(results[size_t(i)].fromAddress, QStringLiteral("127.0.0.%1").arg(i + 1));
    }
}

// A dropped request times out; a rejected one brings an ICMP error, which is an answer where
// errors count.
TEST_P(IcmpEchoKinds, TimeoutAndIcmpErrors)
{
    RequireKind(GetParam());
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "changes the firewall: only inside the loopback-only test namespace";
    const NftTable table(
        QStringLiteral("    ip daddr 127.0.0.2 icmp type echo-request drop\n"
                       "    ip daddr 127.0.0.3 icmp type echo-request reject with icmp type host-unreachable\n"));
    ASSERT_TRUE(table.ok) << "nft: " << table.error;

    const auto started = std::chrono::steady_clock::now();
    const EchoResult dropped = Client(GetParam(), 300).ping(QStringLiteral("127.0.0.2"));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(dropped.replied);
    EXPECT_EQ(dropped.timeMs, -1);
    EXPECT_EQ(dropped.error, EchoError::Timeout);
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
    EXPECT_LT(elapsed, std::chrono::milliseconds(1500));

    const EchoResult rejected = ErrorsCountClient(GetParam()).ping(QStringLiteral("127.0.0.3"));
    EXPECT_TRUE(rejected.replied) << rejected.errorText.toStdString();
    EXPECT_EQ(rejected.icmpType, 3);
    EXPECT_EQ(rejected.icmpCode, 1);
    EXPECT_EQ(rejected.fromAddress, QStringLiteral("127.0.0.3"));
    EXPECT_GE(rejected.timeMs, 0);
}

// Where errors count, a router's error is an answer; an error this computer's own stack made up
// about another address is not. "Own" must come from the interface list: with net.ipv4.ip_nonlocal_bind=1
// a test bind() to the router's address succeeds as well.
TEST_P(IcmpEchoKinds, RouterErrorsCountOwnStackErrorsDoNotWithNonlocalBind)
{
    RequireKind(GetParam());
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "changes sysctls and the firewall: only inside the loopback-only test namespace";
    const Sysctl nonlocalBind(QStringLiteral("/proc/sys/net/ipv4/ip_nonlocal_bind"), "1");
    ASSERT_TRUE(nonlocalBind.ok);
    // Each socket kind has its own targets, in case both run at once.
    const bool raw = GetParam() == IcmpSocketKind::Raw;
    const char *viaRouter = raw ? "127.0.0.4" : "127.0.0.6";
    const char *viaOwnStack = raw ? "127.0.0.5" : "127.0.0.7";
    // Nothing answers the requests but the injected errors.
    const NftTable table(QStringLiteral("    ip daddr { %1, %2 } icmp type echo-request drop\n")
                             .arg(QString::fromLatin1(viaRouter), QString::fromLatin1(viaOwnStack)));
    ASSERT_TRUE(table.ok) << "nft: " << table.error;

    {
        ErrorInjector router(viaRouter, "198.51.100.1", 11, 0);
        ASSERT_TRUE(router.ok);
        const EchoResult r = ErrorsCountClient(GetParam(), 1500).ping(QString::fromLatin1(viaRouter));
        EXPECT_TRUE(r.replied) << r.errorText.toStdString();
        EXPECT_EQ(r.error, EchoError::None);
        EXPECT_EQ(r.fromAddress, QStringLiteral("198.51.100.1"));
        EXPECT_EQ(r.icmpType, 11);
        EXPECT_EQ(r.icmpCode, 0);
    }
    {
        ErrorInjector ownStack(viaOwnStack, "127.0.0.1", 3, 1);
        ASSERT_TRUE(ownStack.ok);
        const auto started = std::chrono::steady_clock::now();
        const EchoResult r = ErrorsCountClient(GetParam(), 500).ping(QString::fromLatin1(viaOwnStack));
        const auto elapsed = std::chrono::steady_clock::now() - started;
        EXPECT_TRUE(ownStack.injected);
        EXPECT_FALSE(r.replied);
        EXPECT_EQ(r.error, EchoError::LocalFailure);
        EXPECT_EQ(r.fromAddress, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(r.timeMs, -1);
        EXPECT_GE(elapsed, std::chrono::milliseconds(500));
    }
}

// The sweep's probe: a router's "Destination Net Unreachable", or the probed address's own
// rejection, is no host. Only the echo reply counts, and the probe waits out its time-out.
TEST_P(IcmpEchoKinds, SweepProbeCountsNoIcmpErrorAsAnAnswer)
{
    RequireKind(GetParam());
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "changes the firewall: only inside the loopback-only test namespace";
    const bool raw = GetParam() == IcmpSocketKind::Raw;
    const char *viaRouter = raw ? "127.0.1.4" : "127.0.1.6";
    const char *rejecting = raw ? "127.0.1.5" : "127.0.1.7";
    const NftTable table(
        QStringLiteral("    ip daddr %1 icmp type echo-request drop\n"
                       "    ip daddr %2 icmp type echo-request reject with icmp type host-unreachable\n")
            .arg(QString::fromLatin1(viaRouter), QString::fromLatin1(rejecting)));
    ASSERT_TRUE(table.ok) << "nft: " << table.error;

    IcmpEchoClient sweep = Client(GetParam(), 400);
    {
        ErrorInjector router(viaRouter, "198.51.100.1", 3, 0);
        ASSERT_TRUE(router.ok);
        const auto started = std::chrono::steady_clock::now();
        const EchoResult r = sweep.ping(QString::fromLatin1(viaRouter));
        const auto elapsed = std::chrono::steady_clock::now() - started;
        EXPECT_TRUE(router.injected);
        EXPECT_FALSE(r.replied);
        EXPECT_EQ(r.error, EchoError::Timeout);
        EXPECT_EQ(r.timeMs, -1);
        EXPECT_EQ(r.icmpType, 3) << "the error is kept for the text";
        EXPECT_TRUE(r.errorText.contains(QStringLiteral("198.51.100.1"))) << r.errorText.toStdString();
        EXPECT_GE(elapsed, std::chrono::milliseconds(400));
    }
    const EchoResult rejected = sweep.ping(QString::fromLatin1(rejecting));
    EXPECT_FALSE(rejected.replied);
    EXPECT_EQ(rejected.error, EchoError::Timeout);
    EXPECT_EQ(rejected.icmpType, 3);

    // The same for the probe the ping workers run.
    {
        ErrorInjector router(viaRouter, "198.51.100.1", 3, 0);
        ASSERT_TRUE(router.ok);
        const EchoResult r = IcmpEchoProbe(400)(QString::fromLatin1(viaRouter));
        EXPECT_TRUE(router.injected);
        EXPECT_FALSE(r.replied);
    }
    // Loopback still answers.
    EXPECT_TRUE(sweep.ping(QStringLiteral("127.0.1.1")).replied);
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, IcmpEchoKinds, ::testing::Values(IcmpSocketKind::Datagram, IcmpSocketKind::Raw),
                         [](const auto &info) { return std::string(KindName(info.param)); });

TEST(IcmpEchoTest, BadAddressIsAValue)
{
    for (const char *text : {"", "300.1.1.1", "192.168.1", "host.example"}) {
        const EchoResult r = IcmpEchoClient(SystemInterfaces()).ping(QString::fromLatin1(text));
        EXPECT_FALSE(r.replied) << text;
        EXPECT_EQ(r.timeMs, -1);
        EXPECT_EQ(r.error, EchoError::BadAddress) << text;
    }
}

// With neither a ping socket (group outside the range) nor CAP_NET_RAW, the check and the
// probe both say why and how to fix it.
TEST(IcmpEchoTest, NotPermittedNamesCausesAndFixes)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "changes a sysctl: only inside the loopback-only test namespace";
    const Sysctl nobody(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"), "1 0");
    ASSERT_TRUE(nobody.ok);
    OnThreadWithoutNetRaw(false, [] {
        const IcmpPermission p = CheckIcmpPermission();
        EXPECT_FALSE(p.allowed);
        EXPECT_EQ(p.message, IcmpNotPermittedMessage());
        EXPECT_TRUE(p.message.startsWith(QStringLiteral("ICMP is not permitted for this user")));
        EXPECT_TRUE(p.message.contains(QStringLiteral("sudo sysctl -w net.ipv4.ping_group_range=\"0 2147483647\"")));
        EXPECT_TRUE(p.message.contains(QStringLiteral("sudo setcap cap_net_raw+p /")));
        const EchoResult r = IcmpEchoClient(SystemInterfaces()).ping(QStringLiteral("127.0.0.1"));
        EXPECT_FALSE(r.replied);
        EXPECT_EQ(r.error, EchoError::NotPermitted);
        EXPECT_EQ(r.errorText, p.message);
    });
}

// The installed program holds cap_net_raw only as permitted: the client raises it for socket()
// and drops it again.
TEST(IcmpEchoTest, RawSocketRaisesNetRawOnlyAroundSocket)
{
    OnThreadWithoutNetRaw(true, [] {
        ASSERT_FALSE(NetRawEffective());
        const EchoResult r = Client(IcmpSocketKind::Raw).ping(QStringLiteral("127.0.0.1"));
        EXPECT_TRUE(r.replied) << r.errorText.toStdString();
        EXPECT_FALSE(NetRawEffective());
    });
}

} // namespace
