// The HTTP client against the lab's update server, reached by its name through the lab's DNS.
#include "LabManifest.h"

#include "common/CurlHttp.h"
#include "common/HttpClient.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QUrl>

#include <curl/curl.h>
#include <gtest/gtest.h>

using namespace common;

namespace {

// As main() does in the program: libcurl's global state before any thread exists.
const bool CurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

// Gathers what one request produced: the final result plus a count and the last value of each
// progress signal the client emitted before finishing.
struct Fetched
{
    HttpResult result;
    int heads = 0;
    // Starts at -2 so a test can tell that no headersReceived signal ever set it.
    qint64 headLength = -2;
    int dataReports = 0;
    qint64 lastTotal = 0;
};

// Runs one GET on a fresh client and blocks in the spy's event loop until finished arrives or 60 s
// pass; the lambdas write into f by reference, which is safe only because client, and with it each
// connection, dies before f is returned.
Fetched Fetch(const HttpRequest &request)
{
    Fetched f;
    HttpClient client(CurlHttpGet);
    QObject::connect(&client, &HttpClient::headersReceived, &client, [&](int, const QString &, qint64 length) {
        ++f.heads;
        f.headLength = length;
    });
    QObject::connect(&client, &HttpClient::dataReceived, &client, [&](qint64, qint64 total) {
        ++f.dataReports;
        f.lastTotal = total;
    });
    QSignalSpy finished(&client, &HttpClient::finished);
    client.get(request);
    // The result is the first argument of the first finished emission; on timeout only errorText
    // is set, so received() and the other checks fail with that text.
    if (finished.wait(60000))
        f.result = finished.at(0).at(0).value<HttpResult>();
    else
        f.result.errorText = QStringLiteral("no result within 60 s");
    return f;
}

// Builds a default request for the update server at path, so every other field, such as
// maxBodyBytes, keeps HttpRequest's defaults.
Fetched Fetch(const QString &path)
{
    HttpRequest request;
    request.url = UpdateServerUrl(path);
    return Fetch(request);
}

// An unreadable file gives an empty array, which the callers' size and equality checks then
// reject.
QByteArray FileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The server's log entries for `path`, oldest first.
QList<QJsonObject> LoggedRequests(const LabManifest &lab, const QString &path)
{
    // Each log line is parsed on its own; a line that is not a JSON object yields an empty object
    // whose path is empty, so it matches only an empty path.
    QList<QJsonObject> out;
    for (const QByteArray &line : FileBytes(lab.env.value(QStringLiteral("HTTP_LOG"))).split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.value(QStringLiteral("path")).toString() == path)
            out << entry;
    }
    return out;
}

class HttpClientLab : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CurlReady);
        lab = LabManifest::load();
        ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
        // The client must reach the lab's server by the host name in UpdateServerUrl, so the test
        // stops early if the manifest names a different host.
        ASSERT_EQ(lab.env.value(QStringLiteral("UPDATE_HOST")), QUrl(UpdateServerUrl(QString())).host());
    }
    QString env(const char *key) const { return lab.env.value(QString::fromLatin1(key)); }
    LabManifest lab;
};

TEST_F(HttpClientLab, FetchesTheWholeVendorListWithTheFixedRequest)
{
    const QString path = env("OUI_URL_PATH");
    const QByteArray file = FileBytes(env("OUI_FILE"));
    // A small file would prove little about a whole transfer arriving in several data reports.
    ASSERT_GT(file.size(), 100000);
    // Counting the log entries first lets the check below demand exactly one new request for this
    // path, even when earlier tests fetched it.
    const qsizetype loggedBefore = LoggedRequests(lab, path).size();

    const Fetched f = Fetch(path);
    ASSERT_TRUE(f.result.received()) << qPrintable(f.result.errorText);
    EXPECT_EQ(f.result.status, 200);
    EXPECT_EQ(f.result.reason, QStringLiteral("OK"));
    EXPECT_TRUE(f.result.body == file) << f.result.body.size() << " bytes instead of " << file.size();
    EXPECT_EQ(f.heads, 1);
    // The length in the head must equal the file's size, and the last dataReceived total must
    // reach it too.
    EXPECT_EQ(f.headLength, file.size());
    EXPECT_GE(f.dataReports, 1);
    EXPECT_EQ(f.lastTotal, file.size());

    // What reached the server: one HTTP/1.0 GET with exactly these headers.
    const QList<QJsonObject> logged = LoggedRequests(lab, path);
    ASSERT_EQ(logged.size(), loggedBefore + 1);
    const QJsonObject &request = logged.last();
    EXPECT_EQ(request.value(QStringLiteral("requestline")).toString(), QStringLiteral("GET %1 HTTP/1.0").arg(path));
    EXPECT_EQ(request.value(QStringLiteral("client")).toString(), env("WORKSTATION"));
    const QJsonArray expectedHeaders{
        QJsonArray{QStringLiteral("Host"), env("UPDATE_HOST")},
        QJsonArray{QStringLiteral("User-Agent"), QStringLiteral("Mozilla/4.0 (compatible; ICS)")},
        QJsonArray{QStringLiteral("Accept"),
                   QStringLiteral("image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*")},
    };
    // Order and values of the headers are compared as a whole, so any extra or missing header
    // fails.
    EXPECT_EQ(request.value(QStringLiteral("headers")).toArray(), expectedHeaders)
        << QJsonDocument(request).toJson(QJsonDocument::Compact).toStdString();
}

TEST_F(HttpClientLab, AnswersOfTheUpdateServerAsTheyCame)
{
    const QString version = env("VERSION_URL_PATH");
    const QByteArray versionFile = FileBytes(env("HTTP_DOCROOT") + version);
    // The version file must be the product and newest version, each ended by CRLF, as the manifest
    // states them.
    ASSERT_EQ(
        versionFile,
        (env("VERSION_PRODUCT") + QStringLiteral("\r\n") + env("VERSION_NEWEST") + QStringLiteral("\r\n")).toUtf8());
    const struct
    {
        QString path;
        HttpError error;
        int status;
        const char *reason;
        QByteArray body;
        int redirects;
    } cases[] = {
        {version, HttpError::None, 200, "OK", versionFile, 0},
        {QStringLiteral("/UpdateManager/no-such-file.txt"), HttpError::None, 404, "Not Found", "404 Not Found\r\n", 0},
        // A server that asks for credentials still sends a body, and it is kept.
        {QStringLiteral("/auth") + version, HttpError::None, 401, "Unauthorized", versionFile, 0},
        {QStringLiteral("/status/500"), HttpError::None, 500, "Internal Server Error", "500\r\n", 0},
        {QStringLiteral("/redirect/5") + version, HttpError::None, 200, "OK", versionFile, 5},
        {QStringLiteral("/redirect/6") + version, HttpError::Failed, 302, "Found", {}, 5},
        // The body of the version list, 20 pieces over 2 s.
        {QStringLiteral("/slow/2") + version, HttpError::None, 200, "OK", versionFile, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const Fetched f = Fetch(c.path);
        EXPECT_EQ(f.result.error, c.error) << qPrintable(f.result.errorText);
        EXPECT_EQ(f.result.status, c.status);
        EXPECT_EQ(f.result.reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(f.result.body, c.body);
        EXPECT_EQ(f.result.redirects, c.redirects);
        // Only answers without error are expected to report their head, and only they are checked
        // for a final data total equal to the body size.
        EXPECT_EQ(f.heads, c.error == HttpError::None ? 1 : 0);
        if (c.error == HttpError::None) {
            EXPECT_EQ(f.lastTotal, c.body.size());
        }
    }
}

TEST_F(HttpClientLab, OversizedAndUnreachableAnswersFail)
{
    const struct
    {
        QString url;
        qint64 cap;
        HttpError error;
        const char *cause;
    } cases[] = {
        // 64 MiB declared against the default cap of 32 MiB: refused at the head.
        {UpdateServerUrl(QStringLiteral("/huge/64")), HttpRequest().maxBodyBytes, HttpError::TooLarge, "larger than"},
        {UpdateServerUrl(QStringLiteral("/huge/1/undeclared")), 512 * 1024, HttpError::TooLarge, "larger than"},
        {QStringLiteral("http://no-such-host.quorvane.net/x"), HttpRequest().maxBodyBytes, HttpError::Failed,
         "resolve"},
        // The update server's address, on a port nobody listens on.
        {QStringLiteral("http://%1:81/").arg(env("HTTP_SERVER")), HttpRequest().maxBodyBytes, HttpError::Failed,
         "connect"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        HttpRequest request;
        request.url = c.url;
        request.maxBodyBytes = c.cap;
        const Fetched f = Fetch(request);
        EXPECT_EQ(f.result.error, c.error);
        // The cause is matched as a case-insensitive substring of the error text, so only the key
        // word, not the exact wording, is fixed.
        EXPECT_TRUE(f.result.errorText.contains(QString::fromLatin1(c.cause), Qt::CaseInsensitive))
            << qPrintable(f.result.errorText);
        // A failed or refused answer must leave no partial body behind.
        EXPECT_TRUE(f.result.body.isEmpty());
    }
}

} // namespace
