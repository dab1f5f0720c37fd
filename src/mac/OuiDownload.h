#pragma once
#include "common/ControllerContext.h"
#include "common/HttpClient.h"

#include <QObject>
#include <QString>

#include <functional>

class MacView;

namespace mac {

inline constexpr char OuiListUrlPath[] = "/UpdateManager/Addon/qrvnoui.txt";
inline constexpr char OuiDownloadErrorTitle[] = "Error in Downloading the list";
inline constexpr char OuiListPresentText[] = "OUI List Present";
inline constexpr char OuiListNotPresentText[] = "OUI List Not Present";
// The longest the vendor list's download may take: megabytes over a slow line, yet bounded.
inline constexpr int OuiListTimeLimitMs = 10 * 60 * 1000;

// "MAC OUI List Downloaded: <n>".
QString OuiDownloadedText(qint64 bytes);
// The notice of an answer that is not a list: "Error:404=Not Found".
QString OuiHttpErrorText(int status, const QString &reason);

} // namespace mac

// "Get MAC OUI List": fetches the vendor list from the update server through the program's HTTP
// client and stores it as `qrvnoui.txt` in the program directory, with progress in the status
// bar. The file is replaced atomically and only by a whole answer of status 2xx: an error
// status, a transfer that failed, was cut off or was too large keeps the list there was.
// Afterwards the presence display is refreshed ("Resolve Manufacturer's" goes on when the list
// is present), except after a transfer that failed below HTTP.
//
// The HTTP client may be shared with other commands: this controller reacts only to the
// transfers it started.
class OuiDownloadController : public QObject
{
    Q_OBJECT

public:
    // The list goes into the context's program directory; its notices and errors to `view`.
    OuiDownloadController(HttpClient &http, common::ControllerContext context, MacView &view,
                          QObject *parent = nullptr);

    // Where the list is fetched from, and the largest answer taken (a larger one fails).
    void setSource(const QString &url, qint64 maxBytes);
    QString url() const { return m_url; }

    // Starts the download and returns at once. Throws QrvnError when the HTTP client is busy
    // with another request (this download's included) or has no transport.
    void download();
    bool isDownloading() const { return m_active; }

    // Whether `qrvnoui.txt` exists in the program directory (its content is not examined).
    bool isListPresent() const;
    // The presence display after a download: sets the options' vendorListPresent (what the
    // options window shows), a present list switches "Resolve Manufacturer's" on; then emits
    // presenceChanged. At start the options take the presence from the settings engines.
    void refreshPresence();

Q_SIGNALS:
    void presenceChanged(bool present);
    // A download has ended, whatever its outcome (after its notices and the presence display).
    void downloadFinished(bool stored);

private:
    void headersReceived(int status, const QString &reason, qint64 contentLength);
    void dataReceived(qint64 bytes, qint64 total);
    void finished(const common::HttpResult &result);

    HttpClient &m_http;
    common::ControllerContext m_ctx;
    MacView &m_view;
    QString m_url;
    qint64 m_maxBytes = 32 * 1024 * 1024;
    bool m_active = false;
    qint64 m_counter = 0;
};
