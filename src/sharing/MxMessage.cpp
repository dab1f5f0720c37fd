#include "sharing/MxMessage.h"

#include "names/DnsMessage.h"

#include <QRandomGenerator>

namespace {

constexpr quint16 TypeMx = 15;
constexpr quint16 ClassIn = 1;
constexpr int HeaderSize = 12;
constexpr int MaxLabel = 63;     // RFC 1035 section 2.3.4
constexpr int MaxNameWire = 255; // RFC 1035 section 2.3.4: length octets and labels together

// Thrown by the reader when the answer ends early or a name is malformed: it ends the decoding.
struct EndOfDecoding
{};

// Reads the answer strictly inside its bounds.
class AnswerReader
{
public:
    explicit AnswerReader(QByteArrayView data) : m_data(data) {}

    quint8 at(qsizetype position) const
    {
        if (position < 0 || position >= m_data.size())
            throw EndOfDecoding();
        return quint8(m_data[position]);
    }
    quint8 u8() { return at(m_pos++); }
    quint16 u16()
    {
        const quint16 high = at(m_pos);
        const quint16 low = at(m_pos + 1);
        m_pos += 2;
        return quint16(high << 8 | low);
    }
    void skip(qsizetype count)
    {
        if (count < 0 || count > m_data.size() - m_pos)
            throw EndOfDecoding();
        m_pos += count;
    }
    qsizetype pos() const { return m_pos; }
    void seek(qsizetype position) { m_pos = position; }
    QByteArrayView data() const { return m_data; }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

bool isPointer(quint8 b)
{
    return (b & 0xC0) == 0xC0;
}

// Steps over a stored name: labels up to the zero byte, or up to and including a pointer.
void skipName(AnswerReader &r)
{
    for (;;) {
        const quint8 b = r.u8();
        if (b == 0)
            return;
        if (isPointer(b)) {
            r.u8();
            return;
        }
        r.skip(b);
    }
}

// Decodes the name stored at the reader's position and leaves the reader right after it as
// stored; a malformed name ends the decoding.
QByteArray decodeName(AnswerReader &r)
{
    qsizetype pos = r.pos();
    QByteArray name;
    if (!DecodeDnsName(r.data(), pos, name))
        throw EndOfDecoding();
    r.seek(pos);
    return name;
}

} // namespace

quint16 NewMxQueryId()
{
    return quint16(QRandomGenerator::system()->bounded(0x10000));
}

QByteArray EncodeMxQuery(const QString &domain, quint16 id)
{
    const QByteArray text = domain.toUtf8();
    const QList<QByteArray> labels = text.split('.');
    QByteArray name;
    for (const QByteArray &label : labels) {
        if (label.isEmpty() || label.size() > MaxLabel)
            return {};
        name += char(label.size());
        name += label;
    }
    name += '\0';
    if (name.size() > MaxNameWire)
        return {};

    QByteArray query;
    query.reserve(HeaderSize + name.size() + 4);
    const auto put16 = [&query](quint16 v) {
        query += char(v >> 8);
        query += char(v & 0xFF);
    };
    put16(id);
    query += char(0x01); // QR 0, opcode 0 (standard query), AA 0, TC 0, RD 1
    query += char(0x00); // RA, Z and RCODE 0
    put16(1);            // one question
    put16(0);
    put16(0);
    put16(0);
    query += name;
    put16(TypeMx);
    put16(ClassIn);
    return query;
}

QStringList DecodeMxAnswer(QByteArrayView answer, quint16 id, const QString &domain)
{
    QStringList hosts;
    if (answer.size() <= 11 || answer.size() > MxAnswerLimit)
        return hosts;
    AnswerReader r(answer);
    try {
        if (r.u16() != id)
            return hosts;
        if ((r.u8() & 0x80) == 0) // QR: a query is no answer
            return hosts;
        if ((r.u8() & 0x0F) != 0)
            return hosts;
        if (r.u16() != 1) // the answer repeats our one question
            return hosts;
        const quint16 answerCount = r.u16();
        r.skip(4);
        if (!SameDnsName(decodeName(r), domain.toUtf8()))
            return hosts;
        if (r.u16() != TypeMx || r.u16() != ClassIn)
            return hosts;
        for (int i = 0; i < answerCount; ++i) {
            skipName(r);
            const quint16 type = r.u16();
            r.skip(2 + 4); // class, time to live
            const quint16 dataLength = r.u16();
            if (type != TypeMx) {
                r.skip(dataLength);
                continue;
            }
            r.skip(2); // preference: the answer's order is kept instead
            hosts << QString::fromLatin1(decodeName(r));
        }
    } catch (const EndOfDecoding &) {
        // The hosts decoded before the fault stay.
    }
    return hosts;
}
