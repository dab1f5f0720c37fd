#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>

// A scripted SMTP server on 127.0.0.1 for the tests of the SMTP client (RFC 5321). It serves
// on the thread that runs the event loop (the test's), while the client blocks on its worker.
// It keeps the commands and the DATA bytes exactly as received, dot-stuffing included. Given a
// certificate and key it announces STARTTLS (RFC 3207) and does TLS when asked.
class FakeSmtpServer : public QObject
{
public:
    // The reply to RCPT TO; another reply makes the server refuse the recipient.
    QByteArray rcptReply = "250 2.1.5 OK";
    // With both set, EHLO announces STARTTLS.
    QSslCertificate certificate;
    QSslKey key;
    // Agrees to STARTTLS, then sends bytes that are no TLS: the handshake fails.
    bool breakHandshake = false;

    FakeSmtpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                s->write("220 fake.test ESMTP\r\n");
                connect(s, &QTcpSocket::readyRead, this, [this, s] { readFrom(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> commands;  // every command line, without CR LF
    QList<QByteArray> messages;  // the raw DATA of each accepted message, up to "CRLF.CRLF"
    QList<bool> messagesOverTls; // for each message: it came over TLS

private:
    // Hands out QSslSocket connections, so that any of them can turn to TLS.
    class Server : public QTcpServer
    {
    protected:
        void incomingConnection(qintptr descriptor) override
        {
            auto *socket = new QSslSocket(this);
            socket->setSocketDescriptor(descriptor);
            addPendingConnection(socket);
        }
    };

    bool offersTls() const { return !certificate.isNull() && !key.isNull(); }

    void readFrom(QTcpSocket *s)
    {
        m_buffer += s->readAll();
        for (;;) {
            if (m_inData) {
                const qsizetype end = m_buffer.indexOf("\r\n.\r\n");
                if (end < 0)
                    return;
                messages << m_buffer.left(end + 2);
                messagesOverTls << static_cast<QSslSocket *>(s)->isEncrypted();
                m_buffer.remove(0, end + 5);
                m_inData = false;
                s->write("250 2.0.0 queued as 1\r\n");
                continue;
            }
            const qsizetype eol = m_buffer.indexOf("\r\n");
            if (eol < 0)
                return;
            const QByteArray line = m_buffer.left(eol);
            m_buffer.remove(0, eol + 2);
            commands << line;
            const QByteArray verb = line.left(4).toUpper();
            auto *ssl = static_cast<QSslSocket *>(s);
            if (verb == "EHLO")
                s->write(offersTls() && !ssl->isEncrypted() ? "250-fake.test\r\n250-STARTTLS\r\n250 8BITMIME\r\n"
                                                            : "250-fake.test\r\n250 8BITMIME\r\n");
            else if (line.toUpper() == "STARTTLS" && offersTls() && !ssl->isEncrypted()) {
                s->write("220 2.0.0 Ready to start TLS\r\n");
                // RFC 3207 section 4.2: nothing said before the handshake counts after it.
                m_buffer.clear();
                if (breakHandshake) {
                    s->write("this is not TLS\r\n\r\n");
                    s->disconnectFromHost();
                    return;
                }
                ssl->setLocalCertificate(certificate);
                ssl->setPrivateKey(key);
                ssl->setPeerVerifyMode(QSslSocket::VerifyNone);
                ssl->startServerEncryption();
                return;
            } else if (verb == "HELO" || verb == "MAIL" || verb == "RSET" || verb == "NOOP")
                s->write("250 OK\r\n");
            else if (verb == "RCPT")
                s->write(rcptReply + "\r\n");
            else if (verb == "DATA") {
                s->write("354 End data with <CR><LF>.<CR><LF>\r\n");
                m_inData = true;
            } else if (verb == "QUIT") {
                s->write("221 Bye\r\n");
                s->disconnectFromHost();
            } else
                s->write("500 unknown command\r\n");
        }
    }

    Server m_server;
    QByteArray m_buffer;
    bool m_inData = false;
};
