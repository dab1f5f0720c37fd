#pragma once
#include "sharing/MXResolver.h"
#include "sharing/SmtpSender.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace sharing {

// One report to deliver: the subject and body lines are sent as they are.
struct MailRequest
{
    QString recipient;
    QString subject;
    QStringList bodyLines;
};

struct MailResult
{
    bool ok = false;
    QString recipient;
    QString mailHost;       // the MX host the message went to (empty when none was found)
    QString error;          // the message for the error box when delivery failed
    bool encrypted = false; // the message went over TLS
};

} // namespace sharing

// Delivers a report to the recipient's mail server. Windows hold this interface; tests hand in
// a fake.
class MailDeliveryEngine : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Returns at once; `finished` follows once per request.
    virtual void start(const sharing::MailRequest &request) = 0;
    virtual bool isBusy() const = 0;

Q_SIGNALS:
    void finished(const sharing::MailResult &result);
};

namespace sharing {

struct MailDeliveryConfig
{
    MxResolverConfig mx;
    quint16 smtpPort = 25;
    QString senderAddress; // envelope sender and From address
    QString heloDomain;    // the name given in EHLO and in the Message-ID
};

// resolv.conf and UDP for the MX query, port 25, and qrvn-report@<this host's name> as sender
// (see ReportSenderAddress).
MailDeliveryConfig SystemMailDeliveryConfig();

} // namespace sharing

// Finds the recipient domain's mail hosts with one MX query and sends the message to the first
// one (in answer order) over SMTP: no other host is tried. Both steps run on worker threads.
class MailDelivery : public MailDeliveryEngine
{
    Q_OBJECT

public:
    explicit MailDelivery(sharing::MailDeliveryConfig config, QObject *parent = nullptr);

    void start(const sharing::MailRequest &request) override;
    bool isBusy() const override { return m_busy; }

private:
    void mailHostsFound(const sharing::MxResult &result);
    void sent(const sharing::SmtpResult &result);
    void finish(const sharing::MailResult &result);

    sharing::MailDeliveryConfig m_config;
    MxLookup m_mx;
    SmtpSender m_smtp;
    sharing::MailRequest m_request;
    QString m_mailHost;
    bool m_busy = false;
};
