/*
 * Decodes DNS responses and encodes DNS queries as plain bytes. ParseDnsResponse checks the
 * header, then reads the questions and records through a Reader whose reads all check bounds and
 * throw EndOfMessage on overrun; the parse catches that, keeps the records read so far and sets
 * truncated. Each record's data goes to readData through a view cut at the record's declared end.
 * Both the Reader and readData decode names with DecodeDnsName. EncodeDnsQuery writes the header
 * and the length-prefixed labels of each question.
 */
#include "names/DnsMessage.h"

using namespace names;

namespace {

constexpr int HeaderSize = 12;
constexpr int MaxLabel = 63;     // RFC 1035 section 2.3.4
constexpr int MaxNameWire = 255; // RFC 1035 section 2.3.4: length octets and labels together

// Thrown by the reader when the message ends early or a name is malformed.
struct EndOfMessage
{};

class Reader
{
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    quint8 u8()
    {
        // Every read checks the end first, so a short message unwinds through the throw to the
        // catch in ParseDnsResponse instead of reading past the data.
        if (m_pos >= m_data.size())
            throw EndOfMessage();
        return quint8(m_data[m_pos++]);
    }
    quint16 u16()
    {
        // The high byte is read into its own variable first, so the two u8 calls run in network
        // order: bytes 0x12 0x34 give 0x1234.
        const quint16 high = u8();
        return quint16(high << 8 | u8());
    }
    quint32 u32()
    {
        const quint32 high = u16();
        return high << 16 | u16();
    }
    void skip(qsizetype count)
    {
        // Compares against the bytes left rather than adding to m_pos, and rejects a negative
        // count, so m_pos always stays within the data.
        if (count < 0 || count > m_data.size() - m_pos)
            throw EndOfMessage();
        m_pos += count;
    }
    QByteArray name()
    {
        QByteArray out;
        // DecodeDnsName moves m_pos past the name as stored, including a pointer's two bytes; a
        // malformed name becomes the same EndOfMessage as an early end.
        if (!DecodeDnsName(m_data, m_pos, out))
            throw EndOfMessage();
        return out;
    }
    qsizetype pos() const { return m_pos; }
    QByteArrayView data() const { return m_data; }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

bool isPointer(quint8 b)
{
    // Only both top bits set mark a pointer; the 0x40 and 0x80 forms are rejected by the
    // label-length check.
    return (b & 0xC0) == 0xC0;
}

// The record's data read through a view of its declared length only, so that a name inside
// it cannot run into the next record. Names in the data may still point back into the message.
void readData(DnsRecord &record, QByteArrayView message, qsizetype start, quint16 length)
{
    // Pointer targets must lie before the labels they end, so they also fall inside this view.
    const QByteArrayView bounded = message.first(start + length);
    qsizetype pos = start;
    switch (record.type) {
    case DnsTypeA:
        if (length != 4)
            throw EndOfMessage();
        // Big-endian accumulation: bytes 192 168 1 2 give 0xC0A80102. The caller's skip has
        // already proved all four bytes are in the message.
        for (int i = 0; i < 4; ++i)
            record.ipv4 = record.ipv4 << 8 | quint8(message[start + i]);
        break;
    case DnsTypePtr:
        if (!DecodeDnsName(bounded, pos, record.target))
            throw EndOfMessage();
        break;
    case DnsTypeMx:
        if (length < 3)
            throw EndOfMessage();
        // Two bytes of preference come first; length < 3 rejects data too short to hold them plus
        // at least a zero byte.
        pos = start + 2; // the preference: callers keep the answer's order
        if (!DecodeDnsName(bounded, pos, record.target))
            throw EndOfMessage();
        break;
    case DnsTypeSrv: {
        if (length < 7)
            throw EndOfMessage();
        // SRV data is priority, weight and port in two bytes each, then the target, so the port is
        // bytes 4 and 5.
        record.port = quint16(quint8(message[start + 4]) << 8 | quint8(message[start + 5]));
        pos = start + 6;
        if (!DecodeDnsName(bounded, pos, record.target))
            throw EndOfMessage();
        break;
    }
    case DnsTypeTxt:
        while (pos < start + length) {
            const quint8 size = quint8(message[pos]);
            // Each string needs its length byte plus size bytes: with 4 bytes left, size 3 fits
            // and size 4 throws.
            if (size > start + length - pos - 1)
                throw EndOfMessage();
            record.texts << message.sliced(pos + 1, size).toByteArray();
            pos += 1 + size;
        }
        break;
    default:
        break;
    }
}

} // namespace

bool names::DecodeDnsName(QByteArrayView message, qsizetype &position, QByteArray &name)
{
    QByteArray out;
    qsizetype pos = position;
    qsizetype runStart = pos; // where the labels being read now begin
    // Where the caller continues is fixed by the first pointer or the zero byte; following a
    // pointer elsewhere must not move it.
    qsizetype storedEnd = -1;
    // Each label adds 1 plus its length: "a.bc" costs 1 + 2 + 3 = 6.
    int wireLength = 1; // the final zero byte
    for (;;) {
        if (pos < 0 || pos >= message.size())
            return false;
        const quint8 b = quint8(message[pos]);
        if (b == 0) {
            if (storedEnd < 0)
                storedEnd = pos + 1;
            break;
        }
        if (isPointer(b)) {
            if (pos + 1 >= message.size())
                return false;
            // A 14-bit offset from the low six bits and the next byte: 0xC0 0x0C gives 12, the
            // first byte after the header.
            const qsizetype target = qsizetype(b & 0x3F) << 8 | quint8(message[pos + 1]);
            if (storedEnd < 0)
                storedEnd = pos + 2;
            // A pointer goes to a prior occurrence (RFC 1035 section 4.1.4). Requiring every
            // pointer to land before the labels it ends makes the targets strictly decrease,
            // so a loop cannot form.
            if (target >= runStart)
                return false;
            // The next pointer must then land below this target.
            pos = runStart = target;
            continue;
        }
        if (b > MaxLabel) // 0x40 and 0x80: extended label types nobody sends
            return false;
        wireLength += 1 + b;
        // The second test keeps the label's bytes inside the message.
        if (wireLength > MaxNameWire || b > message.size() - pos - 1)
            return false;
        if (!out.isEmpty())
            out += '.';
        out += message.sliced(pos + 1, b);
        pos += 1 + b;
    }
    // Only a successful decode writes back, which is why the work is done on copies.
    position = storedEnd;
    name = out;
    return true;
}

bool names::SameDnsName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    // Only A–Z is folded; every other byte, including those of 0x80 and above, must match exactly.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

std::optional<DnsMessage> names::ParseDnsResponse(QByteArrayView message, quint16 id)
{
    // With at least 12 bytes, the six header reads below cannot throw, so they can stay outside
    // the try.
    if (message.size() < HeaderSize || message.size() > DnsMessageLimit)
        return std::nullopt;
    Reader r(message);
    DnsMessage out;
    out.id = r.u16();
    out.flags = r.u16();
    if (out.id != id)
        return std::nullopt;
    // 0x8000 is the response bit.
    if ((out.flags & 0x8000) == 0) // a query is no answer
        return std::nullopt;
    if ((out.flags & 0x7800) != 0 || (out.flags & 0x000F) != 0) // opcode, response code
        return std::nullopt;
    const int questions = r.u16();
    out.answerCount = r.u16();
    // Answer, authority and additional counts are summed and read in that order; three 16-bit
    // counts always fit in an int.
    const int recordCount = out.answerCount + r.u16() + r.u16();
    try {
        for (int i = 0; i < questions; ++i) {
            DnsQuestion q;
            q.name = r.name();
            q.type = r.u16();
            // The top bit of the class is masked because multicast DNS uses it as a flag.
            q.cls = r.u16() & 0x7FFF;
            out.questions << q;
        }
        for (int i = 0; i < recordCount && i < DnsRecordLimit; ++i) {
            DnsRecord record;
            record.owner = r.name();
            record.type = r.u16();
            record.cls = r.u16() & 0x7FFF;
            record.ttl = r.u32();
            const quint16 length = r.u16();
            const qsizetype start = r.pos();
            // Skipping first proves the whole data lies inside the message, so readData may index
            // it directly.
            r.skip(length);
            readData(record, message, start, length);
            out.records << record;
        }
    } catch (const EndOfMessage &) {
        out.truncated = true;
    }
    return out;
}

QByteArray names::EncodeDnsQuery(quint16 id, const QList<DnsQuestion> &questions, bool unicastResponse,
                                 DnsRecursion recursion)
{
    QByteArray query;
    const auto put16 = [&query](quint16 v) {
        query += char(v >> 8);
        query += char(v & 0xFF);
    };
    put16(id);
    // 0x0100 is the recursion-desired bit; opcode and response bit stay 0 for a standard query.
    put16(recursion == DnsRecursion::Desired ? 0x0100 : 0); // standard query
    put16(quint16(questions.size()));
    put16(0);
    put16(0);
    put16(0);
    for (const DnsQuestion &q : questions) {
        QByteArray name;
        // Splitting on '.' turns a trailing dot or an empty name into an empty label, which is
        // rejected.
        for (const QByteArray &label : q.name.split('.')) {
            if (label.isEmpty() || label.size() > MaxLabel)
                return {};
            name += char(label.size());
            name += label;
        }
        name += '\0';
        if (name.size() > MaxNameWire)
            return {};
        query += name;
        put16(q.type);
        // The class's top bit requests a unicast answer.
        put16(quint16(q.cls | (unicastResponse ? 0x8000 : 0)));
    }
    return query;
}

QByteArray names::ReverseAddressName(quint32 address)
{
    return QByteArray::number(address & 0xFF) + '.' + QByteArray::number(address >> 8 & 0xFF) + '.' +
           QByteArray::number(address >> 16 & 0xFF) + '.' + QByteArray::number(address >> 24) + ".in-addr.arpa";
}
