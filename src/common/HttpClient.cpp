#include "common/HttpClient.h"

#include "common/QrvnError.h"
#include "common/ServerNames.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaObject>

#include <exception>
#include <system_error>

using namespace common;

QString common::UpdateServerUrl(const QString &path)
{
    return QString::fromLatin1(ServerNames::UpdateBaseUrl) + path;
}

QString common::HttpTimeLimitText(int timeLimitMs)
{
    if (timeLimitMs >= 60000 && timeLimitMs % 60000 == 0) {
        const int minutes = timeLimitMs / 60000;
        return minutes == 1 ? QCoreApplication::translate("HttpClient", "1 minute")
                            : QCoreApplication::translate("HttpClient", "%1 minutes").arg(minutes);
    }
    if (timeLimitMs == 1000)
        return QCoreApplication::translate("HttpClient", "1 second");
    return QCoreApplication::translate("HttpClient", "%1 seconds")
        .arg(QLocale().toString(timeLimitMs / 1000.0, 'g', 6));
}

void HttpCancel::cancel()
{
    m_cancelled.store(true, std::memory_order_release);
    const std::lock_guard lock(m_mutex);
    if (m_wake)
        m_wake();
}

void HttpCancel::setWake(std::function<void()> wake)
{
    const std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
    if (m_wake && isCancelled())
        m_wake();
}

void HttpCancel::clearWake()
{
    const std::lock_guard lock(m_mutex);
    m_wake = nullptr;
}

// What the worker and the client share for one transfer.
struct HttpClient::Run
{
    HttpCancel cancel;
    std::mutex mutex;
    qint64 unreported = 0;   // body bytes not yet reported by dataReceived
    bool dataQueued = false; // a data report is on its way to the client's thread
};

HttpClient::HttpClient(HttpTransport transport, QObject *parent) : QObject(parent), m_transport(std::move(transport))
{
    qRegisterMetaType<HttpResult>();
}

HttpClient::~HttpClient()
{
    stopWorker();
}

void HttpClient::stopWorker()
{
    if (m_run)
        m_run->cancel.cancel();
    m_worker.stop();
}

void HttpClient::get(const HttpRequest &request)
{
    if (m_busy)
        throw QrvnError(QCoreApplication::translate("HttpClient", "The HTTP client is still busy with another request. "
                                                                  "Wait until it has finished, then try again."));
    if (!m_transport)
        throw QrvnError(QCoreApplication::translate("HttpClient", "This program was built without an HTTP transport."));
    auto run = std::make_shared<Run>();
    m_run = run;
    m_total = 0;
    // The job reaches this object only by queued calls; the destructor stops the worker before
    // the object goes, and Qt drops calls still queued for a deleted object.
    auto work = [this, run, request, transport = m_transport] {
        HttpEvents events;
        events.onHead = [this, run](int status, const QString &reason, qint64 contentLength) {
            if (run->cancel.isCancelled())
                return;
            ReportTo(this, [this, run, status, reason, contentLength] {
                if (run == m_run && !run->cancel.isCancelled())
                    Q_EMIT headersReceived(status, reason, contentLength);
            });
        };
        // Chunks arrive far faster than a window repaints: while one report is queued, later
        // chunks are added to it instead of queueing more.
        events.onData = [this, run](qint64 bytes) {
            const std::lock_guard lock(run->mutex);
            run->unreported += bytes;
            if (run->dataQueued)
                return;
            run->dataQueued = true;
            ReportTo(this, [this, run] {
                if (run == m_run)
                    deliverData();
            });
        };
        HttpResult result;
        try {
            result = transport(request, events, run->cancel);
        } catch (const std::exception &e) {
            result = HttpResult();
            result.error = HttpError::Failed;
            result.errorText = QString::fromUtf8(e.what());
        } catch (...) {
            result = HttpResult();
            result.error = HttpError::Failed;
            result.errorText = QCoreApplication::translate("HttpClient", "The HTTP transfer failed.");
        }
        if (run->cancel.isCancelled() && result.error == HttpError::None) {
            // Stopped too late to interrupt it: an abort still reports as one.
            result = HttpResult();
            result.error = HttpError::Aborted;
        }
        if (result.error == HttpError::Aborted && result.errorText.isEmpty())
            result.errorText = QCoreApplication::translate("HttpClient", "The transfer was stopped.");
        ReportTo(this, [this, result] { deliverFinished(result); });
    };
    if (!m_worker.post(std::move(work))) {
        m_run.reset();
        throw QrvnError(QCoreApplication::translate("HttpClient", "Cannot start the HTTP transfer: %1")
                            .arg(QCoreApplication::translate("HttpClient", "the system refused a new thread.")));
    }
    m_busy = true;
}

void HttpClient::abort()
{
    if (m_busy && m_run)
        m_run->cancel.cancel();
}

void HttpClient::deliverData()
{
    qint64 bytes = 0;
    {
        const std::lock_guard lock(m_run->mutex);
        bytes = m_run->unreported;
        m_run->unreported = 0;
        m_run->dataQueued = false;
    }
    if (bytes <= 0 || m_run->cancel.isCancelled())
        return;
    m_total += bytes;
    Q_EMIT dataReceived(bytes, m_total);
}

void HttpClient::deliverFinished(const HttpResult &result)
{
    // Data reports travel ahead of this one; whatever they have not yet carried goes now.
    if (result.error == HttpError::None)
        deliverData();
    m_run.reset();
    m_busy = false;
    Q_EMIT finished(result);
}
