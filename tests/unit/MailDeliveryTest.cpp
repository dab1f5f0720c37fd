/*
 * Runs MailDelivery end to end against a loopback DNS responder and a fake SMTP server.
 * loopbackConfig points the MX lookup at the responder and the SMTP connection at the fake
 * server's port. deliver starts one request and waits for the finished signal, whose first
 * argument carries the MailResult. The tests check the MX query that was sent, the SMTP commands
 * and message text, the error when no exchange exists, and the refusal of a second request made
 * while one is running.
 */
#include "sharing/MailDelivery.h"

#include "DnsTestServer.h"
#include "FakeSmtpServer.h"
#include "QtTestApp.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sharing;

using namespace dnstest;

namespace {

// The answer to `query` with these exchanges (its identifier and question copied).
QByteArray answerTo(const QByteArray &query, const QList<QByteArray> &exchanges)
{
    // Copies the query's two identifier bytes and its question (everything from byte 12), then
    // writes the counts: one question, one answer per exchange, and no authority or additional
    // records.
    QByteArray out = query.left(2) + char(0x81) + char(0x80) + u16(1) + u16(quint16(exchanges.size())) + u16(0) +
                     u16(0) + query.mid(12);
    // Every exchange gets preference 10, so only the answer order separates them.
    for (const QByteArray &e : exchanges)
        out += mx(10, name(e));
    return out;
}

MailDeliveryConfig loopbackConfig(quint16 dnsPort, quint16 smtpPort)
{
    MailDeliveryConfig config;
    config.mx.systemServer = [] { return QStringLiteral("127.0.0.1"); };
    config.mx.exchange = [dnsPort](const QString &server, const QByteArray &query) {
        return UdpDnsExchange(server, dnsPort, query, 1000);
    };
    config.smtpPort = smtpPort;
    config.senderAddress = QStringLiteral("qrvn-report@ws.example.org");
    config.heloDomain = QStringLiteral("ws.example.org");
    return config;
}

MailResult deliver(MailDelivery &delivery, const MailRequest &request)
{
    // The spy is attached before start, so a signal emitted during start is still recorded.
    QSignalSpy finished(&delivery, &MailDeliveryEngine::finished);
    delivery.start(request);
    EXPECT_TRUE(delivery.isBusy());
    // After 60 seconds without a signal, a failed result with the error "no result" is returned in
    // place of one from the delivery.
    if (!finished.wait(60000))
        return MailResult{false, {}, {}, QStringLiteral("no result")};
    EXPECT_FALSE(delivery.isBusy());
    return finished.at(0).at(0).value<MailResult>();
}

} // namespace

TEST(MailDelivery, LooksUpTheMxAndSendsToTheFirstHost)
{
    EnsureQtApp();
    FakeSmtpServer smtp;
    // The first exchange is this host; the second would fail if it were tried.
    Responder dns([](const QByteArray &q) { return QList<QByteArray>{answerTo(q, {"127.0.0.1", "unused.invalid"})}; });
    MailDelivery delivery(loopbackConfig(dns.port(), smtp.port()));
    const MailRequest request{QStringLiteral("\"net admin\"@mail.example.org"),
                              QStringLiteral("qRVN v1.2.3.4 Report"),
                              {QStringLiteral("qRVN,1.2.3.4"), QStringLiteral("Office"), QStringLiteral(",192.0.2.7")}};
    const MailResult result = deliver(delivery, request);
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_EQ(result.mailHost, QStringLiteral("127.0.0.1"));

    ASSERT_EQ(dns.queries().size(), 1);
    // Bytes 12 to 29 of the query hold the encoded question name: "mail.example.org" takes
    // 1+4+1+7+1+3+1 = 18 bytes, which shows the lookup used the recipient's domain.
    EXPECT_EQ(dns.queries().at(0).mid(12, 18), name("mail.example.org"));
    EXPECT_TRUE(smtp.commands.contains("MAIL FROM:<qrvn-report@ws.example.org>"));
    EXPECT_TRUE(smtp.commands.contains("RCPT TO:<\"net admin\"@mail.example.org>"));
    ASSERT_EQ(smtp.messages.size(), 1);
    const QByteArray &m = smtp.messages.at(0);
    EXPECT_TRUE(m.contains("\r\nFrom: QRVN Report <qrvn-report@ws.example.org>\r\n"));
    EXPECT_TRUE(m.contains("\r\nTo: \"net admin\"@mail.example.org\r\n"));
    EXPECT_TRUE(m.contains("\r\nSubject: qRVN v1.2.3.4 Report\r\n"));
    EXPECT_TRUE(m.contains("\r\nMessage-ID: <"));
    // The body follows the blank line after the headers, with each request line ending in CRLF.
    EXPECT_TRUE(m.endsWith("\r\n\r\nqRVN,1.2.3.4\r\nOffice\r\n,192.0.2.7\r\n"));
}

TEST(MailDelivery, NoMailHostIsAnErrorNamingTheDomain)
{
    EnsureQtApp();
    FakeSmtpServer smtp;
    Responder dns([](const QByteArray &q) { return QList<QByteArray>{answerTo(q, {})}; });
    MailDelivery delivery(loopbackConfig(dns.port(), smtp.port()));
    const MailResult result = deliver(delivery, {QStringLiteral("a@nomx.example.org"), QStringLiteral("s"), {}});
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.mailHost.isEmpty());
    EXPECT_TRUE(result.error.contains(QStringLiteral("\"nomx.example.org\""))) << qPrintable(result.error);
    EXPECT_TRUE(smtp.commands.isEmpty());
}

TEST(MailDelivery, ASecondRequestWhileBusyIsRefused)
{
    EnsureQtApp();
    FakeSmtpServer smtp;
    Responder dns([](const QByteArray &q) { return QList<QByteArray>{answerTo(q, {"127.0.0.1"})}; });
    MailDelivery delivery(loopbackConfig(dns.port(), smtp.port()));
    QSignalSpy finished(&delivery, &MailDeliveryEngine::finished);
    delivery.start({QStringLiteral("a@example.org"), QStringLiteral("s"), {QStringLiteral("1")}});
    // The second start arrives while the first is still running, so its refusal is emitted first,
    // ahead of the first delivery's result, as the indices below expect.
    delivery.start({QStringLiteral("b@example.org"), QStringLiteral("s"), {QStringLiteral("2")}});
    // Waits at most twice and stops early once both signals have arrived.
    for (int i = 0; i < 2 && finished.size() < 2; ++i)
        finished.wait(30000);
    ASSERT_EQ(finished.size(), 2);
    const auto refused = finished.at(0).at(0).value<MailResult>();
    const auto sent = finished.at(1).at(0).value<MailResult>();
    EXPECT_EQ(refused.recipient, QStringLiteral("b@example.org"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(sent.recipient, QStringLiteral("a@example.org"));
    EXPECT_TRUE(sent.ok) << qPrintable(sent.error);
    EXPECT_EQ(smtp.messages.size(), 1);
}
