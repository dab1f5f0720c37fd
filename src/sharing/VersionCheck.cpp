/*
 * Turns the HTTP client's result for the version list into an outcome. Each GET that start issues
 * reaches EvaluateVersionAnswer through VersionAnswerOf and is judged against the stored own
 * version.
 */
#include "sharing/VersionCheck.h"

#include <QCoreApplication>

using namespace sharing;

VersionAnswer sharing::VersionAnswerOf(const common::HttpResult &result)
{
    VersionAnswer answer;
    answer.status = result.status;
    answer.reason = result.reason;
    answer.body = result.body;
    // received() false means no HTTP answer arrived, so the client's text, or a generic one,
    // becomes the error.
    if (!result.received())
        answer.error = result.errorText.isEmpty()
                           ? QCoreApplication::translate("VersionCheck", "The transfer of the version list failed")
                           : result.errorText;
    return answer;
}

VersionCheck::VersionCheck(common::HttpTransport transport, QString url, QString ownVersion, QObject *parent)
    : QObject(parent), m_http(std::move(transport)), m_url(std::move(url)), m_ownVersion(std::move(ownVersion))
{
    connect(&m_http, &HttpClient::finished, this, [this](const common::HttpResult &result) {
        Q_EMIT finished(EvaluateVersionAnswer(VersionAnswerOf(result), m_ownVersion));
    });
}

bool VersionCheck::start()
{
    // Refused while the client is busy; isRunning reports the same state.
    if (m_http.isBusy())
        return false;
    common::HttpRequest request;
    request.url = m_url;
    request.timeLimitMs = VersionListTimeLimitMs;
    m_http.get(request);
    return true;
}
