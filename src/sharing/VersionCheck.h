#pragma once
#include "common/HttpClient.h"
#include "sharing/VersionHelper.h"

#include <QObject>
#include <QString>

namespace sharing {

// The longest the version list's transfer may take: two short lines.
inline constexpr int VersionListTimeLimitMs = 30 * 1000;

// What the HTTP client's result means for the check: a failure below HTTP (no name, no
// connection, a broken or oversized answer, too many redirections) carries the client's
// description and no status to trust.
VersionAnswer VersionAnswerOf(const common::HttpResult &result);

} // namespace sharing

// The version check's transfer: one GET of the version list through its own HTTP client, on the
// client's worker thread, judged by EvaluateVersionAnswer against the program's own version.
// One check at a time; each started check ends in exactly one `finished`.
class VersionCheck : public QObject
{
    Q_OBJECT

public:
    VersionCheck(common::HttpTransport transport, QString url, QString ownVersion, QObject *parent = nullptr);

    // Starts the check and returns at once. False, and nothing starts, while a check runs.
    // Throws QrvnError when there is no transport.
    bool start();
    bool isRunning() const { return m_http.isBusy(); }
    QString url() const { return m_url; }

Q_SIGNALS:
    void finished(const sharing::VersionCheckOutcome &outcome);

private:
    HttpClient m_http;
    QString m_url;
    QString m_ownVersion;
};
