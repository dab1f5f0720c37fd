#include "scan/PingThread.h"

#include <QThread>

#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

using namespace scan;

namespace {

bool WaitDone(const TPingThread &worker, int ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!worker.isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return worker.isDone();
}

TEST(PingThreadTest, StartsAtOnceAndPublishesTheProbeResult)
{
    struct Case
    {
        const char *name;
        EchoProbe probe;
        bool replied;
        int time;
        int ttl;
    };
    const Case cases[] = {
        // The TTL is the one the request went out with, as the probe reports it.
        {"answer",
         [](const QString &) {
             EchoResult r;
             r.replied = true;
             r.timeMs = 7;
             r.ttl = 64;
             return r;
         },
         true, 7, 64},
        {"no answer", [](const QString &) { return EchoResult(); }, false, -1, 128},
        // A result that claims a time without an answer still reads as "no answer".
        {"time without answer",
         [](const QString &) {
             EchoResult r;
             r.timeMs = 3;
             return r;
         },
         false, -1, 128},
        {"probe throws", [](const QString &) -> EchoResult { throw std::runtime_error("boom"); }, false, -1, 128},
    };
    for (const Case &c : cases) {
        QString probedAddress;
        Qt::HANDLE probeThread = nullptr;
        TPingThread worker(TPingResult{QStringLiteral("127.0.0.9"), true}, [&](const QString &address) {
            probedAddress = address;
            probeThread = QThread::currentThreadId();
            return c.probe(address);
        });
        ASSERT_TRUE(WaitDone(worker)) << c.name;
        EXPECT_EQ(worker.address, QStringLiteral("127.0.0.9"));
        EXPECT_EQ(probedAddress, QStringLiteral("127.0.0.9")) << c.name;
        EXPECT_NE(probeThread, QThread::currentThreadId()) << c.name;
        EXPECT_EQ(worker.replied, c.replied) << c.name;
        EXPECT_EQ(worker.time, c.time) << c.name;
        EXPECT_EQ(worker.TTL, c.ttl) << c.name;
    }
}

// The real ICMP client as the probe: loopback answers with TTL 128.
TEST(PingThreadTest, IcmpProbeEchoesLoopback)
{
    ASSERT_TRUE(CheckIcmpPermission().allowed) << CheckIcmpPermission().message.toStdString();
    TPingThread worker(TPingResult{QStringLiteral("127.0.0.1"), false}, IcmpEchoProbe());
    ASSERT_TRUE(WaitDone(worker, 5000));
    EXPECT_TRUE(worker.replied);
    EXPECT_GE(worker.time, 0);
    EXPECT_EQ(worker.TTL, 128);
}

// A worker handed no probe sends nothing and counts as not answering.
TEST(PingThreadTest, NoProbeIsNoAnswer)
{
    TPingThread worker(TPingResult{QStringLiteral("127.0.0.1"), true}, EchoProbe());
    ASSERT_TRUE(WaitDone(worker, 5000));
    EXPECT_FALSE(worker.replied);
    EXPECT_EQ(worker.time, -1);
}

} // namespace
