#include "scan/SweepEngine.h"

#include "net/Interfaces.h"
#include "scan/IPUtils.h"
#include "scan/IcmpReply.h"
#include "scan/IcmpSocket.h"

#include "LoopbackEcho.h"
#include "LoopbackNamespace.h"
#include "QtTestApp.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <thread>
#include <vector>

using namespace net;
using namespace scan;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

QString s(const char *text)
{
    return QString::fromUtf8(text);
}

quint32 A(const char *text)
{
    return NetworkToHostOrder(TextToAddress(s(text)));
}

AddressRange Range(const char *text)
{
    const RangeCheck check = CheckScanText(s(text));
    EXPECT_TRUE(check.ok) << check.message.toStdString();
    return check.range;
}

using Seen = EchoSniffer::Request;

// The first echo request to each address of `range`, until all were seen or `wait` passed;
// `onRequest` may answer it.
std::vector<Seen> RequestsTo(EchoSniffer &sniffer, const AddressRange &range, std::chrono::milliseconds wait,
                             const std::function<void(quint64, const Seen &)> &onRequest = {})
{
    std::vector<Seen> seen(size_t(range.size()));
    quint64 missing = range.size();
    const auto deadline = Clock::now() + wait;
    while (missing > 0) {
        const std::optional<Seen> request = sniffer.next(deadline);
        if (!request)
            break;
        const qint64 index = range.indexOf(request->destination);
        if (index < 0 || !seen[size_t(index)].packet.empty())
            continue;
        seen[size_t(index)] = *request;
        --missing;
        if (onRequest)
            onRequest(quint64(index), seen[size_t(index)]);
    }
    return seen;
}

// Everything one sweep reported.
struct Record
{
    std::vector<SweepAnswer> answers;
    int batches = 0;
    bool batchesInOrder = true;
    std::vector<quint64> positions;
    std::optional<SweepSummary> summary;
    int afterFinished = 0; // signals after `finished`

    std::set<quint32> addresses() const
    {
        std::set<quint32> set;
        for (const SweepAnswer &a : answers)
            set.insert(a.address);
        return set;
    }
};

void Listen(SweepEngine &engine, QObject &context, Record &r)
{
    QObject::connect(&engine, &SweepEngine::found, &context, [&r](const std::vector<SweepAnswer> &batch) {
        r.afterFinished += r.summary ? 1 : 0;
        ++r.batches;
        r.batchesInOrder = r.batchesInOrder && std::is_sorted(batch.begin(), batch.end(),
                                                              [](auto &a, auto &b) { return a.address < b.address; });
        r.answers.insert(r.answers.end(), batch.begin(), batch.end());
    });
    QObject::connect(&engine, &SweepEngine::progress, &context, [&r](quint64 p) {
        r.afterFinished += r.summary ? 1 : 0;
        r.positions.push_back(p);
    });
    QObject::connect(&engine, &SweepEngine::finished, &context, [&r](const SweepSummary &summary) {
        r.afterFinished += r.summary ? 1 : 0;
        r.summary = summary;
    });
}

// Runs one sweep to its end (bounded by `limit`).
Record Sweep(const std::shared_ptr<SharedIcmpSocket> &socket, const AddressRange &range, const SweepOptions &options,
             std::chrono::milliseconds limit = 20s)
{
    EnsureQtApp();
    Record r;
    QObject context;
    SweepEngine engine(socket);
    Listen(engine, context, r);
    EXPECT_TRUE(engine.start(range, options));
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.summary.has_value(); }, int(limit.count())));
    return r;
}

std::shared_ptr<SharedIcmpSocket> Open(IcmpSocketKind kind)
{
    return SharedIcmpSocket::open(SystemInterfaces(), kind);
}

class SweepEngineKinds : public ::testing::TestWithParam<IcmpSocketKind>
{
protected:
    void SetUp() override
    {
        socket = Open(GetParam());
        ASSERT_TRUE(socket->permission().allowed) << socket->permission().message.toStdString();
        ASSERT_EQ(socket->permission().kind, GetParam());
    }
    bool raw() const { return GetParam() == IcmpSocketKind::Raw; }
    std::shared_ptr<SharedIcmpSocket> socket;
};

// A /22 of loopback answers entirely: every address once, in batches each in address order,
// progress up to the last, and the sweep ends when the last answer is in, not at the time-out.
TEST_P(SweepEngineKinds, EveryAnsweringAddressOnce)
{
    const AddressRange range = Range(raw() ? "127.20.0.0/22" : "127.24.0.0/22");
    SweepOptions options;
    options.timeoutMs = 30000;
    const Record r = Sweep(socket, range, options);
    ASSERT_TRUE(r.summary);
    EXPECT_FALSE(r.summary->stopped);
    EXPECT_EQ(r.summary->addresses, 1022u);
    EXPECT_EQ(r.summary->sent, 1022u);
    EXPECT_EQ(r.summary->answered, 1022u);
    EXPECT_EQ(r.summary->sendErrors, 0u);
    EXPECT_EQ(r.answers.size(), 1022u);
    EXPECT_EQ(r.addresses(), std::set<quint32>(range.begin(), range.end()));
    EXPECT_TRUE(r.batchesInOrder);
    for (const SweepAnswer &a : r.answers) {
        EXPECT_GE(a.timeMs, 0);
        EXPECT_EQ(a.ttl, 128);
    }
    ASSERT_FALSE(r.positions.empty());
    EXPECT_TRUE(std::is_sorted(r.positions.begin(), r.positions.end()));
    EXPECT_EQ(r.positions.back(), 1022u);
    EXPECT_LT(r.summary->elapsedMs, options.timeoutMs);
    EXPECT_EQ(r.afterFinished, 0);
}

// Addresses that never answer end at their own deadline: the sweep lasts the time-out, finds
// exactly the answering half, and its progress reaches the end.
TEST_P(SweepEngineKinds, SilentAddressesEndAtTheirDeadline)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "changes the firewall: only inside the loopback-only test namespace";
    const char *net = raw() ? "127.30.0.0/24" : "127.31.0.0/24";
    const DropEcho drop("input", raw() ? s("127.30.0.128/25") : s("127.31.0.128/25"));
    ASSERT_TRUE(drop.ok);
    const AddressRange range = Range(net);
    SweepOptions options;
    options.timeoutMs = 400;
    const Record r = Sweep(socket, range, options);
    ASSERT_TRUE(r.summary);
    EXPECT_EQ(r.summary->answered, 127u);
    std::set<quint32> lowerHalf;
    for (quint32 a = range.at(0); a < range.at(0) + 127; ++a)
        lowerHalf.insert(a);
    EXPECT_EQ(r.addresses(), lowerHalf);
    EXPECT_GE(r.summary->elapsedMs, 400);
    EXPECT_EQ(r.summary->waitMs, 400);
    EXPECT_EQ(r.positions.back(), 254u);
}

// Only the reply that carries the request's cookie and sequence (and identifier on a raw
// socket), from the probed address, answers it.
TEST_P(SweepEngineKinds, OnlyTheMatchingReplyCounts)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "changes the firewall: only inside the loopback-only test namespace";
    const char *target = raw() ? "127.40.0.5" : "127.41.0.5";
    const DropEcho drop("input", s(target));
    ASSERT_TRUE(drop.ok);
    EchoSniffer lo;
    ASSERT_TRUE(lo.ok);
    const AddressRange range = Range(raw() ? "127.40.0.5-5" : "127.41.0.5-5");
    std::atomic<bool> forged{false};
    std::thread answerer([&] {
        const auto seen = RequestsTo(lo, range, 3000ms);
        if (seen[0].packet.empty())
            return;
        const auto &request = seen[0].packet;
        bool all = SendForgedEchoReply(request, target, [](auto &icmp) { icmp[9] ^= 0xFF; });    // cookie
        all = all && SendForgedEchoReply(request, target, [](auto &icmp) { icmp[7] ^= 0x01; });  // sequence
        all = all && SendForgedEchoReply(request, target, [](auto &icmp) { icmp[13] ^= 0x01; }); // index
        all = all && SendForgedEchoReply(request, "127.42.0.9");                                 // sender
        // A ping socket's replies are delivered by identifier: a wrong one never reaches it.
        all = all && SendForgedEchoReply(request, target, [](auto &icmp) { icmp[4] ^= 0x01; });
        std::this_thread::sleep_for(300ms);
        forged = all && SendForgedEchoReply(request, target);
    });
    SweepOptions options;
    options.timeoutMs = 2000;
    const Record r = Sweep(socket, range, options);
    answerer.join();
    ASSERT_TRUE(forged);
    ASSERT_TRUE(r.summary);
    ASSERT_EQ(r.answers.size(), 1u);
    EXPECT_EQ(r.answers[0].address, A(target));
    EXPECT_GE(r.answers[0].timeMs, 300) << "an earlier, wrong reply was taken";
}

// Beside a sweep, an echo of its own on the same socket (gateway discovery's) gets its reply,
// and the sweep all of its own.
TEST_P(SweepEngineKinds, SharesTheSocketWithSingleEchoes)
{
    EnsureQtApp();
    const AddressRange range = Range(raw() ? "127.50.0.0/22" : "127.51.0.0/22");
    const char *alsoPinged = raw() ? "127.50.1.1" : "127.51.1.1";
    Record r;
    QObject context;
    SweepEngine engine(socket);
    Listen(engine, context, r);
    SweepOptions options;
    options.rate = 2000;
    options.timeoutMs = 30000;
    ASSERT_TRUE(engine.start(range, options));
    std::vector<EchoResult> echoes(20);
    std::thread pinger([&] {
        for (EchoResult &e : echoes)
            e = socket->ping(s(alsoPinged));
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return r.summary.has_value(); }, 20000));
    pinger.join();
    for (const EchoResult &e : echoes)
        EXPECT_TRUE(e.replied) << e.errorText.toStdString();
    ASSERT_TRUE(r.summary);
    EXPECT_EQ(r.summary->answered, 1022u);
    EXPECT_EQ(r.addresses().size(), 1022u);
}

INSTANTIATE_TEST_SUITE_P(SocketKinds, SweepEngineKinds,
                         ::testing::Values(IcmpSocketKind::Datagram, IcmpSocketKind::Raw), [](const auto &info) {
                             return std::string(info.param == IcmpSocketKind::Datagram ? "Datagram" : "Raw");
                         });

// The first `burst` requests leave at once, the rest at the rate and no faster.
TEST(SweepEngineTest, PacesRequestsAfterTheBurst)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "sniffs loopback: only inside the loopback-only test namespace";
    EchoSniffer lo;
    ASSERT_TRUE(lo.ok);
    const AddressRange range = Range("127.60.0.1-110");
    std::vector<Seen> seen;
    std::thread sniff([&] { seen = RequestsTo(lo, range, 5000ms); });
    std::this_thread::sleep_for(50ms);
    SweepOptions options;
    options.burst = 10;
    options.rate = 200; // the other 100 over half a second
    const Record r = Sweep(Open(IcmpSocketKind::Datagram), range, options);
    sniff.join();
    ASSERT_TRUE(r.summary);
    EXPECT_EQ(r.summary->answered, 110u);
    ASSERT_EQ(seen.size(), 110u);
    for (const Seen &one : seen)
        ASSERT_FALSE(one.packet.empty());
    const auto since = [&](size_t i) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(seen[i].at - seen[0].at).count();
    };
    EXPECT_LT(since(9), 100) << "the burst goes out at once";
    EXPECT_GE(since(59), 220) << "the 60th is due 250 ms after the start";
    EXPECT_GE(since(109), 470) << "the 110th is due 500 ms after the start";
    EXPECT_LT(since(109), 3000);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1].at, seen[i].at) << "requests go out in address order";
}

// Stop ends a sweep of a /16 at once, long before its last request is due, keeping every answer
// found so far; nothing is reported afterwards.
TEST(SweepEngineTest, StopKeepsWhatWasFound)
{
    EnsureQtApp();
    const auto socket = Open(IcmpSocketKind::Datagram);
    ASSERT_TRUE(socket->permission().allowed);
    Record r;
    QObject context;
    SweepEngine engine(socket);
    Listen(engine, context, r);
    SweepOptions options;
    options.rate = 5000; // 13 s for the whole /16
    ASSERT_TRUE(engine.start(Range("127.70.0.0/16"), options));
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.answers.size() >= 500; }, 10000));
    EXPECT_GE(r.batches, 1);
    const auto before = Clock::now();
    engine.stop();
    const auto took = Clock::now() - before;
    EXPECT_FALSE(engine.isRunning());
    ASSERT_TRUE(r.summary) << "finished is sent before stop() returns";
    EXPECT_TRUE(r.summary->stopped);
    EXPECT_LT(took, 1000ms) << "stop waited for the sweep";
    EXPECT_EQ(r.answers.size(), r.summary->answered);
    EXPECT_EQ(r.addresses().size(), r.answers.size());
    EXPECT_LT(r.summary->sent, 65534u);
    const size_t kept = r.answers.size();
    QTest::qWait(200);
    EXPECT_EQ(r.answers.size(), kept);
    EXPECT_EQ(r.afterFinished, 0);
    engine.stop(); // a second stop does nothing
    EXPECT_EQ(r.afterFinished, 0);
}

// With the adaptive wait, a sweep whose answers come in fast ends at the floor rather than at
// the time-out, and finds the same hosts.
TEST(SweepEngineTest, AdaptiveWaitEndsAtTheFloor)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "changes the firewall: only inside the loopback-only test namespace";
    const DropEcho drop("input", s("127.80.0.128/25"));
    ASSERT_TRUE(drop.ok);
    SweepOptions options;
    options.timeoutMs = 5000;
    options.adaptiveWait = true;
    options.adaptiveFloorMs = 100;
    const Record r = Sweep(Open(IcmpSocketKind::Datagram), Range("127.80.0.0/24"), options);
    ASSERT_TRUE(r.summary);
    EXPECT_EQ(r.summary->answered, 127u);
    EXPECT_EQ(r.summary->waitMs, 100);
    EXPECT_LT(r.summary->elapsedMs, 5000);
}

// A reply later than its address's wait does not count, but it teaches the wait: the
// addresses after it wait four times that round trip.
TEST(SweepEngineTest, LateReplyTeachesTheWaitButDoesNotCount)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "changes the firewall: only inside the loopback-only test namespace";
    const DropEcho drop("input", s("127.81.0.2-127.81.0.4"));
    ASSERT_TRUE(drop.ok);
    EchoSniffer lo;
    ASSERT_TRUE(lo.ok);
    const AddressRange range = Range("127.81.0.1-4");
    std::atomic<bool> forged{false};
    // .1 answers at once (the wait drops to the floor), .2 is answered 300 ms late, .3 and .4
    // keep the sweep running meanwhile; one request every 500 ms.
    std::thread answerer([&] {
        RequestsTo(lo, range, 3000ms, [&](quint64 index, const Seen &seen) {
            if (index != 1)
                return;
            std::this_thread::sleep_for(300ms);
            forged = SendForgedEchoReply(seen.packet, "127.81.0.2");
        });
    });
    SweepOptions options;
    options.timeoutMs = 3000;
    options.burst = 1;
    options.rate = 2;
    options.adaptiveWait = true;
    options.adaptiveFloorMs = 100;
    const Record r = Sweep(Open(IcmpSocketKind::Datagram), range, options);
    answerer.join();
    ASSERT_TRUE(forged);
    ASSERT_TRUE(r.summary);
    EXPECT_EQ(r.addresses(), std::set<quint32>{A("127.81.0.1")});
    EXPECT_GE(r.summary->waitMs, 1200);
    EXPECT_LE(r.summary->waitMs, 3000);
}

// A request that cannot be sent ends its address at once, with the reason; the others go on.
TEST(SweepEngineTest, SendFailuresAreCountedNotWaitedFor)
{
    if (!InLoopbackOnlyNamespace())
        GTEST_SKIP() << "changes the firewall: only inside the loopback-only test namespace";
    const DropEcho drop("output", s("127.90.0.8/29"));
    ASSERT_TRUE(drop.ok);
    SweepOptions options;
    options.timeoutMs = 30000;
    const Record r = Sweep(Open(IcmpSocketKind::Datagram), Range("127.90.0.1-20"), options, 10s);
    ASSERT_TRUE(r.summary);
    EXPECT_EQ(r.summary->sendErrors, 8u);
    EXPECT_EQ(r.summary->sent, 12u);
    EXPECT_EQ(r.summary->answered, 12u);
    EXPECT_TRUE(r.summary->firstSendError.startsWith(s("Cannot send to 127.90.0.8: ")))
        << r.summary->firstSendError.toStdString();
    EXPECT_EQ(r.positions.back(), 20u);
}

// Nothing starts for an empty range, nor while a sweep runs.
TEST(SweepEngineTest, RefusesWhatItCannotRun)
{
    EnsureQtApp();
    SweepEngine engine(Open(IcmpSocketKind::Datagram));
    EXPECT_FALSE(engine.start(AddressRange()));
    SweepOptions slow;
    slow.rate = 1;
    ASSERT_TRUE(engine.start(Range("127.95.0.1-5"), slow));
    EXPECT_FALSE(engine.start(Range("127.95.0.1-5"), slow));
    engine.stop();
    EXPECT_FALSE(engine.isRunning());
}

} // namespace
