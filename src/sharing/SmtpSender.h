#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class NamedWorker;

namespace sharing {

struct SmtpRequest
{
    QString mailHost; // host name or IPv4 address of the receiving server
    quint16 port = 25;
    QString heloDomain;     // the name this host gives in EHLO
    QString envelopeSender; // a bare address, sent in MAIL FROM
    QString recipient;      // a bare address, sent in RCPT TO
    QByteArray message;     // the RFC 5322 text, every line ended by CR LF
};

struct SmtpResult
{
    bool ok = false;
    QString error;          // why it failed, with the server's words when it answered
    int replyCode = 0;      // the server's last reply code, 0 when it gave none
    QString serverReply;    // the server's last 4xx/5xx reply (else its last reply), lines joined by " "
    bool encrypted = false; // the message went over TLS (STARTTLS)
};

// Delivers one message over SMTP (RFC 5321) with libcurl, without authentication: one
// connection attempt, EHLO, MAIL FROM, RCPT TO, DATA (libcurl doubles a "." that starts a line
// and ends the data with CR LF "." CR LF), QUIT. Blocks the calling thread; `cancel`, when set,
// aborts the transfer. A host name, sender or recipient that could change the commands sent
// (a control character, or a host name that is not one) is refused before connecting.
//
// TLS is opportunistic, as between mail servers (RFC 3207, RFC 7435): a server that announces
// STARTTLS gets it, and its certificate is not verified (a mail exchanger's certificate rarely
// names the host an MX record gives); a server without it, or one that declines the command,
// gets the message in plain text as before. Once the server has agreed to STARTTLS, a failed
// handshake fails the delivery with a message that says so: the message is never sent again in
// plain text, since whoever breaks the handshake could otherwise read it.
SmtpResult SendSmtpMessage(const SmtpRequest &request, const std::atomic_bool *cancel = nullptr);

} // namespace sharing

// Runs SendSmtpMessage on its own worker thread ("qrvn-smtp") and reports on the owner's thread: one
// `finished` per request, in order. The destructor aborts a running transfer and joins.
class SmtpSender : public QObject
{
    Q_OBJECT

public:
    explicit SmtpSender(QObject *parent = nullptr);
    ~SmtpSender() override;

    void send(const sharing::SmtpRequest &request);

Q_SIGNALS:
    void finished(const sharing::SmtpResult &result);

private:
    std::shared_ptr<std::atomic_bool> m_cancel;
    std::unique_ptr<NamedWorker> m_worker;
};
