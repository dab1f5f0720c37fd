#include "scan/IcmpEcho.h"

#include "net/Interfaces.h"

#include "LoopbackNamespace.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sys/capability.h>

#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

const char *KindName(IcmpSocketKind kind)
{
    return kind == IcmpSocketKind::Datagram ? "Datagram" : kind == IcmpSocketKind::Raw ? "Raw" : "Auto";
}

IcmpEchoClient Client(IcmpSocketKind kind, int timeoutMs = 2000)
{
    IcmpEchoClient client(SystemInterfaces());
    client.setSocketKind(kind);
    client.setTimeout(timeoutMs);
    return client;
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
template<typename Body>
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

// Sets net.ipv4.ping_group_range of the test namespace for the object's life.
class PingGroupRange
{
public:
    explicit PingGroupRange(const QByteArray &range)
    {
        QFile f(path());
        if (f.open(QIODevice::ReadOnly))
            m_saved = f.readAll().trimmed();
        ok = write(range);
    }
    ~PingGroupRange()
    {
        if (!m_saved.isEmpty())
            write(m_saved);
    }
    bool ok = false;

private:
    static QString path() { return QStringLiteral("/proc/sys/net/ipv4/ping_group_range"); }
    static bool write(const QByteArray &value)
    {
        QFile f(path());
        return f.open(QIODevice::WriteOnly) && f.write(value + '\n') > 0;
    }
    QByteArray m_saved;
};

class IcmpEchoKinds : public ::testing::TestWithParam<IcmpSocketKind>
{
};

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
    for (int i = 0; i < Count; ++i) {
        threads.emplace_back([&, i] {
            results[size_t(i)] = Client(GetParam()).ping(QStringLiteral("127.0.0.%1").arg(i + 1));
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < Count; ++i) {
        EXPECT_TRUE(results[size_t(i)].replied) << i;
        EXPECT_EQ(results[size_t(i)].fromAddress, QStringLiteral("127.0.0.%1").arg(i + 1));
    }
}

// A dropped request times out; a rejected one brings an ICMP error, which is an answer.
TEST_P(IcmpEchoKinds, TimeoutAndIcmpErrors)
{
    RequireKind(GetParam());
    const QString nft = QStandardPaths::findExecutable(QStringLiteral("nft"));
    if (nft.isEmpty() || !InLoopbackOnlyNamespace())
        GTEST_SKIP() << "needs nft inside the loopback-only test namespace";
    // One table per process: ctest may run the two socket kinds at the same time.
    const QString table = QStringLiteral("qrvn_echo_test_%1").arg(QCoreApplication::applicationPid());
    const QString rules = QStringLiteral(
        "table ip %1 {\n"
        "  chain in {\n"
        "    type filter hook input priority 0; policy accept;\n"
        "    ip daddr 127.0.0.2 icmp type echo-request drop\n"
        "    ip daddr 127.0.0.3 icmp type echo-request reject with icmp type host-unreachable\n"
        "  }\n"
        "}\n").arg(table);
    QProcess add;
    add.start(nft, {QStringLiteral("-f"), QStringLiteral("-")});
    add.write(rules.toUtf8());
    add.closeWriteChannel();
    ASSERT_TRUE(add.waitForFinished(10000));
    ASSERT_EQ(add.exitCode(), 0) << add.readAllStandardError().toStdString();
    struct Cleanup
    {
        QString nft, table;
        ~Cleanup() { QProcess::execute(nft, {QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("ip"), table}); }
    } cleanup{nft, table};

    const auto started = std::chrono::steady_clock::now();
    const EchoResult dropped = Client(GetParam(), 300).ping(QStringLiteral("127.0.0.2"));
    const auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(dropped.replied);
    EXPECT_EQ(dropped.timeMs, -1);
    EXPECT_EQ(dropped.error, EchoError::Timeout);
    EXPECT_GE(elapsed, std::chrono::milliseconds(300));
    EXPECT_LT(elapsed, std::chrono::milliseconds(1500));

    const EchoResult rejected = Client(GetParam()).ping(QStringLiteral("127.0.0.3"));
    EXPECT_TRUE(rejected.replied) << rejected.errorText.toStdString();
    EXPECT_EQ(rejected.icmpType, 3);
    EXPECT_EQ(rejected.icmpCode, 1);
    EXPECT_EQ(rejected.fromAddress, QStringLiteral("127.0.0.3"));
    EXPECT_GE(rejected.timeMs, 0);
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
    const PingGroupRange nobody("1 0");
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
