// The program's one way of working off the user-interface thread, and the engines that use it.
#include "common/NamedWorker.h"

#include "common/HttpClient.h"
#include "mac/MacRetrieval.h"
#include "ports/PortScan.h"
#include "scan/GatewayDiscovery.h"
#include "sharing/MXResolver.h"

#include "QtTestApp.h"

#include <QTest>

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The name the kernel shows for the calling thread (`top -H`, a debugger).
QString ThreadName()
{
    char name[NamedWorker::MaxNameLength + 1] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return QString::fromLatin1(name);
}

// Waits without an event loop, bounded.
bool WaitFor(const std::function<bool()> &done, int ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// What the jobs of a test saw, from whichever thread they ran on.
struct JobLog
{
    std::mutex mutex;
    QStringList entries;
    QList<std::thread::id> threads;
    void add(const QString &entry)
    {
        const std::lock_guard lock(mutex);
        entries.append(entry);
        threads.append(std::this_thread::get_id());
    }
    int size()
    {
        const std::lock_guard lock(mutex);
        return int(entries.size());
    }
};

class NamedWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureQtApp(); }
};

TEST_F(NamedWorkerTest, JobsRunInOrderOnOneNamedThreadAndReportToTheOwnersThread)
{
    JobLog log;
    QObject owner;
    QList<QThread *> reportedOn;
    {
        NamedWorker worker("qrvn-test");
        EXPECT_TRUE(worker.isIdle());
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(worker.post([&log, &owner, &reportedOn, i] {
                log.add(QString::number(i) + u' ' + ThreadName());
                ReportTo(&owner, [&reportedOn] { reportedOn.append(QThread::currentThread()); });
            }));
        }
        ASSERT_TRUE(WaitFor([&] { return log.size() == 3 && worker.isIdle(); }));
    }
    EXPECT_EQ(log.entries, (QStringList{QStringLiteral("1 qrvn-test"), QStringLiteral("2 qrvn-test"),
                                        QStringLiteral("3 qrvn-test")}));
    EXPECT_EQ(log.threads.count(log.threads.first()), 3);
    EXPECT_NE(log.threads.first(), std::this_thread::get_id());
    ASSERT_TRUE(QTest::qWaitFor([&] { return reportedOn.size() == 3; }, 5000));
    EXPECT_EQ(reportedOn.count(owner.thread()), 3);
}

// stop() (and the destructor) lets the running job end, drops the waiting ones and joins; the
// next post starts a thread again, under the same name.
TEST_F(NamedWorkerTest, StopWaitsForTheRunningJobAndDropsTheWaitingOnes)
{
    JobLog log;
    std::atomic<bool> started{false};
    NamedWorker worker("qrvn-test");
    worker.post([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log.add(QStringLiteral("running"));
    });
    worker.post([&] { log.add(QStringLiteral("waiting")); });
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    worker.stop();
    EXPECT_EQ(log.entries, QStringList{QStringLiteral("running")});
    EXPECT_TRUE(worker.isIdle());

    worker.post([&] { log.add(ThreadName()); });
    ASSERT_TRUE(WaitFor([&] { return log.size() == 2; }));
    EXPECT_EQ(log.entries.last(), QStringLiteral("qrvn-test"));
}

// The kernel keeps 15 characters of a name; the worker cuts a longer one there itself.
TEST_F(NamedWorkerTest, ANameLongerThanTheKernelKeepsIsCut)
{
    JobLog log;
    NamedWorker worker("qrvn-much-too-long-a-name");
    EXPECT_EQ(worker.name(), QByteArray("qrvn-much-too-l"));
    worker.post([&] { log.add(ThreadName()); });
    ASSERT_TRUE(WaitFor([&] { return log.size() == 1; }));
    EXPECT_EQ(log.entries, QStringList{QStringLiteral("qrvn-much-too-l")});
}

// Each engine's blocking work runs on its own named thread, never on the caller's.
TEST_F(NamedWorkerTest, EveryEngineWorksOnItsNamedThread)
{
    JobLog log;
    std::atomic<int> reports{0};
    QObject context;

    MacRetrieval mac([&](const QStringList &addresses) {
        log.add(QStringLiteral("MAC ") + ThreadName());
        return QHash<QString, QString>{{addresses.value(0), QStringLiteral("00-00-5E-00-53-01")}};
    });
    QObject::connect(&mac, &MacRetrieval::finished, &context, [&] { ++reports; });
    ASSERT_TRUE(mac.start({{QStringLiteral("192.0.2.1")}, {}}));

    PortScan ports([&](ConnectSchedule &, const ConnectLimits &, const std::atomic<bool> &) {
        log.add(QStringLiteral("ports ") + ThreadName());
    });
    QObject::connect(&ports, &PortScan::finished, &context, [&] { ++reports; });
    PortScanRequest request;
    request.addresses = {QStringLiteral("192.0.2.1")};
    request.ports = {ProbePort{QStringLiteral("22"), 22}};
    ASSERT_TRUE(ports.start(request));

    HttpClient http([&](const HttpRequest &, const HttpEvents &, HttpCancel &) {
        log.add(QStringLiteral("HTTP ") + ThreadName());
        return HttpResult();
    });
    QObject::connect(&http, &HttpClient::finished, &context, [&] { ++reports; });
    http.get(HttpRequest{QStringLiteral("http://127.0.0.1:9/")});

    GatewayDiscoveryOps gatewayOps;
    gatewayOps.lookupHost = [](const QString &, QObject *, std::function<void(const QString &)> done) {
        done(QStringLiteral("192.0.2.99"));
        return -1;
    };
    gatewayOps.echo = [&](const QString &) {
        log.add(QStringLiteral("gateway ") + ThreadName());
        return EchoResult();
    };
    gatewayOps.defaultGateway = [] { return QStringLiteral("192.0.2.1"); };
    gatewayOps.resolveMac = [](const QString &) { return QStringLiteral("00-00-5E-00-53-01"); };
    GatewayDiscovery gateway(gatewayOps);
    QObject::connect(&gateway, &GatewayDiscovery::finished, &context, [&] { ++reports; });
    gateway.start();

    MxLookup mx(MxResolverConfig{[] { return QStringLiteral("127.0.0.1"); },
                                 [&](const QString &, const QByteArray &) {
                                     log.add(QStringLiteral("MX ") + ThreadName());
                                     return QByteArray();
                                 }});
    QObject::connect(&mx, &MxLookup::finished, &context, [&] { ++reports; });
    mx.start(MxRequest{QStringLiteral("example.test")});

    ASSERT_TRUE(QTest::qWaitFor([&] { return reports == 5; }, 10000));
    QStringList seen = log.entries;
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("HTTP qrvn-http"), QStringLiteral("MAC qrvn-mac"),
                                 QStringLiteral("MX qrvn-mx"), QStringLiteral("gateway qrvn-gateway"),
                                 QStringLiteral("ports qrvn-ports")}));
    EXPECT_FALSE(log.threads.contains(std::this_thread::get_id()));
}

} // namespace
