/*
 * Downloads the vendor list over a shared HTTP client and stores it as a line file in the program
 * directory. download sends the request and marks the transfer active; headersReceived and
 * dataReceived then drive the status bar's progress. finished writes the body only on a 2xx
 * answer, reports failures through the view and refreshes the presence flag in the options.
 * m_active ties the three HTTP slots to the transfer this controller began.
 */
#include "mac/OuiDownload.h"

#include "common/LineFile.h"
#include "common/QrvnError.h"
#include "common/StatusSink.h"
#include "mac/MacController.h"
#include "mac/OuiList.h"
#include "settings/Options.h"

#include <QCoreApplication>
#include <climits>

using namespace mac;

QString mac::OuiDownloadedText(qint64 bytes)
{
    return QCoreApplication::translate("OuiDownloadController", "MAC OUI List Downloaded: %1").arg(bytes);
}

QString mac::OuiHttpErrorText(int status, const QString &reason)
{
    return QCoreApplication::translate("OuiDownloadController", "Error:%1=%2").arg(status).arg(reason);
}

OuiDownloadController::OuiDownloadController(HttpClient &http, common::ControllerContext context, MacView &view,
                                             QObject *parent)
    : QObject(parent), m_http(http), m_ctx(std::move(context)), m_view(view),
      m_url(common::UpdateServerUrl(QString::fromLatin1(OuiListUrlPath)))
{
    connect(&m_http, &HttpClient::headersReceived, this, &OuiDownloadController::headersReceived);
    connect(&m_http, &HttpClient::dataReceived, this, &OuiDownloadController::dataReceived);
    connect(&m_http, &HttpClient::finished, this, &OuiDownloadController::finished);
}

void OuiDownloadController::setSource(const QString &url, qint64 maxBytes)
{
    m_url = url;
    m_maxBytes = maxBytes;
}

void OuiDownloadController::download()
{
    common::HttpRequest request;
    request.url = m_url;
    request.maxBodyBytes = m_maxBytes;
    request.timeLimitMs = OuiListTimeLimitMs;
    m_http.get(request); // throws while the client is busy: nothing has changed then
    m_counter = 0;
    m_active = true;
}

bool OuiDownloadController::isListPresent() const
{
    return m_ctx.programDirectory && OuiListPresent(m_ctx.programDirectory());
}

void OuiDownloadController::refreshPresence()
{
    const bool present = isListPresent();
    // The options hold the one presence that every window shows.
    m_ctx.options.update([present](settings::QrvnOptions &o) {
        o.vendorListPresent = present;
        if (present)
            o.resolveManufacturers = true;
    });
    Q_EMIT presenceChanged(present);
}

void OuiDownloadController::headersReceived(int, const QString &, qint64 contentLength)
{
    // A negative content length leaves the progress maximum as it was.
    if (!m_active || contentLength < 0)
        return;
    // Sizes past INT_MAX are clamped for the status bar's int range: a 3 GB body shows as INT_MAX.
    m_ctx.status.setProgressMaximum(int(qMin<qint64>(contentLength, INT_MAX)));
}

void OuiDownloadController::dataReceived(qint64, qint64 total)
{
    if (!m_active)
        return;
    m_counter = total;
    m_ctx.status.setProgressPosition(int(qMin<qint64>(total, INT_MAX)));
    m_ctx.status.setStatusText(OuiDownloadedText(total));
}

void OuiDownloadController::finished(const common::HttpResult &result)
{
    if (!m_active)
        return;
    m_active = false;
    m_ctx.status.setStatusText(QCoreApplication::translate("OuiDownloadController", "MAC OUI List Finished"));
    const QString title = QString::fromLatin1(OuiDownloadErrorTitle);
    // A transfer that failed below HTTP skips the presence refresh, since no file was touched.
    if (!result.received()) {
        // Stopped by its owner (the program is closing): nobody is left to tell.
        if (result.error != common::HttpError::Aborted)
            m_view.notify(title, result.errorText.isEmpty()
                                     ? tr("The vendor list could not be downloaded from %1.").arg(m_url)
                                     : result.errorText);
        Q_EMIT downloadFinished(false);
        return;
    }
    bool stored = false;
    if (result.status < 200 || result.status > 299) {
        // An error page is no list: the list there was stays.
        m_view.notify(title, OuiHttpErrorText(result.status, result.reason));
    } else {
        // With no programDirectory function there is nowhere to write; an empty text from
        // WriteLineFile counts as success.
        const QString error = m_ctx.programDirectory ? common::WriteLineFile(OuiListPath(m_ctx.programDirectory()),
                                                                             common::LinesFromBytes(result.body))
                                                     : tr("The program has no directory to keep the vendor list in.");
        if (error.isEmpty())
            stored = true;
        else
            m_view.showError(error);
    }
    // The presence is refreshed after both a stored list and an error status, then
    // downloadFinished reports whether a file was written.
    refreshPresence();
    Q_EMIT downloadFinished(stored);
}
