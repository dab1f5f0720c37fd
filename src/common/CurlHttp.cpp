#include "common/CurlHttp.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <curl/curl.h>

#include <exception>
#include <memory>
#include <optional>

using namespace common;

namespace {

// libcurl rounds its elapsed milliseconds up: its limit may end a transfer a little before
// this clock reaches the same count.
constexpr qint64 TimeLimitSlackMs = 10;

struct StatusLine
{
    int status = 0;
    QByteArrayView reason;
};

QByteArrayView WithoutLineEnd(QByteArrayView line)
{
    while (!line.isEmpty() && (line.back() == '\n' || line.back() == '\r'))
        line.chop(1);
    return line;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// RFC 9112 section 4: HTTP-version SP 3DIGIT SP [reason-phrase]. A missing reason phrase (and
// its space) is accepted, as libcurl accepts it.
std::optional<StatusLine> ParseStatusLine(QByteArrayView line)
{
    if (line.size() < 5 || QByteArrayView(line.data(), 5).compare("HTTP/", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    qsizetype i = line.indexOf(' ');
    if (i < 0)
        return std::nullopt;
    while (i < line.size() && line.at(i) == ' ')
        ++i;
    if (line.size() - i < 3 || !IsDigit(line.at(i)) || !IsDigit(line.at(i + 1)) || !IsDigit(line.at(i + 2)))
        return std::nullopt;
    StatusLine parsed;
    parsed.status = (line.at(i) - '0') * 100 + (line.at(i + 1) - '0') * 10 + (line.at(i + 2) - '0');
    i += 3;
    if (i < line.size() && line.at(i) != ' ')
        return std::nullopt;
    parsed.reason = line.sliced(i).trimmed();
    return parsed;
}

// RFC 9110 section 8.6: 1*DIGIT. Anything else, or a number beyond 18 digits, declares nothing.
qint64 ParseContentLength(QByteArrayView value)
{
    value = value.trimmed();
    if (value.isEmpty() || value.size() > 18)
        return -1;
    qint64 n = 0;
    for (const char c : value) {
        if (!IsDigit(c))
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

struct EasyDeleter
{
    void operator()(CURL *easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter
{
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter
{
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

// The state of one transfer, shared with libcurl's callbacks.
struct Transfer
{
    const HttpRequest &request;
    const HttpEvents &events;
    CURL *easy = nullptr;
    HttpHeadParser parser;
    bool headReported = false; // of the current head
    bool tooLarge = false;
    QString callbackError; // an exception caught inside a callback
    QByteArray body;

    int responseCode() const
    {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        return int(code);
    }

    // Our parse of the head, when it is of the response libcurl took the code from.
    QString reason() const { return parser.status() == responseCode() ? parser.reason() : QString(); }
    qint64 contentLength() const { return parser.status() == responseCode() ? parser.contentLength() : -1; }

    // Reports the head of the response that carries the body. False when its declared
    // length is more than the request accepts: then nothing of it is read.
    bool reportHead()
    {
        headReported = true;
        const qint64 length = contentLength();
        if (length > request.maxBodyBytes) {
            tooLarge = true;
            return false;
        }
        if (events.onHead)
            events.onHead(responseCode(), reason(), length);
        return true;
    }
};

size_t OnHeaderLine(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    try {
        switch (t->parser.addLine(QByteArrayView(data, qsizetype(bytes)))) {
        case HttpHeadParser::Step::HeadStart:
            t->headReported = false;
            break;
        case HttpHeadParser::Step::HeadEnd: {
            const int status = t->parser.status();
            // An interim answer is followed by the real one. A redirection may be followed, in
            // which case libcurl never passes its body on; if it is not followed, its first
            // body byte or the end of the transfer reports it.
            if (status < 200 || (status >= 300 && status < 400))
                break;
            if (!t->reportHead())
                return 0; // any other count stops the transfer
            break;
        }
        case HttpHeadParser::Step::None:
            break;
        }
    } catch (const std::exception &e) {
        t->callbackError = QString::fromUtf8(e.what());
        return 0;
    }
    return bytes;
}

size_t OnBodyData(char *data, size_t size, size_t count, void *user)
{
    auto *t = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    try {
        if (!t->headReported && !t->reportHead())
            return 0;
        if (qint64(bytes) > t->request.maxBodyBytes - t->body.size()) {
            t->tooLarge = true;
            return 0;
        }
        t->body.append(data, qsizetype(bytes));
        if (t->events.onData)
            t->events.onData(qint64(bytes));
    } catch (const std::exception &e) {
        t->callbackError = QString::fromUtf8(e.what());
        return 0;
    }
    return bytes;
}

HttpResult Failure(HttpError error, const QString &text)
{
    HttpResult result;
    result.error = error;
    result.errorText = text;
    return result;
}

} // namespace

HttpHeadParser::Step HttpHeadParser::addLine(QByteArrayView line)
{
    line = WithoutLineEnd(line);
    if (const std::optional<StatusLine> statusLine = ParseStatusLine(line)) {
        m_inHead = true;
        m_status = statusLine->status;
        m_reason = QString::fromUtf8(statusLine->reason);
        m_contentLength = -1;
        return Step::HeadStart;
    }
    if (!m_inHead)
        return Step::None;
    if (line.isEmpty()) {
        m_inHead = false;
        return Step::HeadEnd;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.first(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
        m_contentLength = ParseContentLength(line.sliced(colon + 1));
    return Step::None;
}

HttpResult common::CurlHttpGet(const HttpRequest &request, const HttpEvents &events, HttpCancel &cancel)
{
    const EasyPtr easy(curl_easy_init());
    const MultiPtr multi(curl_multi_init());
    if (!easy || !multi)
        return Failure(HttpError::Failed,
                       QCoreApplication::translate("HttpClient", "Cannot set up the HTTP transfer (out of memory)."));

    Transfer t{request, events};
    t.easy = easy.get();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    const QByteArray acceptHeader = QByteArray("Accept: ") + HttpAccept;
    const ListPtr headers(curl_slist_append(nullptr, acceptHeader.constData()));
    if (!headers)
        return Failure(HttpError::Failed,
                       QCoreApplication::translate("HttpClient", "Cannot set up the HTTP transfer (out of memory)."));

    CURLcode setup = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (setup == CURLE_OK)
            setup = curl_easy_setopt(easy.get(), option, value);
    };
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    set(CURLOPT_URL, url.constData());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    set(CURLOPT_USERAGENT, HttpUserAgent);
    set(CURLOPT_HTTPHEADER, headers.get());
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, long(HttpMaxRedirects));
    // A redirection is the server's word: it may lead to another HTTP URL, nowhere else.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // No proxy, even when http_proxy and friends are set: the empty proxy disables them.
    set(CURLOPT_PROXY, "");
    set(CURLOPT_NOPROXY, "*");
    // Signals belong to the program, and this runs on a worker thread.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT_MS, long(request.connectTimeoutMs));
    set(CURLOPT_LOW_SPEED_LIMIT, long(request.lowSpeedBytesPerSecond));
    set(CURLOPT_LOW_SPEED_TIME, long(request.stallSeconds));
    set(CURLOPT_TIMEOUT_MS, long(request.timeLimitMs));
    set(CURLOPT_HEADERFUNCTION, &OnHeaderLine);
    set(CURLOPT_HEADERDATA, static_cast<void *>(&t));
    set(CURLOPT_WRITEFUNCTION, &OnBodyData);
    set(CURLOPT_WRITEDATA, static_cast<void *>(&t));
    if (setup != CURLE_OK)
        return Failure(HttpError::Failed,
                       QCoreApplication::translate("HttpClient", "Cannot set up the HTTP transfer: %1")
                           .arg(QString::fromUtf8(curl_easy_strerror(setup))));
    if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK)
        return Failure(HttpError::Failed,
                       QCoreApplication::translate("HttpClient", "Cannot set up the HTTP transfer."));

    // The multi interface, so that a cancel wakes the wait at once instead of at the next
    // progress tick. libcurl's own time-outs (connect, low speed) bound the loop.
    cancel.setWake([m = multi.get()] { curl_multi_wakeup(m); });
    QElapsedTimer clock;
    clock.start();
    bool aborted = false;
    QString multiError;
    for (;;) {
        if (cancel.isCancelled()) {
            aborted = true;
            break;
        }
        int running = 0;
        CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc == CURLM_OK && running == 0)
            break;
        if (mc == CURLM_OK)
            mc = curl_multi_poll(multi.get(), nullptr, 0, 1000, nullptr);
        if (mc != CURLM_OK) {
            multiError = QString::fromUtf8(curl_multi_strerror(mc));
            break;
        }
    }
    cancel.clearWake();

    std::optional<CURLcode> done;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get())
            done = message->data.result;
    }
    if (aborted) {
        // A name lookup still running is left to finish alone instead of being waited for.
        curl_easy_setopt(easy.get(), CURLOPT_QUICK_EXIT, 1L);
    }
    curl_multi_remove_handle(multi.get(), easy.get());

    HttpResult result;
    result.status = t.responseCode();
    result.reason = t.reason();
    result.contentLength = t.contentLength();
    char *finalUrl = nullptr;
    if (curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl)
        result.finalUrl = QString::fromUtf8(finalUrl);
    long redirects = 0;
    if (curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_COUNT, &redirects) == CURLE_OK)
        result.redirects = int(redirects);

    // An answer with no body reports its head at the end.
    if (!aborted && done == CURLE_OK && !t.headReported && result.status > 0 && t.callbackError.isEmpty()) {
        try {
            t.reportHead();
        } catch (const std::exception &e) {
            t.callbackError = QString::fromUtf8(e.what());
        }
    }

    if (aborted) {
        result.error = HttpError::Aborted;
        result.errorText = QCoreApplication::translate("HttpClient", "The transfer was stopped.");
    } else if (t.tooLarge) {
        result.error = HttpError::TooLarge;
        result.errorText = QCoreApplication::translate("HttpClient",
                                                       "The server's answer is larger than %1 bytes, more than this "
                                                       "transfer accepts.")
                               .arg(request.maxBodyBytes);
    } else if (!t.callbackError.isEmpty()) {
        result.error = HttpError::Failed;
        result.errorText = t.callbackError;
    } else if (!done) {
        result.error = HttpError::Failed;
        result.errorText =
            multiError.isEmpty()
                ? QCoreApplication::translate("HttpClient", "The HTTP transfer ended without a result.")
                : QCoreApplication::translate("HttpClient", "The HTTP transfer failed: %1").arg(multiError);
    } else if (*done == CURLE_OPERATION_TIMEDOUT && request.timeLimitMs > 0 &&
               clock.elapsed() + TimeLimitSlackMs >= request.timeLimitMs) {
        // libcurl says "timed out" for the connection, a stall and the whole request alike:
        // only the clock tells that the request's own limit ended it.
        result.error = HttpError::Failed;
        result.errorText = QCoreApplication::translate("HttpClient", "The server did not send its whole answer within "
                                                                     "%1, the limit of this transfer: it was stopped.")
                               .arg(HttpTimeLimitText(request.timeLimitMs));
    } else if (*done != CURLE_OK) {
        result.error = HttpError::Failed;
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        result.errorText = detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(*done)) : detail;
    } else {
        result.body = std::move(t.body);
    }
    return result;
}
