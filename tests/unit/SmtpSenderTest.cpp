#include "sharing/SmtpSender.h"

#include "FakeSmtpServer.h"
#include "QtTestApp.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sharing;

namespace {

// Every test shares this envelope, so the expected EHLO, MAIL FROM and RCPT TO lines can be
// written out literally; only the port and the message vary.
SmtpRequest requestTo(quint16 port, const QByteArray &message)
{
    SmtpRequest r;
    r.mailHost = QStringLiteral("127.0.0.1");
    r.port = port;
    r.heloDomain = QStringLiteral("ws.example.org");
    r.envelopeSender = QStringLiteral("qrvn-report@ws.example.org");
    r.recipient = QStringLiteral("admin@example.org");
    r.message = message;
    return r;
}

SmtpResult sendAndWait(SmtpSender &sender, const SmtpRequest &request)
{
    // The spy records each finished emission with its arguments, which the result is later read
    // from.
    QSignalSpy finished(&sender, &SmtpSender::finished);
    sender.send(request);
    // The 60 s bound keeps a stuck exchange from hanging the run; a timeout turns into a failed
    // result whose error text then shows in the caller's assertion.
    if (!finished.wait(60000))
        return SmtpResult{false, QStringLiteral("no result"), 0, {}};
    // The first emission, then its first signal argument, unpacked from the QVariant the spy
    // stores.
    return finished.at(0).at(0).value<SmtpResult>();
}

// A self-signed certificate and its key, made for this test run only.
struct ThrowawayTls
{
    QSslCertificate certificate;
    QSslKey key;
    QString error;
};

// Runs openssl to write an EC P-256 key and a one-day self-signed certificate for CN fake.test,
// then reads both back into memory; on any failure error says why, and callers assert that it is
// empty.
ThrowawayTls MakeThrowawayTls()
{
    ThrowawayTls tls;
    // The directory and its files are removed when this function returns, so both are read before
    // then.
    QTemporaryDir dir;
    QProcess openssl;
    // Merged channels let readAll() return openssl's error output for the failure message.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), dir.filePath(QStringLiteral("key.pem")), QStringLiteral("-out"),
                   dir.filePath(QStringLiteral("cert.pem")), QStringLiteral("-days"), QStringLiteral("1"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=fake.test")});
    // A timeout and a nonzero exit both end here; 30 s leaves room for slow key generation.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        tls.error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(openssl.readAll());
        return tls;
    }
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(dir.filePath(QStringLiteral("cert.pem")));
    QFile keyFile(dir.filePath(QStringLiteral("key.pem")));
    if (certificates.isEmpty() || !keyFile.open(QIODevice::ReadOnly)) {
        tls.error = QStringLiteral("openssl wrote no certificate or key");
        return tls;
    }
    tls.certificate = certificates.first();
    // The key was written as EC and without a passphrase (-nodes), so it is read back as an EC key
    // with none.
    tls.key = QSslKey(keyFile.readAll(), QSsl::Ec);
    if (tls.key.isNull())
        tls.error = QStringLiteral("the key does not read back");
    return tls;
}

} // namespace

TEST(SmtpSender, DeliversWithDotStuffingAndTheEndOfData)
{
    EnsureQtApp();
    FakeSmtpServer server;
    SmtpSender sender;
    // ".title" becomes "..title", "..two" becomes "...two", and "last", which has no line end,
    // gains CR LF, as the expected data below shows.
    const QByteArray message = "Subject: t\r\n\r\nqRVN,1.2.3.4\r\n.title\r\n..two\r\nlast";
    const SmtpResult result = sendAndWait(sender, requestTo(server.port(), message));
    ASSERT_TRUE(result.ok) << qPrintable(result.error);

    ASSERT_GE(server.commands.size(), 4);
    EXPECT_EQ(server.commands.at(0), QByteArray("EHLO ws.example.org"));
    // Either form passes, so the test holds whether or not the sender asks for 8BITMIME.
    EXPECT_TRUE(server.commands.contains("MAIL FROM:<qrvn-report@ws.example.org>") ||
                server.commands.contains("MAIL FROM:<qrvn-report@ws.example.org> BODY=8BITMIME"));
    EXPECT_TRUE(server.commands.contains("RCPT TO:<admin@example.org>"));
    EXPECT_TRUE(server.commands.contains("DATA"));
    // RFC 5321 section 4.5.2: a line starting with "." gets one more; the data ends in CR LF.
    ASSERT_EQ(server.messages.size(), 1);
    EXPECT_EQ(server.messages.at(0), QByteArray("Subject: t\r\n\r\nqRVN,1.2.3.4\r\n..title\r\n...two\r\nlast\r\n"));
    // A server that does not announce STARTTLS gets the message in plain text, as ever.
    EXPECT_FALSE(server.commands.contains("STARTTLS"));
    // One flag per received message, telling whether it arrived over TLS.
    EXPECT_EQ(server.messagesOverTls, QList<bool>{false});
    EXPECT_FALSE(result.encrypted);
}

TEST(SmtpSender, AServerThatAnnouncesStartTlsGetsTheMessageOverTls)
{
    EnsureQtApp();
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS backend here";
    const ThrowawayTls tls = MakeThrowawayTls();
    ASSERT_TRUE(tls.error.isEmpty()) << qPrintable(tls.error);
    FakeSmtpServer server;
    server.certificate = tls.certificate;
    server.key = tls.key;
    SmtpSender sender;
    const QByteArray message = "Subject: t\r\n\r\nqRVN,1.2.3.4\r\n.title\r\n";
    // The certificate is self-signed and names another host: opportunistic TLS takes it.
    const SmtpResult result = sendAndWait(sender, requestTo(server.port(), message));
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_TRUE(result.encrypted);

    // RFC 3207: EHLO, STARTTLS, the handshake, EHLO again, then the mail.
    ASSERT_GE(server.commands.size(), 3);
    EXPECT_EQ(server.commands.mid(0, 3), (QList<QByteArray>{"EHLO ws.example.org", "STARTTLS", "EHLO ws.example.org"}));
    ASSERT_EQ(server.messages.size(), 1);
    EXPECT_EQ(server.messages.at(0), QByteArray("Subject: t\r\n\r\nqRVN,1.2.3.4\r\n..title\r\n"));
    // The single message must have come over the encrypted connection.
    EXPECT_EQ(server.messagesOverTls, QList<bool>{true});
}

TEST(SmtpSender, AFailedHandshakeIsNeverFollowedByPlainText)
{
    EnsureQtApp();
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS backend here";
    const ThrowawayTls tls = MakeThrowawayTls();
    ASSERT_TRUE(tls.error.isEmpty()) << qPrintable(tls.error);
    FakeSmtpServer server;
    server.certificate = tls.certificate;
    server.key = tls.key;
    // Set so that the TLS handshake after STARTTLS fails, as the expectations below rely on.
    server.breakHandshake = true;
    SmtpSender sender;
    const SmtpResult result = sendAndWait(sender, requestTo(server.port(), "Subject: t\r\n\r\nsecret\r\n"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.encrypted);
    EXPECT_TRUE(result.error.contains(QStringLiteral("STARTTLS"))) << qPrintable(result.error);
    EXPECT_TRUE(result.error.contains(QStringLiteral("not sent unencrypted"))) << qPrintable(result.error);
    // Lets the server handle anything still queued before its records are read, so a late command
    // from the sender would show up.
    QCoreApplication::processEvents();
    // Nothing after STARTTLS: no sender, no recipient, no message, on this or another connection.
    EXPECT_EQ(server.commands, (QList<QByteArray>{"EHLO ws.example.org", "STARTTLS"}));
    EXPECT_TRUE(server.messages.isEmpty());
}

TEST(SmtpSender, ServerRefusalCarriesTheServersWords)
{
    EnsureQtApp();
    FakeSmtpServer server;
    // Only the RCPT TO reply is replaced; both its 550 code and its text must reach the result.
    server.rcptReply = "550 5.1.1 <admin@example.org>: Recipient address rejected: User unknown";
    SmtpSender sender;
    const SmtpResult result = sendAndWait(sender, requestTo(server.port(), "Subject: t\r\n\r\nx\r\n"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.replyCode, 550);
    EXPECT_TRUE(result.error.contains(QStringLiteral("Recipient address rejected: User unknown")))
        << qPrintable(result.error);
    // The error also names the mail host, so the user sees which server refused.
    EXPECT_TRUE(result.error.contains(QStringLiteral("127.0.0.1"))) << qPrintable(result.error);
    EXPECT_TRUE(server.messages.isEmpty());
}

TEST(SmtpSender, RefusedConnectionIsAnError)
{
    EnsureQtApp();
    quint16 closedPort = 0;
    {
        // Listening on port 0 takes a free port; the probe closes on leaving this scope, leaving
        // that port with no listener.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    // The free function is used here instead of an SmtpSender object and returns the result
    // directly.
    const SmtpResult result = SendSmtpMessage(requestTo(closedPort, "x\r\n"));
    EXPECT_FALSE(result.ok);
    // No server ever replied, so there is no reply code.
    EXPECT_EQ(result.replyCode, 0);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("Cannot send the eMail through 127.0.0.1: ")))
        << qPrintable(result.error);
}

TEST(SmtpSender, InputThatWouldChangeTheCommandsIsRefusedBeforeConnecting)
{
    EnsureQtApp();
    FakeSmtpServer server;
    struct Case
    {
        const char *what;
        std::function<void(SmtpRequest &)> change;
    };
    // Each case spoils one field of an otherwise valid request: line breaks that could inject
    // commands, empty fields, a host with URL or user parts, and a greeting name with a space.
    const QList<Case> cases = {
        {"LF in the recipient",
         [](SmtpRequest &r) { r.recipient = QStringLiteral("\"a\nRCPT TO:<b@evil.example>\"@example.org"); }},
        {"CR in the sender", [](SmtpRequest &r) { r.envelopeSender = QStringLiteral("a\r@example.org"); }},
        {"empty recipient", [](SmtpRequest &r) { r.recipient.clear(); }},
        {"URL in the mail host", [](SmtpRequest &r) { r.mailHost = QStringLiteral("evil.example/x?y#"); }},
        {"user part in the mail host", [](SmtpRequest &r) { r.mailHost = QStringLiteral("user@127.0.0.1"); }},
        {"empty mail host", [](SmtpRequest &r) { r.mailHost.clear(); }},
        {"space in the greeting name", [](SmtpRequest &r) { r.heloDomain = QStringLiteral("a b"); }},
    };
    for (const Case &c : cases) {
        // A fresh valid request per case, so only one field differs at a time.
        SmtpRequest r = requestTo(server.port(), "x\r\n");
        c.change(r);
        const SmtpResult result = SendSmtpMessage(r);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("Cannot send the eMail"))) << c.what;
    }
    // Handles any pending connection before the server's record is read.
    QCoreApplication::processEvents();
    // The server saw no command at all, so every check ran before connecting.
    EXPECT_TRUE(server.commands.isEmpty());
}
