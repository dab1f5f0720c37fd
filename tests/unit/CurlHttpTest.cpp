#include "common/CurlHttp.h"

#include "LoopbackHttpServer.h"

#include <QElapsedTimer>
#include <QList>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <thread>

using namespace common;

namespace {

// As main() does in the program: libcurl's global state before any thread exists.
const bool CurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

// The arguments of one onHead call; contentLength is -1 when the head declares none, as the
// interim-answer and parser tests show.
struct Head
{
    int status;
    QString reason;
    qint64 contentLength;
};

// Runs one GET and records every event it reports.
struct Get
{
    // Assigned when CurlHttpGet returns, after all the events below have been recorded.
    HttpResult result;
    QList<Head> heads;
    qint64 dataBytes = 0;
    int dataEvents = 0;
    // Set if any onData call came while no head had yet been reported; once true it stays true.
    bool dataBeforeHead = false;

    // Everything happens inside the constructor, so the tests read the members only afterwards and
    // a const Get is enough.
    explicit Get(const HttpRequest &request, HttpCancel *cancel = nullptr)
    {
        HttpEvents events;
        events.onHead = [this](int status, const QString &reason, qint64 length) {
            heads.append({status, reason, length});
        };
        events.onData = [this](qint64 bytes) {
            dataBeforeHead = dataBeforeHead || heads.isEmpty();
            dataBytes += bytes;
            ++dataEvents;
        };
        // A local HttpCancel that nothing triggers, used when the caller gave none.
        HttpCancel own;
        result = CurlHttpGet(request, events, cancel ? *cancel : own);
    }
};

// Sets only the URL; every other field keeps HttpRequest's defaults, which single tests override
// one at a time (maxBodyBytes, stallSeconds, timeLimitMs).
HttpRequest RequestFor(const QString &url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

class CurlHttpTest : public ::testing::Test
{
protected:
    // An ASSERT in SetUp stops the test before its body when libcurl failed to initialise or the
    // server could not listen.
    void SetUp() override
    {
        ASSERT_TRUE(CurlReady);
        ASSERT_TRUE(server.isListening());
    }
    // A fresh server for each test, so routes and the request log start empty every time.
    LoopbackHttpServer server;
};

TEST_F(CurlHttpTest, SendsAnHttp10GetWithTheFixedHeadersAndNoProxy)
{
    server.route("/UpdateManager/Version/qrvn.rev", LoopbackHttpServer::response("HTTP/1.0 200 OK", "x"));
    // A proxy named by the environment would swallow the request: it must be ignored.
    const QByteArray dead = "http://127.0.0.1:1";
    // The variables are set only around the call and unset right after it, so later tests run
    // without them; port 1 on loopback makes any use of the proxy fail.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qputenv(name, dead);
    const Get get(RequestFor(server.url(QStringLiteral("/UpdateManager/Version/qrvn.rev"))));
    for (const char *name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"})
        qunsetenv(name);

    EXPECT_TRUE(get.result.received()) << get.result.errorText.toStdString();
    ASSERT_EQ(server.requests().size(), 1);
    // The request must be exactly these bytes: HTTP/1.0, a Host with the port, the fixed
    // User-Agent and Accept, and nothing else.
    const QByteArray expected = "GET /UpdateManager/Version/qrvn.rev HTTP/1.0\r\n"
                                "Host: 127.0.0.1:" +
                                QByteArray::number(server.port()) +
                                "\r\n"
                                "User-Agent: Mozilla/4.0 (compatible; ICS)\r\n"
                                "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
                                "\r\n";
    EXPECT_EQ(server.requests().at(0), expected);
}

TEST_F(CurlHttpTest, DeliversTheBodyByteForByteWithOneHeadBeforeTheData)
{
    // NUL bytes, bare LF and CR, 8-bit bytes and more than one read's worth: nothing converted.
    static constexpr char bytes[] = "line1\nline2\rline3\r\n\0after-nul\xff\xfe";
    QByteArray body(bytes, sizeof bytes - 1); // all but the literal's own final NUL
    body += QByteArray(200000, 'z');
    // With 200031 bytes the handler sends five pieces, the last of 31 bytes, pausing 20 ms after
    // each; a failed send or pause stops it.
    server.route("/list", [body](LoopbackHttpServer::Connection &c) {
        c.send("HTTP/1.0 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n");
        // In pieces with pauses, so that the body arrives in several reads.
        for (qsizetype at = 0; at < body.size(); at += 50000)
            if (!c.send(body.mid(at, 50000)) || !c.pause(20))
                return;
    });
    const Get get(RequestFor(server.url(QStringLiteral("/list"))));

    ASSERT_TRUE(get.result.received()) << get.result.errorText.toStdString();
    EXPECT_EQ(get.result.body, body);
    EXPECT_EQ(get.result.status, 200);
    EXPECT_EQ(get.result.reason, QStringLiteral("OK"));
    EXPECT_EQ(get.result.contentLength, body.size());
    // A received answer carries an empty errorText.
    EXPECT_TRUE(get.result.errorText.isEmpty());
    ASSERT_EQ(get.heads.size(), 1);
    EXPECT_EQ(get.heads[0].status, 200);
    EXPECT_EQ(get.heads[0].contentLength, body.size());
    // onHead must fire before the first onData.
    EXPECT_FALSE(get.dataBeforeHead);
    EXPECT_EQ(get.dataBytes, body.size());
    // More than one onData call shows the data is reported per read, not once at the end.
    EXPECT_GT(get.dataEvents, 1);
}

TEST_F(CurlHttpTest, EveryStatusIsAnAnswerWithItsReasonPhrase)
{
    const struct
    {
        QByteArray statusLine;
        int status;
        const char *reason;
        QByteArray body;
    } cases[] = {
        {"HTTP/1.0 404 Not Found", 404, "Not Found", "404 page"},
        {"HTTP/1.1 500 Internal Server Error", 500, "Internal Server Error", "oops"},
        {"HTTP/1.0 401 Unauthorized", 401, "Unauthorized", "Quorvane\r\n1.0.0.0\r\n"},
        {"HTTP/1.0 407 Proxy Authentication Required", 407, "Proxy Authentication Required", "p"},
        {"HTTP/1.0 418 I'm a teapot", 418, "I'm a teapot", ""},
        {"HTTP/1.0 200", 200, "", "no reason phrase"},
        {"HTTP/1.0 503 Service  Unavailable  ", 503, "Service  Unavailable", "spaces inside stay"},
        {"HTTP/1.0 200 Gr\xc3\xbc\xc3\x9f"
         "e",
         200, "Gr\u00fc\u00dfe", "8-bit"},
    };
    // The same path is rerouted each round; the reason phrase loses trailing blanks but keeps
    // inner ones, may be empty, and its 8-bit bytes are taken as UTF-8.
    for (const auto &c : cases) {
        server.route("/s", LoopbackHttpServer::response(c.statusLine, c.body));
        const Get get(RequestFor(server.url(QStringLiteral("/s"))));
        SCOPED_TRACE(c.statusLine.toStdString());
        // A status of 400 or more is still a whole answer: what it means is the caller's matter.
        ASSERT_TRUE(get.result.received()) << get.result.errorText.toStdString();
        EXPECT_EQ(get.result.status, c.status);
        EXPECT_EQ(get.result.reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(get.result.body, c.body);
        ASSERT_EQ(get.heads.size(), 1);
        EXPECT_EQ(get.heads[0].status, c.status);
        EXPECT_EQ(get.heads[0].reason, QString::fromUtf8(c.reason));
        // response() declares the body's length, so the head's contentLength matches it, including
        // 0 for the empty body.
        EXPECT_EQ(get.heads[0].contentLength, c.body.size());
    }
}

// /r/N redirects to /r/N-1 ... /r/1 to /final; every redirect carries a body and a length of
// its own, which must not show through.
void RouteRedirects(LoopbackHttpServer &server, int count, const QByteArray &finalBody)
{
    for (int n = 1; n <= count; ++n) {
        // Route n points to n-1 and route 1 to /final, so /r/3 takes three hops to reach /final.
        const QByteArray target = n == 1 ? QByteArray("/final") : "/r/" + QByteArray::number(n - 1);
        server.route("/r/" + QByteArray::number(n),
                     LoopbackHttpServer::response("HTTP/1.0 302 Found",
                                                  "moved, and this body is longer than the final one",
                                                  "Location: " + target + "\r\n"));
    }
    server.route("/final", LoopbackHttpServer::response("HTTP/1.0 200 Fine", finalBody));
}

TEST_F(CurlHttpTest, FollowsUpToFiveRedirectionsAndReportsOnlyTheFinalHead)
{
    // Six routes are made so that /r/6 exists for the over-limit case below.
    RouteRedirects(server, 6, "final");
    for (int count = 1; count <= 5; ++count) {
        SCOPED_TRACE(count);
        const Get get(RequestFor(server.url(QStringLiteral("/r/%1").arg(count))));
        ASSERT_TRUE(get.result.received()) << get.result.errorText.toStdString();
        EXPECT_EQ(get.result.body, QByteArray("final"));
        EXPECT_EQ(get.result.status, 200);
        EXPECT_EQ(get.result.reason, QStringLiteral("Fine"));
        EXPECT_EQ(get.result.contentLength, 5);
        // redirects counts the hops taken, which equals the starting N.
        EXPECT_EQ(get.result.redirects, count);
        EXPECT_EQ(get.result.finalUrl, server.url(QStringLiteral("/final")));
        ASSERT_EQ(get.heads.size(), 1);
        EXPECT_EQ(get.heads[0].status, 200);
        EXPECT_EQ(get.heads[0].reason, QStringLiteral("Fine"));
        EXPECT_EQ(get.heads[0].contentLength, 5);
        EXPECT_EQ(get.dataBytes, 5);
    }

    const qsizetype before = server.requests().size();
    // /r/6 needs six hops, one more than are followed.
    const Get tooMany(RequestFor(server.url(QStringLiteral("/r/6"))));
    // Reaching the redirect limit gives Failed, not a 302 answer, and no head or data from the
    // redirects is reported.
    EXPECT_EQ(tooMany.result.error, HttpError::Failed);
    EXPECT_TRUE(tooMany.result.errorText.contains(QStringLiteral("redirects")))
        << tooMany.result.errorText.toStdString();
    EXPECT_TRUE(tooMany.result.body.isEmpty());
    EXPECT_TRUE(tooMany.heads.isEmpty());
    EXPECT_EQ(tooMany.dataBytes, 0);
    // The sixth redirection is not followed: /final is never asked for.
    EXPECT_EQ(server.requests().size() - before, 6);
}

TEST_F(CurlHttpTest, ARedirectionThatIsNotFollowedIsTheAnswer)
{
    const struct
    {
        QByteArray response;
        int status;
        QByteArray body;
    } cases[] = {
        // No Location: nothing to follow.
        {LoopbackHttpServer::response("HTTP/1.0 302 Found", "no location"), 302, "no location"},
        {LoopbackHttpServer::response("HTTP/1.0 304 Not Modified", ""), 304, ""},
    };
    // A 3xx without a Location, and a 304, is returned as a received answer with its own body and
    // a single head.
    for (const auto &c : cases) {
        server.route("/n", c.response);
        const Get get(RequestFor(server.url(QStringLiteral("/n"))));
        SCOPED_TRACE(c.status);
        ASSERT_TRUE(get.result.received()) << get.result.errorText.toStdString();
        EXPECT_EQ(get.result.status, c.status);
        EXPECT_EQ(get.result.body, c.body);
        ASSERT_EQ(get.heads.size(), 1);
        EXPECT_EQ(get.heads[0].status, c.status);
    }
}

TEST_F(CurlHttpTest, AnInterimAnswerIsNotTheHead)
{
    // A 100 response followed in the same stream by the real 200, which has no Content-Length and
    // ends its body by closing the connection.
    server.route("/i", "HTTP/1.1 100 Continue\r\nContent-Length: 77\r\n\r\n"
                       "HTTP/1.0 200 OK\r\n\r\nbody to the close");
    const Get get(RequestFor(server.url(QStringLiteral("/i"))));
    ASSERT_TRUE(get.result.received()) << get.result.errorText.toStdString();
    EXPECT_EQ(get.result.body, QByteArray("body to the close"));
    ASSERT_EQ(get.heads.size(), 1);
    EXPECT_EQ(get.heads[0].status, 200);
    // The interim answer's length belongs to it alone.
    EXPECT_EQ(get.heads[0].contentLength, -1);
    EXPECT_EQ(get.result.contentLength, -1);
}

TEST_F(CurlHttpTest, OnlyHttpUrlsAreFetchedAndOnlyHttpRedirectionsFollowed)
{
    server.route("/to-file",
                 LoopbackHttpServer::response("HTTP/1.0 302 Found", "", "Location: file:///etc/passwd\r\n"));
    server.route("/to-ftp", LoopbackHttpServer::response(
                                "HTTP/1.0 301 Moved Permanently", "",
                                "Location: ftp://127.0.0.1:" + QByteArray::number(server.port()) + "/x\r\n"));
    // The list mixes non-HTTP schemes, redirections to file and ftp, an empty URL and a port above
    // 65535; each must fail with a reason and no body.
    const QString urls[] = {
        QStringLiteral("file:///etc/passwd"),
        QStringLiteral("ftp://127.0.0.1:%1/x").arg(server.port()),
        server.url(QStringLiteral("/to-file")),
        server.url(QStringLiteral("/to-ftp")),
        QString(),
        QStringLiteral("http://127.0.0.1:99999/"),
    };
    for (const QString &url : urls) {
        SCOPED_TRACE(url.toStdString());
        const Get get(RequestFor(url));
        EXPECT_EQ(get.result.error, HttpError::Failed);
        EXPECT_FALSE(get.result.errorText.isEmpty());
        EXPECT_TRUE(get.result.body.isEmpty());
        EXPECT_EQ(get.dataBytes, 0);
    }
    // The two redirections were asked for, their targets never.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(CurlHttpTest, ABodyBeyondTheCapFailsWhetherDeclaredOrNot)
{
    // The cases sit one below, at and one above the cap, and far above it, each with and without
    // Content-Length; a body exactly at the cap still fits.
    constexpr qint64 cap = 100000;
    const struct
    {
        qint64 size;
        bool declared;
        bool fits;
    } cases[] = {
        {cap - 1, true, true},  {cap, true, true},  {cap + 1, true, false},  {50 * cap, true, false},
        {cap - 1, false, true}, {cap, false, true}, {cap + 1, false, false}, {50 * cap, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << (c.declared ? " declared" : " undeclared"));
        const QByteArray body(c.size, 'b');
        // The server thread may still be writing when this iteration ends: copies only.
        server.route("/big", [body, declared = c.declared](LoopbackHttpServer::Connection &conn) {
            QByteArray head = "HTTP/1.0 200 OK\r\n";
            if (declared)
                head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            if (conn.send(head + "\r\n"))
                conn.send(body);
        });
        HttpRequest request = RequestFor(server.url(QStringLiteral("/big")));
        // maxBodyBytes bounds the body that is accepted; the error text must name this 100000.
        request.maxBodyBytes = cap;
        const Get get(request);
        if (c.fits) {
            ASSERT_TRUE(get.result.received()) << get.result.errorText.toStdString();
            EXPECT_EQ(get.result.body.size(), c.size);
        } else {
            // Without a declared length the excess can only be seen while reading, so some data
            // may have been reported, but never more than the cap.
            EXPECT_EQ(get.result.error, HttpError::TooLarge);
            EXPECT_TRUE(get.result.errorText.contains(QStringLiteral("100000"))) << get.result.errorText.toStdString();
            EXPECT_TRUE(get.result.body.isEmpty());
            EXPECT_LE(get.dataBytes, cap);
            // A declared size is refused before any of the body is read or reported.
            if (c.declared) {
                EXPECT_TRUE(get.heads.isEmpty());
                EXPECT_EQ(get.dataBytes, 0);
            }
        }
    }
}

TEST_F(CurlHttpTest, FailuresBelowHttpAreFailuresWithTheirCause)
{
    // A port nobody listens on.
    quint16 closedPort = 0;
    {
        // The port is read before this server is destroyed at the block's end.
        const LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    // Declares 1000 bytes but sends 14 and closes, so the transfer ends short.
    server.route("/cut", "HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\nonly this much");
    // No status line at all, so no valid HTTP answer arrives.
    server.route("/garbage", "this is not HTTP at all\r\n\r\n");
    // The handler sends nothing, so the connection ends without a reply.
    server.route("/silent", [](LoopbackHttpServer::Connection &) {});

    const struct
    {
        QString url;
        int status; // of the last head that arrived
        // A piece of the error text, matched with contains rather than compared whole.
        const char *cause;
    } cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort), 0, "127.0.0.1"},
        {server.url(QStringLiteral("/cut")), 200, "transfer closed"},
        {server.url(QStringLiteral("/garbage")), 0, "HTTP/0.9"},
        {server.url(QStringLiteral("/silent")), 0, "Empty reply"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const Get get(RequestFor(c.url));
        EXPECT_EQ(get.result.error, HttpError::Failed);
        // status keeps the last head that arrived even on failure: 200 for the cut body, 0 where
        // no head came.
        EXPECT_EQ(get.result.status, c.status);
        EXPECT_TRUE(get.result.errorText.contains(QString::fromLatin1(c.cause))) << get.result.errorText.toStdString();
        // Half a body is never handed over as if it were the whole.
        EXPECT_TRUE(get.result.body.isEmpty());
    }
}

TEST_F(CurlHttpTest, AServerThatStopsSendingIsGivenUp)
{
    // Sends 4 of the 100 declared bytes, then holds the connection open for 60 s without sending
    // more.
    server.route("/stall", [](LoopbackHttpServer::Connection &c) {
        if (c.send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nsome"))
            c.pause(60000);
    });
    HttpRequest request = RequestFor(server.url(QStringLiteral("/stall")));
    // With stallSeconds at 1 the client ends the silent transfer after about a second, and the
    // error calls it too slow.
    request.stallSeconds = 1;
    const Get get(request);
    EXPECT_EQ(get.result.error, HttpError::Failed);
    EXPECT_TRUE(get.result.errorText.contains(QStringLiteral("too slow"))) << get.result.errorText.toStdString();
    EXPECT_TRUE(get.result.body.isEmpty());
}

TEST_F(CurlHttpTest, AServerThatDripsIsStoppedAtTheRequestsTimeLimit)
{
    // A byte every 100 ms: far below the low-speed limit, yet never stalled as long as that
    // check's 30 s; the request's own limit ends it.
    server.route("/drip", [](LoopbackHttpServer::Connection &c) {
        if (!c.send("HTTP/1.0 200 OK\r\nContent-Length: 100000\r\n\r\n"))
            return;
        // Up to 600 one-byte sends 100 ms apart, about 60 s, stopping once a send or pause fails;
        // all the work is in the condition.
        for (int i = 0; i < 600 && c.send("x") && c.pause(100); ++i) {
        }
    });
    HttpRequest request = RequestFor(server.url(QStringLiteral("/drip")));
    // timeLimitMs bounds the whole transfer; 1500 must appear as 1.5 seconds in the message.
    request.timeLimitMs = 1500;
    QElapsedTimer clock;
    clock.start();
    const Get get(request);
    EXPECT_LT(clock.elapsed(), 10000);
    // The lower bound shows the transfer ran for about the whole limit before it was stopped.
    EXPECT_GE(clock.elapsed(), 1490);
    EXPECT_EQ(get.result.error, HttpError::Failed);
    // Data did arrive, yet the partial body is not returned.
    EXPECT_GT(get.dataBytes, 0);
    EXPECT_TRUE(get.result.body.isEmpty());
    EXPECT_EQ(get.result.errorText, QStringLiteral("The server did not send its whole answer within 1.5 seconds, "
                                                   "the limit of this transfer: it was stopped."));

    // The limit counts from the request, not from each redirection.
    server.route("/to-drip", LoopbackHttpServer::response("HTTP/1.0 302 Found", "", "Location: /drip\r\n"));
    request.url = server.url(QStringLiteral("/to-drip"));
    clock.restart();
    const Get redirected(request);
    EXPECT_LT(clock.elapsed(), 10000);
    // The single hop is recorded even though the transfer failed.
    EXPECT_EQ(redirected.result.redirects, 1);
    EXPECT_TRUE(redirected.result.errorText.contains(QStringLiteral("within 1.5 seconds")))
        << redirected.result.errorText.toStdString();
}

TEST(HttpTimeLimitText, NamesTheLimitInWords)
{
    // A whole number of minutes is given in minutes, singular for one; otherwise seconds, so 90000
    // ms is 90 seconds, not 1.5 minutes, and 1500 ms gives 1.5 seconds.
    EXPECT_EQ(HttpTimeLimitText(10 * 60 * 1000), QStringLiteral("10 minutes"));
    EXPECT_EQ(HttpTimeLimitText(60 * 1000), QStringLiteral("1 minute"));
    EXPECT_EQ(HttpTimeLimitText(90 * 1000), QStringLiteral("90 seconds"));
    EXPECT_EQ(HttpTimeLimitText(30 * 1000), QStringLiteral("30 seconds"));
    EXPECT_EQ(HttpTimeLimitText(1000), QStringLiteral("1 second"));
    EXPECT_EQ(HttpTimeLimitText(1500), QStringLiteral("1.5 seconds"));
}

TEST_F(CurlHttpTest, CancelStopsARunningTransferAtOnce)
{
    server.route("/stall", [](LoopbackHttpServer::Connection &c) {
        if (c.send("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nsome"))
            c.pause(60000);
    });
    HttpRequest request = RequestFor(server.url(QStringLiteral("/stall")));
    // A 60 s stall time keeps the stall check out of the way, so only the cancel can end the
    // transfer early.
    request.stallSeconds = 60;
    HttpCancel cancel;
    HttpEvents events;
    std::atomic<bool> gotData{false};
    // Called on the transfer's thread while the canceller polls from another, hence the atomic.
    events.onData = [&](qint64) { gotData = true; };
    QElapsedTimer clock;
    clock.start();
    // Waits for the first data, or at most 1000 rounds of 10 ms, then cancels from a second thread
    // while CurlHttpGet blocks in this one.
    std::thread canceller([&] {
        for (int i = 0; i < 1000 && !gotData; ++i) // at most 10 s
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancel.cancel();
    });
    const HttpResult result = CurlHttpGet(request, events, cancel);
    // Joined after the call returns; the thread cancels even if no data came, so the join cannot
    // wait forever.
    canceller.join();
    EXPECT_TRUE(gotData);
    // A cancel gives Aborted, distinct from Failed, and drops the partial body.
    EXPECT_EQ(result.error, HttpError::Aborted);
    EXPECT_TRUE(result.body.isEmpty());
    // Well before the server's 60 s or the stall time-out: the wait was interrupted.
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST_F(CurlHttpTest, ACancelBeforeTheStartSendsNothing)
{
    server.route("/x", LoopbackHttpServer::response("HTTP/1.0 200 OK", "x"));
    HttpCancel cancel;
    // Cancelled before the call: CurlHttpGet must return Aborted without connecting, so the server
    // logs no request.
    cancel.cancel();
    const Get get(RequestFor(server.url(QStringLiteral("/x"))), &cancel);
    EXPECT_EQ(get.result.error, HttpError::Aborted);
    EXPECT_TRUE(get.heads.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(HttpHeadParserTest, EachStatusLineStartsAFreshHead)
{
    // One parser is fed every line in turn, so each row's expectations depend on the lines before
    // it.
    HttpHeadParser p;
    using Step = HttpHeadParser::Step;
    const struct
    {
        const char *line;
        Step step;
        int status;
        const char *reason;
        qint64 length;
    } lines[] = {
        {"", Step::None, 0, "", -1}, // nothing before a status line counts
        {"Content-Length: 5\r\n", Step::None, 0, "", -1},
        {"HTTP/1.1 100 Continue\r\n", Step::HeadStart, 100, "Continue", -1},
        {"\r\n", Step::HeadEnd, 100, "Continue", -1},
        {"HTTP/1.0 302 Found\r\n", Step::HeadStart, 302, "Found", -1},
        {"content-LENGTH:   12 \r\n", Step::None, 302, "Found", 12},
        {"Location: /next\r\n", Step::None, 302, "Found", 12},
        {"\r\n", Step::HeadEnd, 302, "Found", 12},
        {"HTTP/1.0 404 Not Found\n", Step::HeadStart, 404, "Not Found", -1}, // the old length is gone
        {"Content-Length: 9\n", Step::None, 404, "Not Found", 9},
        {"\n", Step::HeadEnd, 404, "Not Found", 9},
        {"\r\n", Step::None, 404, "Not Found", 9},                  // a trailer's end
        {"Content-Length: 1\r\n", Step::None, 404, "Not Found", 9}, // a trailer
        {"http/1.1 200\r\n", Step::HeadStart, 200, "", -1},
        {"Content-Length: 18446744073709551616\r\n", Step::None, 200, "", -1}, // beyond 64 bits
        {"Content-Length: 7\r\n", Step::None, 200, "", 7},
        {"Content-Length: -7\r\n", Step::None, 200, "", -1},
        {"Content-Length: 7, 7\r\n", Step::None, 200, "", -1},
        {"Content-Length:\r\n", Step::None, 200, "", -1},
        {"X-Content-Length: 4\r\n", Step::None, 200, "", -1},
        {"\r\n", Step::HeadEnd, 200, "", -1},
    };
    for (const auto &l : lines) {
        SCOPED_TRACE(l.line);
        // HeadStart comes on a status line, HeadEnd on the blank line closing an open head, None
        // otherwise; header names and the HTTP prefix match in any case, values are trimmed, an
        // invalid Content-Length resets the length to -1, and headers after a head's end are
        // ignored until the next status line.
        EXPECT_EQ(p.addLine(QByteArrayView(l.line)), l.step);
        EXPECT_EQ(p.status(), l.status);
        EXPECT_EQ(p.reason(), QString::fromLatin1(l.reason));
        EXPECT_EQ(p.contentLength(), l.length);
    }
}

TEST(HttpHeadParserTest, OnlyWellFormedStatusLinesStartAHead)
{
    const struct
    {
        const char *line;
        int status; // 0: not a status line
        const char *reason;
    } cases[] = {
        {"HTTP/1.0 200 OK", 200, "OK"},
        {"HTTP/1.1 404 Not Found\r\n", 404, "Not Found"},
        {"HTTP/2 204", 204, ""},
        {"HTTP/1.0  301   Moved  ", 301, "Moved"},
        {"HTTP/1.0 2000 OK", 0, ""},
        {"HTTP/1.0 20 OK", 0, ""},
        {"HTTP/1.0 abc OK", 0, ""},
        {"HTTP/1.0", 0, ""},
        {"HTTPS/1.0 200 OK", 0, ""},
        {"XHTTP/1.0 200 OK", 0, ""},
        {"Server: HTTP/1.0 200 OK", 0, ""},
        {"", 0, ""},
    };
    // A status line needs HTTP/ at the very start, with HTTP/2 accepted as well as 1.x, then
    // exactly three digits and an optional reason trimmed of outer blanks.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // A fresh parser for each case, so a rejected line leaves the empty state, where status is
        // 0 and the reason is empty.
        HttpHeadParser p;
        const HttpHeadParser::Step step = p.addLine(QByteArrayView(c.line));
        EXPECT_EQ(step, c.status ? HttpHeadParser::Step::HeadStart : HttpHeadParser::Step::None);
        EXPECT_EQ(p.status(), c.status);
        EXPECT_EQ(p.reason(), QString::fromLatin1(c.reason));
    }
}

} // namespace
