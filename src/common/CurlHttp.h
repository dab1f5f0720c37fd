#pragma once
#include "common/HttpClient.h"

#include <QByteArrayView>
#include <QString>

namespace common {

// The real HTTP transport, on libcurl. curl_global_init must have run before the first call
// (main() does it before any thread exists); after that it may run on any thread.
HttpResult CurlHttpGet(const HttpRequest &request, const HttpEvents &events, HttpCancel &cancel);

} // namespace common

// Follows the response heads in the header lines libcurl hands over one at a time. A transfer
// sees several heads when it follows redirections or gets interim (1xx) answers, so every
// status line starts a new head: the Content-Length and reason phrase of an earlier one never
// leak into the next. Lines between heads (chunked trailers) are ignored.
class HttpHeadParser
{
public:
    enum class Step {
        None,      // nothing that changes the head (an ordinary header, a trailer, noise)
        HeadStart, // a status line: a new head begins
        HeadEnd,   // the empty line after a head's headers
    };

    // One header line, its CR LF included or not.
    Step addLine(QByteArrayView line);

    // Of the current (or last) head; 0, empty and -1 before any status line.
    int status() const { return m_status; }
    QString reason() const { return m_reason; }
    // -1 when the head declares no length or one that is not a plain decimal number.
    qint64 contentLength() const { return m_contentLength; }

private:
    bool m_inHead = false;
    int m_status = 0;
    QString m_reason;
    qint64 m_contentLength = -1;
};
