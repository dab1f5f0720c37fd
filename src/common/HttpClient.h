#pragma once
#include "common/NamedWorker.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// The program's HTTP client: GET as HTTP/1.0 towards the update server (vendor list, version
// list). Every request carries the same two headers and follows at most five redirections; no
// proxy is ever used, whatever the environment says.

namespace common {

inline constexpr char HttpUserAgent[] = "Mozilla/4.0 (compatible; ICS)";
inline constexpr char HttpAccept[] = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*";
inline constexpr int HttpMaxRedirects = 5;

// The update server's URL for `path` ("/UpdateManager/..."), from the one base URL.
QString UpdateServerUrl(const QString &path);

struct HttpRequest
{
    QString url; // http:// or https:// only
    // A body larger than this fails the transfer (HttpError::TooLarge) instead of filling memory.
    qint64 maxBodyBytes = 32 * 1024 * 1024;
    // Name lookup and connection together; a dead address otherwise hangs for minutes.
    int connectTimeoutMs = 15000;
    // A transfer that moves fewer than lowSpeedBytesPerSecond for this long is given up.
    int stallSeconds = 30;
    int lowSpeedBytesPerSecond = 1024;
    // The whole request, redirections included: a server that drips just fast enough to pass
    // the low-speed check still cannot hold it for longer than this.
    int timeLimitMs = 10 * 60 * 1000;
};

// The limit of a request in words: "10 minutes", "30 seconds", "1.5 seconds".
QString HttpTimeLimitText(int timeLimitMs);

enum class HttpError {
    None,     // a whole answer arrived, whatever its status
    Failed,   // below HTTP: no name, no connection, a broken answer, too many redirections,
              // stalled, over its time limit
    TooLarge, // the body is larger than the request allows
    Aborted,  // the owner stopped the transfer
};

struct HttpResult
{
    HttpError error = HttpError::None;
    // The status and reason phrase of the last response head received (after redirections),
    // 0 and empty when none arrived. They are set even when the transfer then failed.
    int status = 0;
    QString reason;
    qint64 contentLength = -1; // as declared by that head, -1 when not declared
    // The whole body of the final answer; always empty when the transfer failed, so that half
    // a body can never be taken for the whole.
    QByteArray body;
    // Why the transfer failed, in words for the user; empty when it did not.
    QString errorText;
    QString finalUrl;  // the URL of the final answer
    int redirects = 0; // redirections followed

    bool received() const { return error == HttpError::None; }
};

} // namespace common
Q_DECLARE_METATYPE(common::HttpResult)

namespace common {

// What a running transfer reports, on the transfer's own thread.
struct HttpEvents
{
    // The head of the response that carries the body is complete (not for redirections that
    // are followed, nor interim 1xx answers).
    std::function<void(int status, const QString &reason, qint64 contentLength)> onHead;
    // `bytes` more bytes of that body arrived.
    std::function<void(qint64 bytes)> onData;
};

} // namespace common

// Lets the owner of a transfer stop it from another thread. A transfer that waits registers a
// function that interrupts its wait; cancel() sets the flag first, then calls it.
class HttpCancel
{
public:
    void cancel();
    bool isCancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    // A wake registered after cancel() is called at once.
    void setWake(std::function<void()> wake);
    void clearWake();

private:
    std::atomic<bool> m_cancelled{false};
    std::mutex m_mutex;
    std::function<void()> m_wake;
};

namespace common {

// Performs one GET, blocking the calling thread until it ends; returns the outcome, never
// throws for a failure of the transfer. CurlHttpGet (common/CurlHttp.h) is the real one.
using HttpTransport = std::function<HttpResult(const HttpRequest &, const HttpEvents &, HttpCancel &)>;

} // namespace common

// Runs one transfer at a time on a worker thread it owns ("qrvn-http") and reports on its own thread:
// headersReceived once for the final response, dataReceived as the body arrives (bytes since
// the previous report, and the running total), then finished with the result. Every get()
// that returns normally ends in exactly one finished.
class HttpClient : public QObject
{
    Q_OBJECT

public:
    explicit HttpClient(common::HttpTransport transport, QObject *parent = nullptr);
    // Stops a running transfer and waits for its thread; nothing is reported after that.
    ~HttpClient() override;

    // Starts the request and returns at once. Throws QrvnError when a transfer is still
    // running (the caller may not overlap requests) or when the client has no transport.
    void get(const common::HttpRequest &request);
    bool isBusy() const { return m_busy; }
    // Stops the running transfer; finished still follows, with HttpError::Aborted.
    void abort();

Q_SIGNALS:
    void headersReceived(int status, const QString &reason, qint64 contentLength);
    void dataReceived(qint64 bytes, qint64 totalBytes);
    void finished(const common::HttpResult &result);

private:
    struct Run;

    void deliverData();
    void deliverFinished(const common::HttpResult &result);
    void stopWorker();

    common::HttpTransport m_transport;
    std::shared_ptr<Run> m_run;
    NamedWorker m_worker{"qrvn-http"};
    bool m_busy = false;
    qint64 m_total = 0;
};
