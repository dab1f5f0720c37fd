// The vendor list download over a fake transport into a temporary program directory.
#include "mac/OuiDownload.h"

#include "common/LongOperation.h"
#include "common/QrvnError.h"
#include "common/Session.h"
#include "common/StatusSink.h"
#include "devices/MacLibrary.h"
#include "hostlist/HostList.h"
#include "mac/MacController.h"
#include "settings/Options.h"

#include "QtPrinters.h"
#include "QtTestApp.h"
#include "TestText.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace common;
using namespace settings;

namespace {

// Records every status text, progress maximum, progress position, notice and error the controller
// sends, so the tests can check their order and content afterwards; taskbar progress and column
// requests are dropped.
struct FakeWindow : StatusSink, MacView
{
    QStringList texts;
    QList<int> maxima;
    QList<int> positions;
    QStringList notices; // "title|text"
    QStringList errors;
    void setStatusText(const QString &t) override { texts.append(t); }
    void setProgressMaximum(int m) override { maxima.append(m); }
    void setProgressPosition(int p) override { positions.append(p); }
    void setTaskbarProgress(int, int) override {}
    void showColumn(const QString &) override {}
    void notify(const QString &title, const QString &text) override { notices.append(title + u'|' + text); }
    void showError(const QString &message) override { errors.append(message); }
};

// What the fake server answers: a head, the body in chunks (reported as they "arrive"), and
// the outcome. A held answer waits until released (bounded).
struct Answer
{
    HttpError error = HttpError::None;
    int status = 200;
    QString reason = s("OK");
    qint64 contentLength = -1;
    QList<QByteArray> chunks;
    QString errorText;
};

// Stands in for the network: each call records the request's URL, body cap and time limit, then
// replays the configured Answer through the events and returns it as the result.
struct FakeServer
{
    Answer answer;
    // Atomic because the test clears it to release an answer while the transport is still waiting
    // in its loop.
    std::atomic<bool> held{false};
    QStringList urls;
    QList<qint64> caps;
    QList<int> timeLimits;

    HttpTransport transport()
    {
        return [this](const HttpRequest &request, const HttpEvents &events, HttpCancel &cancel) {
            urls.append(request.url);
            caps.append(request.maxBodyBytes);
            timeLimits.append(request.timeLimitMs);
            // At most 1000 sleeps of 5 ms, about five seconds, so an answer that is never released
            // cannot block the test for good; a cancelled request stops waiting at once.
            for (int i = 0; i < 1000 && held && !cancel.isCancelled(); ++i)
                QThread::msleep(5);
            HttpResult r;
            r.error = answer.error;
            r.status = answer.status;
            r.reason = answer.reason;
            r.contentLength = answer.contentLength;
            r.errorText = answer.errorText;
            // The head is reported only when there is a status; status 0 means the server never
            // answered, as in the "no connection" case.
            if (answer.status > 0 && events.onHead)
                events.onHead(answer.status, answer.reason, answer.contentLength);
            for (const QByteArray &chunk : answer.chunks) {
                if (events.onData)
                    events.onData(chunk.size());
                // On an error the chunks still produce data reports but stay out of the body, so a
                // failed answer returns an empty body.
                if (r.error == HttpError::None)
                    r.body += chunk;
                QThread::msleep(2); // so the reports arrive one by one
            }
            return r;
        };
    }
};

class OuiDownloadTest : public ::testing::Test
{
protected:
    // The client is built before the controller that takes it by reference; the program directory
    // getter returns the temporary path with a trailing slash, so file names are simply appended.
    void SetUp() override
    {
        EnsureQtApp();
        ASSERT_TRUE(dir.isValid());
        program = dir.path() + u'/';
        http = std::make_unique<HttpClient>(server.transport());
        download = std::make_unique<OuiDownloadController>(
            *http, ControllerContext{list, gate, window, options, session, library, [this] { return program; }},
            window);
    }

    QString listPath() const { return program + s("qrvnoui.txt"); }

    QByteArray listBytes() const
    {
        QFile f(listPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    void writeList(const QByteArray &bytes)
    {
        QFile f(listPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Runs one download to its end; returns whether it stored a list.
    bool run()
    {
        // The spy exists before download() starts, so a finish signalled quickly is still caught;
        // a timeout after ten seconds also yields false.
        QSignalSpy done(download.get(), &OuiDownloadController::downloadFinished);
        download->download();
        if (!done.wait(10000))
            return false;
        return done.first().first().toBool();
    }

    QTemporaryDir dir;
    QString program;
    FakeServer server;
    FakeWindow window;
    HostListModel list;
    LongOperationGate gate;
    OptionsStore options;
    Session session;
    MacLibrary library;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<OuiDownloadController> download;
};

TEST_F(OuiDownloadTest, StoresTheListWithCrLfShowsProgressAndSwitchesVendorsOn)
{
    // 1000 bytes with LF line ends, in four chunks.
    QByteArray body;
    // Builds lines such as "07-00-00 Vendor 7\n" until there are at least 1000 bytes; cutting to
    // 999 and adding a newline leaves exactly 1000 bytes that end on a line end.
    for (int i = 0; body.size() < 1000; ++i)
        body += QStringLiteral("%1-00-00 Vendor %2\n").arg(i % 100, 2, 10, QLatin1Char('0')).arg(i).toLatin1();
    body.truncate(999);
    body += '\n';
    server.answer.contentLength = body.size();
    // Four chunks of 250 bytes, so progress is reported more than once and the counts can be
    // checked to rise.
    server.answer.chunks = {body.left(250), body.mid(250, 250), body.mid(500, 250), body.mid(750)};
    QSignalSpy presence(download.get(), &OuiDownloadController::presenceChanged);
    ASSERT_FALSE(options.options().resolveManufacturers);

    ASSERT_TRUE(run());

    EXPECT_EQ(server.urls, QStringList{s("http://update.quorvane.net/UpdateManager/Addon/qrvnoui.txt")});
    // A slow server cannot hold the download for hours: minutes at most.
    ASSERT_EQ(server.timeLimits.size(), 1);
    EXPECT_GE(server.timeLimits.first(), 60 * 1000);
    EXPECT_LE(server.timeLimits.first(), 30 * 60 * 1000);
    // The one maximum comes from the announced content length of 1000.
    EXPECT_EQ(window.maxima, QList<int>{1000});
    ASSERT_GE(window.texts.size(), 2);
    EXPECT_EQ(window.texts.last(), s("MAC OUI List Finished"));
    EXPECT_EQ(window.texts.at(window.texts.size() - 2), s("MAC OUI List Downloaded: 1000"));
    qint64 previous = 0;
    // Every text but the last must be a "Downloaded" count that rises strictly; mid(25) skips the
    // 25-character prefix to read the number.
    for (int i = 0; i + 1 < window.texts.size(); ++i) {
        ASSERT_TRUE(window.texts[i].startsWith(s("MAC OUI List Downloaded: "))) << window.texts[i].toStdString();
        const qint64 count = window.texts[i].mid(25).toLongLong();
        EXPECT_GT(count, previous);
        previous = count;
    }
    EXPECT_EQ(window.positions.last(), 1000);
    // The stored file has each LF turned into CRLF.
    QByteArray crlf = body;
    crlf.replace("\n", "\r\n");
    EXPECT_EQ(listBytes(), crlf);
    EXPECT_TRUE(options.options().resolveManufacturers);
    // The options hold the presence every window shows.
    EXPECT_TRUE(options.options().vendorListPresent);
    ASSERT_EQ(presence.size(), 1);
    EXPECT_TRUE(presence.first().first().toBool());
    EXPECT_TRUE(window.notices.isEmpty());
    EXPECT_FALSE(download->isDownloading());
}

TEST_F(OuiDownloadTest, WhateverTheServerSendsBecomesTheListUpToAZeroByte)
{
    // The chunks are 9 and 13 bytes long; the second holds a zero byte after "e".
    server.answer.chunks = {QByteArray("a\r\nb\rc\n\nd", 9), QByteArray("e\0after zero\n", 13)};
    ASSERT_TRUE(run());
    // Lone CR, lone LF and CRLF all become CRLF, "d" and "e" join across the chunk boundary,
    // everything from the zero byte on is dropped, and the last line still gets a CRLF.
    EXPECT_EQ(listBytes(), QByteArray("a\r\nb\r\nc\r\n\r\nde\r\n"));
}

TEST_F(OuiDownloadTest, EveryFailureKeepsTheListThereWas)
{
    const QByteArray old = "Old list\r\n00-1A-2B Acme\r\n";
    // presenceRefreshed is true for the cases where the server answered with an error status; a
    // transport failure, even one that came after a 200 head, does not announce presence.
    const struct
    {
        const char *what;
        Answer answer;
        const char *notice;
        bool presenceRefreshed;
    } cases[] = {
        {"not found",
         {HttpError::None, 404, s("Not Found"), 15, {"404 Not Found\r\n"}, {}},
         "Error in Downloading the list|Error:404=Not Found",
         true},
        {"server error",
         {HttpError::None, 500, s("Internal Server Error"), 5, {"500\r\n"}, {}},
         "Error in Downloading the list|Error:500=Internal Server Error",
         true},
        {"credentials asked",
         {HttpError::None, 401, s("Unauthorized"), 4, {"body"}, {}},
         "Error in Downloading the list|Error:401=Unauthorized",
         true},
        {"no connection",
         {HttpError::Failed, 0, {}, -1, {}, s("Could not connect to the update server.")},
         "Error in Downloading the list|Could not connect to the update server.",
         false},
        {"cut off",
         {HttpError::Failed, 200, s("OK"), 100, {"00-1A-2B half"}, s("The answer ended early.")},
         "Error in Downloading the list|The answer ended early.",
         false},
        {"too large",
         {HttpError::TooLarge, 200, s("OK"), -1, {"x"}, s("The server's answer is too large.")},
         "Error in Downloading the list|The server's answer is too large.",
         false},
        {"failure without words",
         {HttpError::Failed, 0, {}, -1, {}, {}},
         "Error in Downloading the list|The vendor list could not be downloaded from "
         "http://update.quorvane.net/UpdateManager/Addon/qrvnoui.txt.",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each failure runs once over an existing list and once with no file, so neither case may
        // create, change or delete the list.
        for (const bool hadList : {true, false}) {
            QFile::remove(listPath());
            if (hadList)
                writeList(old);
            // Cleared before every run so the later check sees only what this run set.
            options.update([](QrvnOptions &o) { o.resolveManufacturers = false; });
            window.notices.clear();
            window.texts.clear();
            server.answer = c.answer;
            // A fresh spy per run counts only this run's presence signals.
            QSignalSpy presence(download.get(), &OuiDownloadController::presenceChanged);
            EXPECT_FALSE(run());
            EXPECT_EQ(listBytes(), hadList ? old : QByteArray("<none>"));
            EXPECT_EQ(window.notices, QStringList{s(c.notice)});
            EXPECT_EQ(window.texts.last(), s("MAC OUI List Finished"));
            EXPECT_EQ(presence.size(), c.presenceRefreshed ? 1 : 0);
            // A refreshed presence switches vendors on only when a list is there.
            EXPECT_EQ(options.options().resolveManufacturers, c.presenceRefreshed && hadList);
        }
    }
}

TEST_F(OuiDownloadTest, OneRequestAtATimeAndOnlyItsOwnReports)
{
    server.answer.chunks = {"x\r\n00-1A-2B Acme\r\n"};
    // Holding the answer keeps the first request in flight, so the second call meets a running
    // download.
    server.held = true;
    download->download();
    EXPECT_TRUE(download->isDownloading());
    // A second request while the first runs is refused, and the first goes on.
    EXPECT_THROW(download->download(), QrvnError);
    // Created after the first request started; the held answer keeps it from finishing before the
    // spy exists.
    QSignalSpy done(download.get(), &OuiDownloadController::downloadFinished);
    server.held = false;
    ASSERT_TRUE(done.wait(10000));
    EXPECT_TRUE(done.first().first().toBool());
    // The refused second call never reached the server.
    EXPECT_EQ(server.urls.size(), 1);

    // A request someone else made on the shared client runs none of the download's reports.
    QFile::remove(listPath());
    window.texts.clear();
    // Waits on the client's own finished signal, since the download controller takes no part in
    // this request.
    QSignalSpy other(http.get(), &HttpClient::finished);
    HttpRequest version;
    version.url = s("http://update.quorvane.net/UpdateManager/Version/qrvn.rev");
    http->get(version);
    ASSERT_TRUE(other.wait(10000));
    EXPECT_TRUE(window.texts.isEmpty());
    EXPECT_EQ(listBytes(), QByteArray("<none>"));
}

} // namespace
