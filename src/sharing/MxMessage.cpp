#include "sharing/MxMessage.h"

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
    QByteArrayView bytes(qsizetype position, qsizetype count) const
    {
        if (count < 0 || position < 0 || count > m_data.size() - position)
            throw EndOfDecoding();
        return m_data.sliced(position, count);
    }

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
// stored (after its zero byte, or after the pointer that ends it).
QByteArray decodeName(AnswerReader &r)
{
    QByteArray name;
    qsizetype pos = r.pos();
    qsizetype runStart = pos; // where the labels being read now begin
    qsizetype storedEnd = -1;
    int wireLength = 1; // the final zero byte
    for (;;) {
        const quint8 b = r.at(pos);
        if (b == 0) {
            if (storedEnd < 0)
                storedEnd = pos + 1;
            break;
        }
        if (isPointer(b)) {
            const qsizetype target = qsizetype(b & 0x3F) << 8 | r.at(pos + 1);
            if (storedEnd < 0)
                storedEnd = pos + 2;
            // RFC 1035 section 4.1.4 points to a prior occurrence. Requiring every pointer to
            // land before the labels it ends makes the targets strictly decrease, so a loop
            // cannot form.
            if (target >= runStart)
                throw EndOfDecoding();
            pos = runStart = target;
            continue;
        }
        // Any other byte is a label length (lengths 64..191 included, as they stand).
        wireLength += 1 + b;
        if (wireLength > MaxNameWire)
            throw EndOfDecoding();
        const QByteArrayView label = r.bytes(pos + 1, b);
        if (!name.isEmpty())
            name += '.';
        name += label;
        pos += 1 + b;
    }
    r.seek(storedEnd);
    return name;
}

// DNS names match with ASCII letters folded, and nothing else (RFC 4343 section 3).
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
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
        if (!sameName(decodeName(r), domain.toUtf8()))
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
