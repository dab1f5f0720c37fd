// The program's one way of working off the user-interface thread, and the engines that use it.
#include "common/NamedWorker.h"

#include "common/HttpClient.h"
#include "history/HistoryDatabase.h"
#include "history/HistoryRecorder.h"
#include "mac/MacRetrieval.h"
#include "names/NameQuery.h"
#include "net/Interfaces.h"
#include "ports/PortScan.h"
#include "scan/GatewayDiscovery.h"
#include "scan/IcmpSocket.h"
#include "scan/SweepEngine.h"
#include "sharing/MXResolver.h"

#include "QtTestApp.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace common;
using namespace history;
using namespace names;
using namespace net;
using namespace ports;
using namespace scan;
using namespace sharing;

// Lets gtest print QString operands of failed expectations as quoted text.
static void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The name the kernel shows for the calling thread (`top -H`, a debugger).
QString ThreadName()
{
    // MaxNameLength plus one for the terminating zero. Zero-initialised so the text is always
    // terminated.
    char name[NamedWorker::MaxNameLength + 1] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return QString::fromLatin1(name);
}

// The names of this process's threads, as the kernel shows them.
QStringList ThreadNames()
{
    QStringList names;
    // Linux lists one directory per thread under /proc/self/task. Each holds a comm file with the
    // thread's name and a trailing newline, which trimmed() removes.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task) + QStringLiteral("/comm"));
        // A thread that ends between the listing and the open is simply skipped.
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromLatin1(comm.readAll().trimmed());
    }
    return names;
}

// Waits without an event loop, bounded.
bool WaitFor(const std::function<bool()> &done, int ms = 5000)
{
    // Polls once per millisecond against a steady clock. Unlike QTest::qWaitFor it processes no Qt
    // events, so reports queued to this thread stay queued until a later event-processing wait.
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
    // Guards both lists, because jobs append from worker threads while the test calls size() from
    // its own thread.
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
    // Each test here relies on a Qt application object for queued reports, signal spies and event
    // processing.
    void SetUp() override { EnsureQtApp(); }
};

TEST_F(NamedWorkerTest, JobsRunInOrderOnOneNamedThreadAndReportToTheOwnersThread)
{
    JobLog log;
    QObject owner;
    QList<QThread *> reportedOn;
    {
        // Scoped so the worker's destructor runs and ends its thread before the checks below.
        NamedWorker worker("qrvn-test");
        EXPECT_TRUE(worker.isIdle());
        for (int i = 1; i <= 3; ++i) {
            // post returns whether the job was accepted. i is captured by value so each job logs
            // its own number.
            ASSERT_TRUE(worker.post([&log, &owner, &reportedOn, i] {
                log.add(QString::number(i) + u' ' + ThreadName());
                // ReportTo delivers the lambda on owner's thread. WaitFor runs no events, so these
                // reports stay pending until the qWaitFor below.
                ReportTo(&owner, [&reportedOn] { reportedOn.append(QThread::currentThread()); });
            }));
        }
        // Also waits for isIdle, so the worker has left the last job before it is destroyed.
        ASSERT_TRUE(WaitFor([&] { return log.size() == 3 && worker.isIdle(); }));
    }
    EXPECT_EQ(log.entries, (QStringList{QStringLiteral("1 qrvn-test"), QStringLiteral("2 qrvn-test"),
                                        QStringLiteral("3 qrvn-test")}));
    // All three thread ids equal the first: one thread ran every job, and it was not the test's
    // thread.
    EXPECT_EQ(log.threads.count(log.threads.first()), 3);
    EXPECT_NE(log.threads.first(), std::this_thread::get_id());
    // qWaitFor spins the event loop, which is what delivers the three reports.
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
    // This job sleeps so that the second job is still waiting when stop() is called.
    worker.post([&] {
        started = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        log.add(QStringLiteral("running"));
    });
    worker.post([&] { log.add(QStringLiteral("waiting")); });
    // Waits until the first job has begun, so stop() finds it running rather than queued.
    ASSERT_TRUE(WaitFor([&] { return started.load(); }));
    worker.stop();
    // stop() returned only after the running job had logged, and the waiting job never ran.
    EXPECT_EQ(log.entries, QStringList{QStringLiteral("running")});
    EXPECT_TRUE(worker.isIdle());

    // A post after stop starts a fresh thread; its name shows the worker kept the name.
    worker.post([&] { log.add(ThreadName()); });
    ASSERT_TRUE(WaitFor([&] { return log.size() == 2; }));
    EXPECT_EQ(log.entries.last(), QStringLiteral("qrvn-test"));
}

// finish() is stop() for an owner that must not lose its queue: every job posted runs, then the
// last word on the worker's own thread, and only then the thread ends.
TEST_F(NamedWorkerTest, FinishRunsTheQueueThenTheLastJobOnTheWorker)
{
    JobLog log;
    NamedWorker worker("qrvn-test");
    // The sleep keeps the queue non-empty when finish is called, so finish has to wait for both
    // jobs.
    worker.post([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        log.add(QStringLiteral("first"));
    });
    worker.post([&] { log.add(QStringLiteral("second")); });
    worker.finish([&] { log.add(QStringLiteral("last ") + ThreadName()); });
    // No wait is needed: finish returns only after the last job, so the log is already complete
    // here.
    EXPECT_EQ(log.entries,
              (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("last qrvn-test")}));
    EXPECT_TRUE(worker.isIdle());
}

// The kernel keeps 15 characters of a name; the worker cuts a longer one there itself.
TEST_F(NamedWorkerTest, ANameLongerThanTheKernelKeepsIsCut)
{
    JobLog log;
    NamedWorker worker("qrvn-much-too-long-a-name");
    // The first 15 of the 25 characters given are kept.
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

    // The fake replaces the MAC lookup and returns one fixed answer for the first address. Only
    // the thread it runs on matters here.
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
    // Calls done at once with a fixed address. The other ops are fixed answers too, which leaves
    // echo as the only gateway step that logs.
    gatewayOps.lookupHost = [](const QString &, QObject *, const std::function<void(const QString &)> &done) {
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

    // The second function takes the place of the query and logs its thread; it returns an empty
    // reply.
    MxLookup mx(MxResolverConfig{[] { return QStringLiteral("127.0.0.1"); },
                                 [&](const QString &, const QByteArray &) {
                                     log.add(QStringLiteral("MX ") + ThreadName());
                                     return QByteArray();
                                 }});
    QObject::connect(&mx, &MxLookup::finished, &context, [&] { ++reports; });
    mx.start(MxRequest{QStringLiteral("example.test")});

    // Five engines give five finished signals; qWaitFor runs the events that deliver them to
    // context.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports == 5; }, 10000));
    // Sorted because the engines run at the same time and log in any order.
    QStringList seen = log.entries;
    seen.sort();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("HTTP qrvn-http"), QStringLiteral("MAC qrvn-mac"),
                                 QStringLiteral("MX qrvn-mx"), QStringLiteral("gateway qrvn-gateway"),
                                 QStringLiteral("ports qrvn-ports")}));
    // No entry came from the test's thread, so none of the blocking fakes ran on the caller.
    EXPECT_FALSE(log.threads.contains(std::this_thread::get_id()));
}

// Answers one SSDP search on loopback with a description on 127.0.0.1, from a thread of the
// test's own (at most 5 s).
class OneSsdpAnswer
{
public:
    OneSsdpAnswer()
    {
        // Binding port 0 on loopback lets the kernel pick a free port, which getsockname reads
        // back. On any failure port stays 0, and the test asserts on that.
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &length) != 0)
            return;
        port = ntohs(a.sin_port);
        // Serves exactly one datagram. It waits up to 5 s, then replies to the sender with a
        // root-device response whose LOCATION gives the description URL. That fetch goes to the
        // test's HTTP fake, which only logs it.
        m_thread = std::thread([this] {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) != 1)
                return;
            char buffer[2048];
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            if (::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLength) <= 0)
                return;
            const QByteArray answer = "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\n"
                                      "LOCATION: http://127.0.0.1:9/desc.xml\r\nST: upnp:rootdevice\r\n"
                                      "USN: uuid:1::upnp:rootdevice\r\n\r\n";
            ::sendto(m_fd, answer.constData(), size_t(answer.size()), 0, reinterpret_cast<sockaddr *>(&from),
                     fromLength);
        });
    }
    ~OneSsdpAnswer()
    {
        // Join before close so the thread never uses a closed descriptor; the join lasts at most
        // the 5 s poll.
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    quint16 port = 0;

private:
    int m_fd = -1;
    std::thread m_thread;
};

// The name exchange runs on its worker and each description fetch on one of its own.
TEST_F(NamedWorkerTest, NameQueryAndItsDescriptionFetchesWorkOnNamedThreads)
{
    JobLog log;
    OneSsdpAnswer ssdp;
    ASSERT_NE(ssdp.port, 0);
    NameQueryTargets targets;
    targets.ssdpAddress = QStringLiteral("127.0.0.1");
    targets.ssdpPort = ssdp.port;
    // The real UDP exchange, aimed at the local answerer, with a fake for the description
    // download. The NameQuery runner below wraps it only to log the thread it runs on.
    const NameQueryRunner exchange = UdpNameQueries(targets,
                                                    [&](const HttpRequest &, const HttpEvents &, HttpCancel &) {
                                                        log.add(QStringLiteral("description ") + ThreadName());
                                                        return HttpResult();
                                                    });
    NameQuery names([&](const NameQueryRequest &request, const std::atomic<bool> &stop) {
        log.add(QStringLiteral("exchange ") + ThreadName());
        return exchange(request, stop);
    });
    QSignalSpy finished(&names, &NameQuery::finished);
    NameQueryRequest request;
    request.addresses = {QStringLiteral("127.0.0.1")};
    // Only SSDP is asked, so the one answer leads to one description fetch and exactly two log
    // entries.
    request.askMdns = false;
    request.askNetbios = false;
    request.timeoutMs = 1000;
    ASSERT_TRUE(names.start(request));
    ASSERT_TRUE(finished.wait(10000));
    // The exchange logs before it calls the real exchange, and the description fetch follows from
    // that exchange's answer, which fixes this order.
    EXPECT_EQ(log.entries,
              (QStringList{QStringLiteral("exchange qrvn-names"), QStringLiteral("description qrvn-upnp")}));
    EXPECT_FALSE(log.threads.contains(std::this_thread::get_id()));
}

// The sweep's sender lives as long as its sweep.
TEST_F(NamedWorkerTest, SweepSendsFromItsNamedThreadWhichEndsWithTheSweep)
{
    const auto socket = SharedIcmpSocket::open(SystemInterfaces(), IcmpSocketKind::Datagram);
    // Needs permission for datagram ICMP sockets; when the system refuses, the assertion prints
    // the reason.
    ASSERT_TRUE(socket->permission().allowed) << socket->permission().message.toStdString();
    SweepEngine sweep(socket);
    QSignalSpy finished(&sweep, &SweepEngine::finished);
    const RangeCheck range = CheckScanText(QStringLiteral("127.0.0.1-3"));
    ASSERT_TRUE(range.ok);
    ASSERT_TRUE(sweep.start(range.range));
    // The sweep ends on this thread, which does not look at its events meanwhile.
    EXPECT_TRUE(WaitFor([] { return ThreadNames().contains(QStringLiteral("qrvn-sweep")); }));
    ASSERT_TRUE(finished.wait(10000));
    // Once finished has been delivered, the sender thread has already ended.
    EXPECT_FALSE(ThreadNames().contains(QStringLiteral("qrvn-sweep")));
}

// The recorder's connection lives on its named thread; what was handed in before the recorder
// goes is still recorded, and the thread goes with it.
TEST_F(NamedWorkerTest, HistoryRecordsOnItsNamedThreadAndFinishesWhatWasHandedIn)
{
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    DatabaseLocation location;
    location.path = directory.filePath(QStringLiteral("history.sqlite"));
    // Builds a scan of the same network with three hosts, one day later per call, so three records
    // give each host three scans.
    auto scan = [](int day) {
        ScanRecord record;
        record.network = QStringLiteral("192.0.2.0");
        record.time = QDateTime(QDate(2026, 1, 1 + day), QTime(12, 0), Qt::UTC);
        for (int i = 1; i <= 3; ++i)
            record.hosts.append(
                HostObservation{QStringLiteral("192.0.2.%1").arg(i), QStringLiteral("00-00-5E-00-53-0%1").arg(i)});
        return record;
    };
    {
        HistoryRecorder recorder(location);
        QSignalSpy recorded(&recorder, &HistoryRecorder::recorded);
        recorder.record(scan(0));
        // The first record is confirmed through the recorded signal; the wait also runs the events
        // that deliver it.
        ASSERT_TRUE(recorded.wait(20000));
        EXPECT_TRUE(recorded.at(0).at(0).value<RecordResult>().ok);
        EXPECT_TRUE(ThreadNames().contains(QStringLiteral("qrvn-history")));
        // Two more records are handed in, and the recorder is destroyed without waiting; its
        // destruction must still get them written.
        recorder.record(scan(1));
        recorder.record(scan(2));
    }
    // The thread is gone right after destruction, so destruction waited for it.
    EXPECT_FALSE(ThreadNames().contains(QStringLiteral("qrvn-history")));
    HistoryDatabase db(location);
    // Reads back through a separate connection. Three hosts, each in all three scans, show that no
    // record was lost.
    const InventoryResult inventory = db.inventory({QStringLiteral("192.0.2.0"), {}, {}, 0, {}});
    ASSERT_EQ(inventory.devices.size(), 3);
    for (const DeviceSummary &device : inventory.devices)
        EXPECT_EQ(device.scanCount, 3) << device.address.toStdString();
}

} // namespace
