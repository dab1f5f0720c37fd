#include "sharing/SmtpSender.h"

#include "FakeSmtpServer.h"
#include "QtTestApp.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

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
    QSignalSpy finished(&sender, &SmtpSender::finished);
    sender.send(request);
    if (!finished.wait(60000))
        return SmtpResult{false, QStringLiteral("no result"), 0, {}};
    return finished.at(0).at(0).value<SmtpResult>();
}

} // namespace

TEST(SmtpSender, DeliversWithDotStuffingAndTheEndOfData)
{
    EnsureQtApp();
    FakeSmtpServer server;
    SmtpSender sender;
    const QByteArray message = "Subject: t\r\n\r\nqRVN,1.2.3.4\r\n.title\r\n..two\r\nlast";
    const SmtpResult result = sendAndWait(sender, requestTo(server.port(), message));
    ASSERT_TRUE(result.ok) << qPrintable(result.error);

    ASSERT_GE(server.commands.size(), 4);
    EXPECT_EQ(server.commands.at(0), QByteArray("EHLO ws.example.org"));
    EXPECT_TRUE(server.commands.contains("MAIL FROM:<qrvn-report@ws.example.org>") ||
                server.commands.contains("MAIL FROM:<qrvn-report@ws.example.org> BODY=8BITMIME"));
    EXPECT_TRUE(server.commands.contains("RCPT TO:<admin@example.org>"));
    EXPECT_TRUE(server.commands.contains("DATA"));
    // RFC 5321 section 4.5.2: a line starting with "." gets one more; the data ends in CR LF.
    ASSERT_EQ(server.messages.size(), 1);
    EXPECT_EQ(server.messages.at(0), QByteArray("Subject: t\r\n\r\nqRVN,1.2.3.4\r\n..title\r\n...two\r\nlast\r\n"));
}

TEST(SmtpSender, ServerRefusalCarriesTheServersWords)
{
    EnsureQtApp();
    FakeSmtpServer server;
    server.rcptReply = "550 5.1.1 <admin@example.org>: Recipient address rejected: User unknown";
    SmtpSender sender;
    const SmtpResult result = sendAndWait(sender, requestTo(server.port(), "Subject: t\r\n\r\nx\r\n"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.replyCode, 550);
    EXPECT_TRUE(result.error.contains(QStringLiteral("Recipient address rejected: User unknown"))) << qPrintable(result.error);
    EXPECT_TRUE(result.error.contains(QStringLiteral("127.0.0.1"))) << qPrintable(result.error);
    EXPECT_TRUE(server.messages.isEmpty());
}

TEST(SmtpSender, RefusedConnectionIsAnError)
{
    EnsureQtApp();
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const SmtpResult result = SendSmtpMessage(requestTo(closedPort, "x\r\n"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.replyCode, 0);
    EXPECT_TRUE(result.error.startsWith(QStringLiteral("Cannot send the eMail through 127.0.0.1: "))) << qPrintable(result.error);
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
    const QList<Case> cases = {
        {"LF in the recipient", [](SmtpRequest &r) { r.recipient = QStringLiteral("\"a\nRCPT TO:<b@evil.example>\"@example.org"); }},
        {"CR in the sender", [](SmtpRequest &r) { r.envelopeSender = QStringLiteral("a\r@example.org"); }},
        {"empty recipient", [](SmtpRequest &r) { r.recipient.clear(); }},
        {"URL in the mail host", [](SmtpRequest &r) { r.mailHost = QStringLiteral("evil.example/x?y#"); }},
        {"user part in the mail host", [](SmtpRequest &r) { r.mailHost = QStringLiteral("user@127.0.0.1"); }},
        {"empty mail host", [](SmtpRequest &r) { r.mailHost.clear(); }},
        {"space in the greeting name", [](SmtpRequest &r) { r.heloDomain = QStringLiteral("a b"); }},
    };
    for (const Case &c : cases) {
        SmtpRequest r = requestTo(server.port(), "x\r\n");
        c.change(r);
        const SmtpResult result = SendSmtpMessage(r);
        EXPECT_FALSE(result.ok) << c.what;
        EXPECT_TRUE(result.error.startsWith(QStringLiteral("Cannot send the eMail"))) << c.what;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.commands.isEmpty());
}
