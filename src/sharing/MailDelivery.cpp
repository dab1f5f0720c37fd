/*
 * Delivers one report in two asynchronous steps that share m_request, m_mailHost and m_busy. start
 * records the request and asks MxLookup for the recipient domain's mail hosts. mailHostsFound
 * builds the message for the first host and hands it to SmtpSender. A lookup without hosts, or
 * sent, ends in finish. The constructor wires both step signals once, and a second start is
 * refused until finish clears m_busy.
 */
#include "sharing/MailDelivery.h"

#include "sharing/Email.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>
#include <QUuid>

using namespace sharing;

MailDeliveryConfig sharing::SystemMailDeliveryConfig()
{
    MailDeliveryConfig config;
    config.mx = SystemMxResolverConfig();
    config.senderAddress = ReportSenderAddress(QSysInfo::machineHostName());
    config.heloDomain = EmailDomain(config.senderAddress);
    return config;
}

MailDelivery::MailDelivery(MailDeliveryConfig config, QObject *parent)
    : MailDeliveryEngine(parent), m_config(std::move(config)), m_mx(m_config.mx)
{
    connect(&m_mx, &MxLookup::finished, this, &MailDelivery::mailHostsFound);
    connect(&m_smtp, &SmtpSender::finished, this, &MailDelivery::sent);
}

void MailDelivery::start(const MailRequest &request)
{
    // A refusal still produces exactly one finished, queued so it arrives after start returns. It
    // leaves the running request's state untouched.
    if (m_busy) {
        MailResult refused;
        refused.recipient = request.recipient;
        refused.error = QCoreApplication::translate("MailDelivery", "The previous eMail is still being sent");
        QMetaObject::invokeMethod(
            this, [this, refused] { Q_EMIT finished(refused); }, Qt::QueuedConnection);
        return;
    }
    m_busy = true;
    m_request = request;
    m_mailHost.clear();
    m_mx.start({EmailDomain(request.recipient)});
}

void MailDelivery::mailHostsFound(const MxResult &result)
{
    if (result.hosts.isEmpty()) {
        MailResult r;
        r.recipient = m_request.recipient;
        r.error = QStringLiteral("Cannot send the eMail: no mail server found for the domain \"%1\" "
                                 "(the DNS server %2 gave no MX record). Check the address.")
                      .arg(result.domain, result.server.isEmpty() ? QStringLiteral("-") : result.server);
        finish(r);
        return;
    }
    // Only the first host in answer order is used. A failure there is reported and not retried on
    // the others.
    m_mailHost = result.hosts.first();

    MailMessage message;
    message.fromName = QString::fromLatin1(ReportSenderName);
    message.fromAddress = m_config.senderAddress;
    message.to = m_request.recipient;
    message.subject = m_request.subject;
    message.bodyLines = m_request.bodyLines;
    message.date = QDateTime::currentDateTime();
    // The Message-ID is a fresh UUID without braces, followed by the EHLO domain that the SMTP
    // greeting also uses.
    message.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char('@') + m_config.heloDomain;

    SmtpRequest smtp;
    smtp.mailHost = m_mailHost;
    smtp.port = m_config.smtpPort;
    smtp.heloDomain = m_config.heloDomain;
    smtp.envelopeSender = m_config.senderAddress;
    smtp.recipient = m_request.recipient;
    smtp.message = ComposeMessage(message);
    m_smtp.send(smtp);
}

void MailDelivery::sent(const SmtpResult &result)
{
    MailResult r;
    r.ok = result.ok;
    r.recipient = m_request.recipient;
    r.mailHost = m_mailHost;
    r.error = result.error;
    r.encrypted = result.encrypted;
    finish(r);
}

void MailDelivery::finish(const MailResult &result)
{
    // Cleared before emitting, so a slot connected to finished may start the next request at once.
    m_busy = false;
    Q_EMIT finished(result);
}
