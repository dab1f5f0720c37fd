/*
 * Builds and checks the DNS messages of one MX lookup: a random 16-bit identifier, a
 * single-question query, and an answer decoder that takes hosts only after the identifier and the
 * question match.
 */
#include "sharing/MxMessage.h"

#include "names/DnsMessage.h"

#include <QRandomGenerator>

using namespace sharing;

quint16 sharing::NewMxQueryId()
{
    // bounded(0x10000) covers 0 to 65535, the whole identifier range.
    return quint16(QRandomGenerator::system()->bounded(0x10000));
}

QByteArray sharing::EncodeMxQuery(const QString &domain, quint16 id)
{
    return names::EncodeDnsQuery(id, {names::DnsQuestion{domain.toUtf8(), names::DnsTypeMx, names::DnsClassIn}}, false,
                                 names::DnsRecursion::Desired);
}

QStringList sharing::DecodeMxAnswer(QByteArrayView answer, quint16 id, const QString &domain)
{
    QStringList hosts;
    if (answer.size() > MxAnswerLimit)
        return hosts;
    const std::optional<names::DnsMessage> message = names::ParseDnsResponse(answer, id);
    if (!message || message->questions.size() != 1)
        return hosts;
    // The answer repeats the one question asked, or it answers another.
    const names::DnsQuestion &question = message->questions.first();
    if (!names::SameDnsName(question.name, domain.toUtf8()) || question.type != names::DnsTypeMx ||
        question.cls != names::DnsClassIn)
        return hosts;
    // Also bounded by answerCount, so records after the first answerCount never become hosts: with
    // answerCount 2 and four records, only the first two are read.
    for (qsizetype i = 0; i < message->records.size() && i < message->answerCount; ++i)
        if (message->records[i].type == names::DnsTypeMx)
            hosts << QString::fromLatin1(message->records[i].target);
    return hosts;
}
