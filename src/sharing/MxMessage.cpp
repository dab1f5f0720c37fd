#include "sharing/MxMessage.h"

#include "names/DnsMessage.h"

#include <QRandomGenerator>

quint16 NewMxQueryId()
{
    return quint16(QRandomGenerator::system()->bounded(0x10000));
}

QByteArray EncodeMxQuery(const QString &domain, quint16 id)
{
    return EncodeDnsQuery(id, {DnsQuestion{domain.toUtf8(), DnsTypeMx, DnsClassIn}}, false, DnsRecursion::Desired);
}

QStringList DecodeMxAnswer(QByteArrayView answer, quint16 id, const QString &domain)
{
    QStringList hosts;
    if (answer.size() > MxAnswerLimit)
        return hosts;
    const std::optional<DnsMessage> message = ParseDnsResponse(answer, id);
    if (!message || message->questions.size() != 1)
        return hosts;
    // The answer repeats the one question asked, or it answers another.
    const DnsQuestion &question = message->questions.first();
    if (!SameDnsName(question.name, domain.toUtf8()) || question.type != DnsTypeMx || question.cls != DnsClassIn)
        return hosts;
    for (qsizetype i = 0; i < message->records.size() && i < message->answerCount; ++i)
        if (message->records[i].type == DnsTypeMx)
            hosts << QString::fromLatin1(message->records[i].target);
    return hosts;
}
