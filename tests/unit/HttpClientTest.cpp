/*
 * Tests HttpClient, which runs one GET at a time through a transport function and reports a head,
 * data progress and one final result through Qt signals. Most tests use the curl transport against
 * a LoopbackHttpServer with routes scripted per test. Others pass lambdas as the transport to
 * force rare timings: a late abort, very many tiny chunks, or a thrown exception. A Recorder
 * attached before get() captures every signal in order, and the tests drive the Qt event loop
 * until the expected number of results has arrived.
 */
#include "common/HttpClient.h"

#include "common/CurlHttp.h"
#include "common/QrvnError.h"

#include "LoopbackHttpServer.h"
#include "QtTestApp.h"

#include <QSignalSpy>
#include <QStringList>
#include <QTest>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace common;

namespace {

// Runs at static initialisation, before any test; SetUp checks the stored outcome so a failed curl
// setup fails each test instead of crashing it.
const bool CurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

// Everything one client reports, in order.
struct Recorder
{
    QStringList order;
    QList<qint64> chunks, totals;
    QList<HttpResult> results;
    int heads = 0;
    int headStatus = 0;
    // Starts at -2, which differs from any body length a test expects, so a missing head fails the
    // length check.
    qint64 headLength = -2;

    explicit Recorder(HttpClient &client)
    {
        QObject::connect(&client, &HttpClient::headersReceived, &client,
                         [this](int status, const QString &, qint64 length) {
                             order << QStringLiteral("head");
                             ++heads;
                             headStatus = status;
                             headLength = length;
                         });
        QObject::connect(&client, &HttpClient::dataReceived, &client, [this](qint64 bytes, qint64 total) {
            // A run of data reports adds only one "data" entry, so order records the phases head,
            // data, finished rather than each chunk.
            if (order.isEmpty() || order.last() != QStringLiteral("data"))
                order << QStringLiteral("data");
            chunks << bytes;
            totals << total;
        });
        QObject::connect(&client, &HttpClient::finished, &client, [this](const HttpResult &r) {
            order << QStringLiteral("finished");
            results << r;
        });
    }
    bool waitFinished(int count = 1)
    {
        // qWaitFor keeps the event loop running so queued signals are delivered, and returns false
        // once 20 seconds pass without count results.
        return QTest::qWaitFor([&] { return results.size() >= count; }, 20000);
    }
};

HttpRequest RequestFor(const QString &url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

void RouteStall(LoopbackHttpServer &server)
{
    server.route("/stall", [](LoopbackHttpServer::Connection &c) {
        // The head promises 100 bytes but only 4 follow, and the pause holds the connection open,
        // so the transfer can only end early. The pause runs only if the send succeeded.
        if (c.send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nsome"))
            c.pause(60000);
    });
}

class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureQtApp();
        ASSERT_TRUE(CurlReady);
        ASSERT_TRUE(server.isListening());
    }
    LoopbackHttpServer server;
};

TEST_F(HttpClientTest, ReportsTheHeadThenTheDataThenOneResult)
{
    // 30000 repeats of a 10-byte line make 300000 bytes, sent as ten 30000-byte slices with 10 ms
    // between them, so several data reports arrive. The route stops early if a send or pause
    // fails.
    const QByteArray body = QByteArray("Quorvane\r\n").repeated(30000);
    server.route("/list", [body](LoopbackHttpServer::Connection &c) {
        c.send("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        for (qsizetype at = 0; at < body.size(); at += 30000)
            if (!c.send(body.mid(at, 30000)) || !c.pause(10))
                return;
    });
    HttpClient client(CurlHttpGet);
    Recorder rec(client);
    client.get(RequestFor(server.url(QStringLiteral("/list"))));
    // get() starts the transfer and marks the client busy before the event loop has run at all.
    EXPECT_TRUE(client.isBusy());
    ASSERT_TRUE(rec.waitFinished());

    EXPECT_FALSE(client.isBusy());
    EXPECT_EQ(rec.order, (QStringList{QStringLiteral("head"), QStringLiteral("data"), QStringLiteral("finished")}));
    EXPECT_EQ(rec.heads, 1);
    EXPECT_EQ(rec.headStatus, 200);
    EXPECT_EQ(rec.headLength, body.size());
    // Each report carries the bytes since the previous one and the running total.
    qint64 sum = 0;
    for (qsizetype i = 0; i < rec.chunks.size(); ++i) {
        EXPECT_GT(rec.chunks[i], 0);
        sum += rec.chunks[i];
        EXPECT_EQ(rec.totals[i], sum);
    }
    EXPECT_EQ(sum, body.size());
    ASSERT_EQ(rec.results.size(), 1);
    EXPECT_TRUE(rec.results[0].received());
    EXPECT_EQ(rec.results[0].body, body);
    // Nothing more arrives later.
    QTest::qWait(100);
    EXPECT_EQ(rec.results.size(), 1);
}

TEST_F(HttpClientTest, RefusesASecondRequestWhileBusyAndServesTheNextOneAfterwards)
{
    server.route("/slow", [](LoopbackHttpServer::Connection &c) {
        if (c.pause(300))
            c.send(LoopbackHttpServer::response("HTTP/1.0 200 OK", "first"));
    });
    server.route("/next", LoopbackHttpServer::response("HTTP/1.0 404 Not Found", "second"));
    HttpClient client(CurlHttpGet);
    Recorder rec(client);
    // The next request may start from the slot that receives the previous result.
    bool refusedWhileBusy = false;
    // This connection comes after the Recorder's, so its slot runs after the result is stored; a
    // size of 1 means the first result, and the second get() starts from inside the finished slot.
    QObject::connect(&client, &HttpClient::finished, &client, [&](const HttpResult &) {
        if (rec.results.size() == 1)
            client.get(RequestFor(server.url(QStringLiteral("/next"))));
    });
    client.get(RequestFor(server.url(QStringLiteral("/slow"))));
    // /slow is still pending, so this get() must throw a QrvnError whose message mentions "busy".
    try {
        client.get(RequestFor(server.url(QStringLiteral("/next"))));
    } catch (const QrvnError &e) {
        refusedWhileBusy = e.message().contains(QStringLiteral("busy"));
    }
    EXPECT_TRUE(refusedWhileBusy);
    ASSERT_TRUE(rec.waitFinished(2));

    EXPECT_EQ(rec.results[0].body, QByteArray("first"));
    EXPECT_EQ(rec.results[1].status, 404);
    EXPECT_EQ(rec.results[1].body, QByteArray("second"));
    // The refused request was never sent.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.requests()[1].startsWith("GET /next "));
}

TEST_F(HttpClientTest, AbortEndsTheTransferWithAnAbortedResult)
{
    RouteStall(server);
    HttpClient client(CurlHttpGet);
    Recorder rec(client);
    HttpRequest request = RequestFor(server.url(QStringLiteral("/stall")));
    // The stall limit matches the server's 60-second pause, so within the test's wait only abort()
    // can end the transfer.
    request.stallSeconds = 60;
    client.get(request);
    // Waiting for the first data report makes the abort land in the middle of a transfer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rec.totals.isEmpty(); }, 10000));
    const qsizetype reportsBefore = rec.chunks.size();
    client.abort();
    ASSERT_TRUE(rec.waitFinished());
    ASSERT_EQ(rec.results.size(), 1);
    EXPECT_EQ(rec.results[0].error, HttpError::Aborted);
    EXPECT_FALSE(rec.results[0].errorText.isEmpty());
    EXPECT_TRUE(rec.results[0].body.isEmpty());
    // No data reports may arrive after abort().
    EXPECT_EQ(rec.chunks.size(), reportsBefore);
    EXPECT_FALSE(client.isBusy());
}

TEST_F(HttpClientTest, DestroyingTheClientStopsItsTransferAndReportsNothing)
{
    RouteStall(server);
    auto client = std::make_unique<HttpClient>(CurlHttpGet);
    int finished = 0;
    bool data = false;
    QObject::connect(client.get(), &HttpClient::finished, client.get(), [&](const HttpResult &) { ++finished; });
    QObject::connect(client.get(), &HttpClient::dataReceived, client.get(), [&](qint64, qint64) { data = true; });
    HttpRequest request = RequestFor(server.url(QStringLiteral("/stall")));
    request.stallSeconds = 60;
    client->get(request);
    ASSERT_TRUE(QTest::qWaitFor([&] { return data; }, 10000));
    client.reset(); // joins the worker: returns only once the transfer has stopped
    QTest::qWait(100);
    EXPECT_EQ(finished, 0);
}

TEST_F(HttpClientTest, AnAbortThatComesTooLateStillNeverReportsSuccess)
{
    // A transport that finishes its work whatever happens, as a transfer completing at the
    // moment of the abort does.
    auto release = std::make_shared<std::atomic<bool>>(false);
    // This transport ignores the cancel flag and waits up to 10 s (1000 × 10 ms) for release, then
    // returns a 200 result with a body. The client must still report Aborted. release is shared so
    // the worker thread's copy stays valid.
    HttpClient client([release](const HttpRequest &, const HttpEvents &, HttpCancel &) {
        for (int i = 0; i < 1000 && !*release; ++i) // at most 10 s
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        HttpResult done;
        done.status = 200;
        done.body = "whole";
        return done;
    });
    Recorder rec(client);
    // The transport never opens the URL; it only has to parse as a request.
    client.get(RequestFor(QStringLiteral("http://127.0.0.1/")));
    client.abort();
    *release = true;
    ASSERT_TRUE(rec.waitFinished());
    EXPECT_EQ(rec.results[0].error, HttpError::Aborted);
    EXPECT_TRUE(rec.results[0].body.isEmpty());
}

TEST_F(HttpClientTest, ManySmallChunksAddUpInFewerReports)
{
    constexpr int chunks = 20000;
    // 20000 one-byte onData calls must be merged into fewer dataReceived reports, while the last
    // running total still equals 20000.
    HttpClient client([](const HttpRequest &, const HttpEvents &events, HttpCancel &) {
        events.onHead(200, QStringLiteral("OK"), chunks);
        for (int i = 0; i < chunks; ++i)
            events.onData(1);
        HttpResult done;
        done.status = 200;
        done.body = QByteArray(chunks, 'c');
        return done;
    });
    Recorder rec(client);
    client.get(RequestFor(QStringLiteral("http://127.0.0.1/")));
    ASSERT_TRUE(rec.waitFinished());
    ASSERT_FALSE(rec.totals.isEmpty());
    EXPECT_EQ(rec.totals.last(), chunks);
    EXPECT_LT(rec.chunks.size(), chunks);
    EXPECT_EQ(rec.order.last(), QStringLiteral("finished"));
}

TEST_F(HttpClientTest, ATransportThatThrowsEndsInAFailedResult)
{
    // The exception's what() text becomes errorText, and the client becomes idle again.
    HttpClient client([](const HttpRequest &, const HttpEvents &, HttpCancel &) -> HttpResult {
        throw std::runtime_error("resolver exploded");
    });
    Recorder rec(client);
    client.get(RequestFor(QStringLiteral("http://127.0.0.1/")));
    ASSERT_TRUE(rec.waitFinished());
    EXPECT_EQ(rec.results[0].error, HttpError::Failed);
    EXPECT_EQ(rec.results[0].errorText, QStringLiteral("resolver exploded"));
    EXPECT_FALSE(client.isBusy());

    // Braces avoid declaring a function named none. An empty HttpTransport makes get() throw, and
    // the client stays idle.
    HttpClient none{HttpTransport()};
    EXPECT_THROW(none.get(RequestFor(QStringLiteral("http://127.0.0.1/"))), QrvnError);
    EXPECT_FALSE(none.isBusy());
}

} // namespace
