/*
 * Delivers one message over SMTP through libcurl and wraps that blocking call in a worker.
 * SendSmtpMessage rejects unusable host names and addresses before connecting. It then configures
 * one easy handle whose read callback streams the message from an Upload and whose debug callback
 * fills a Replies record. Finally it turns the curl code and those replies into an SmtpResult.
 * SmtpSender posts each request to its worker with a shared cancel flag that the progress callback
 * polls, and emits finished on its own thread.
 */
#include "sharing/SmtpSender.h"

#include "common/NamedWorker.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>

#include <curl/curl.h>

using namespace sharing;

namespace {

constexpr long ConnectTimeoutS = 30;
constexpr long LowSpeedTimeS = 60; // less than 1 byte/s for this long ends the transfer
constexpr long TransferTimeoutS = 300;

// Read cursor over the message; data stays owned by the request and must outlive
// curl_easy_perform.
struct Upload
{
    const QByteArray *data = nullptr;
    qsizetype offset = 0;
};

// Copies up to size * count bytes from the cursor and advances it; returning 0 ends the upload. A
// 100-byte message read through a 64-byte buffer gives 64, then 36, then 0.
size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *up = static_cast<Upload *>(user);
    const qsizetype left = up->data->size() - up->offset;
    const qsizetype n = qMin<qsizetype>(left, qsizetype(size * count));
    memcpy(buffer, up->data->constData() + up->offset, size_t(n));
    up->offset += n;
    return size_t(n);
}

// Collects the server's replies as libcurl sees them, and how far STARTTLS got.
struct Replies
{
    QStringList current; // lines of the reply being read
    QStringList last;    // the last complete reply
    QStringList refusal; // the last reply with a 4xx or 5xx code: why it failed
    bool startTlsSent = false;
    bool startTlsAccepted = false; // the server answered 220: the handshake comes next
    bool secured = false;          // EHLO went out again, over the finished handshake
};

int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *r = static_cast<Replies *>(user);
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray command = QByteArray(data, qsizetype(size)).trimmed().toUpper();
        // RFC 3207 section 4.2: the greeting is repeated over the finished handshake.
        if (r->startTlsAccepted && command.startsWith("EHLO"))
            r->secured = true;
        else if (command == "STARTTLS")
            r->startTlsSent = true;
        return 0;
    }
    if (type != CURLINFO_HEADER_IN)
        return 0;
    const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
    if (line.isEmpty())
        return 0;
    r->current << line;
    // RFC 5321 section 4.2.1: "NNN-" continues a reply, "NNN " (or "NNN" alone) ends it.
    if (line.size() < 4 || line.at(3) != QLatin1Char('-')) {
        r->last = r->current;
        r->current.clear();
        // The first complete reply after STARTTLS decides: a 220 reply sets startTlsAccepted,
        // while any other code clears both flags, so the session counts as never having tried.
        if (r->startTlsSent && !r->startTlsAccepted && !r->secured) {
            r->startTlsAccepted = line.startsWith(QLatin1String("220"));
            r->startTlsSent = r->startTlsAccepted; // a refusal: libcurl goes on in plain text
        }
        // Each later 4xx or 5xx reply replaces the earlier one, so refusal holds the most recent.
        if (line.startsWith(QLatin1Char('4')) || line.startsWith(QLatin1Char('5')))
            r->refusal = r->last;
    }
    return 0;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic_bool *>(user);
    // Nonzero makes libcurl abort the transfer; a null flag never aborts.
    return cancel && cancel->load(std::memory_order_acquire) ? 1 : 0;
}

// Any C0 control or DEL counts, including the CR and LF that would end an SMTP command line early.
bool hasControl(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    return false;
}

// Letters, digits, "-", "_" and "." only: nothing a URL or a command could read differently.
bool isHostName(const QString &host)
{
    if (host.isEmpty() || host.size() > 253 || host.startsWith(QLatin1Char('-')) || host.startsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : host) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                        u == '_' || u == '.';
        if (!ok)
            return false;
    }
    return true;
}

SmtpResult failure(const QString &text)
{
    SmtpResult r;
    r.error = text;
    return r;
}

} // namespace

SmtpResult sharing::SendSmtpMessage(const SmtpRequest &request, const std::atomic_bool *cancel)
{
    // The fields are checked in this order, so the first bad one names the error. Nothing connects
    // until all four pass.
    if (!isHostName(request.mailHost))
        return failure(
            QCoreApplication::translate("SmtpSender", "Cannot send the eMail: \"%1\" is not a valid mail server name")
                .arg(request.mailHost));
    if (!isHostName(request.heloDomain))
        return failure(
            QCoreApplication::translate(
                "SmtpSender", "Cannot send the eMail: \"%1\" is not a valid host name to greet the mail server with")
                .arg(request.heloDomain));
    if (request.envelopeSender.isEmpty() || hasControl(request.envelopeSender))
        return failure(QCoreApplication::translate(
            "SmtpSender", "Cannot send the eMail: the sender address is empty or holds a control character"));
    if (request.recipient.isEmpty() || hasControl(request.recipient))
        return failure(QCoreApplication::translate(
            "SmtpSender", "Cannot send the eMail: the recipient address is empty or holds a control character"));

    CURL *curl = curl_easy_init();
    if (!curl)
        return failure(
            QCoreApplication::translate("SmtpSender", "Cannot send the eMail: the mail client could not be started"));
    // Owns the handle from here, so every later return cleans it up.
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> owner(curl, &curl_easy_cleanup);

    // The URL's path is the domain libcurl gives in EHLO.
    const QByteArray url = "smtp://" + request.mailHost.toLatin1() + ':' + QByteArray::number(request.port) + '/' +
                           request.heloDomain.toLatin1();
    const QByteArray from = '<' + request.envelopeSender.toUtf8() + '>';
    const QByteArray to = '<' + request.recipient.toUtf8() + '>';
    curl_slist *recipients = curl_slist_append(nullptr, to.constData());
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipientsOwner(recipients, &curl_slist_free_all);
    Upload upload{&request.message, 0};
    Replies replies;
    // Zeroed, so an empty first byte means libcurl wrote no detail.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    // Keeps libcurl from using signals for its timeouts, which matters on a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, ConnectTimeoutS);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, TransferTimeoutS);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, LowSpeedTimeS);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(request.message.size()));
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &replies);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L); // feeds onDebug; nothing is printed
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);
    // Progress callbacks run only with NOPROGRESS off; without this the cancel flag is never
    // polled.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    // Opportunistic TLS: STARTTLS when announced, without verifying the certificate (see the
    // header). A server without it gets the message in plain text.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);

    const CURLcode code = curl_easy_perform(curl);

    SmtpResult result;
    long replyCode = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &replyCode);
    result.replyCode = int(replyCode);
    // On a failure libcurl still ends the session (QUIT): the refusal, not the goodbye, says why.
    result.serverReply = (replies.refusal.isEmpty() ? replies.last : replies.refusal).join(QLatin1Char(' '));
    result.encrypted = replies.secured;
    if (code == CURLE_OK) {
        result.ok = true;
        return result;
    }
    // Uses libcurl's detailed message when it wrote one, otherwise the generic text for the code.
    const QString why = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    // Accepted but never secured means the handshake failed after the server agreed. No plain-text
    // retry follows, so this case gets its own message.
    if (replies.startTlsAccepted && !replies.secured) {
        result.error = QCoreApplication::translate("SmtpSender",
                                                   "Cannot send the eMail through %1: the mail server offered an "
                                                   "encrypted connection (STARTTLS), but it could not be set up (%2). "
                                                   "The report was not sent unencrypted instead.")
                           .arg(request.mailHost, why);
        return result;
    }
    result.error =
        QCoreApplication::translate("SmtpSender", "Cannot send the eMail through %1: %2").arg(request.mailHost, why);
    // The server's words are appended only when it replied at all, for example after a 550 refusal
    // of the recipient.
    if (!result.serverReply.isEmpty())
        result.error += QCoreApplication::translate("SmtpSender", "\nThe mail server said: %1").arg(result.serverReply);
    return result;
}

// The cancel flag is shared, so each posted task keeps its own reference however long it runs.
SmtpSender::SmtpSender(QObject *parent)
    : QObject(parent), m_cancel(std::make_shared<std::atomic_bool>(false)),
      m_worker(std::make_unique<NamedWorker>("qrvn-smtp"))
{
}

SmtpSender::~SmtpSender()
{
    // Set before the worker is reset, so a running transfer aborts at its next progress callback
    // instead of the join waiting out the timeouts.
    m_cancel->store(true, std::memory_order_release);
    m_worker.reset();
}

void SmtpSender::send(const SmtpRequest &request)
{
    const bool started = m_worker->post([this, cancel = m_cancel, request] {
        const SmtpResult result = SendSmtpMessage(request, cancel.get());
        common::ReportTo(this, [this, result] { Q_EMIT finished(result); });
    });
    // A refused post still produces one finished, so a caller waiting for the result still gets
    // one.
    if (!started) {
        SmtpResult result;
        result.error = QStringLiteral(
            "The message could not be sent: the system refused a new thread. Try again later.");
        common::ReportTo(this, [this, result] { Q_EMIT finished(result); });
    }
}
