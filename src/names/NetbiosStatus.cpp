/*
 * Builds the node status query as raw bytes and reads an answer back into its names table, a
 * computer name, a workgroup and an optional MAC. The answer must echo the query's identifier. Any
 * read past the data ends in the caught ShortReadError and a nullopt.
 */
#include "names/NetbiosStatus.h"

#include "common/ByteReader.h"
#include "names/DnsMessage.h"
#include "net/HardwareAddress.h"

using namespace names;

namespace {

constexpr quint16 TypeNbstat = 0x21;
constexpr quint16 ClassIn = 1;
constexpr int NameEntrySize = 18; // 15 name bytes, the suffix, two flag bytes
constexpr quint16 GroupFlag = 0x8000;

// "*" and fifteen zero bytes in the first-level encoding (RFC 1001 section 14.1): each half of
// each byte as a letter from 'A'.
QByteArray encodedWildcard()
{
    // The leading 32 is the label length: sixteen bytes, each split into two letters, give 32
    // characters. The closing zero ends the name, 34 bytes in all.
    QByteArray name;
    name += char(32);
    const QByteArray raw = QByteArray("*") + QByteArray(15, '\0');
    for (const char c : raw) {
        name += char('A' + (quint8(c) >> 4));
        name += char('A' + (quint8(c) & 0x0F));
    }
    name += '\0';
    return name;
}

QString nameText(QByteArrayView bytes)
{
    QString text;
    // Bytes below 0x20 and 0x7F are dropped and the rest kept as Latin-1. Only trailing blanks go,
    // since names are padded to 15 bytes: "FILESRV" plus eight blanks gives "FILESRV".
    for (const char c : bytes)
        if (quint8(c) >= 0x20 && c != 0x7F)
            text += QLatin1Char(char(c));
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

QByteArray names::NetbiosStatusQuery(quint16 id)
{
    QByteArray query;
    const auto put16 = [&query](quint16 v) {
        query += char(v >> 8);
        query += char(v & 0xFF);
    };
    // The header is twelve big-endian bytes: identifier, flags, one question and no other records.
    // With the 34-byte name, type and class, the query comes to 50 bytes.
    put16(id);
    put16(0); // query, no broadcast: it goes to one host
    put16(1);
    put16(0);
    put16(0);
    put16(0);
    query += encodedWildcard();
    put16(TypeNbstat);
    put16(ClassIn);
    return query;
}

std::optional<NetbiosStatus> names::ParseNetbiosStatus(QByteArrayView answer, quint16 id)
{
    if (answer.size() < 12 || answer.size() > NetbiosAnswerLimit)
        return std::nullopt;
    try {
        ByteReader r(answer);
        if (r.u16be() != id)
            return std::nullopt;
        const quint16 flags = r.u16be();
        // The top bit must mark a response, and the low four bits, the response code, must be
        // zero.
        if ((flags & 0x8000) == 0 || (flags & 0x000F) != 0)
            return std::nullopt;
        const quint16 questions = r.u16be();
        const quint16 answers = r.u16be();
        r.skip(4);
        if (answers == 0)
            return std::nullopt;
        // Answers carry no question; one that does has it stepped over.
        for (int i = 0; i < questions; ++i) {
            qsizetype pos = qsizetype(r.position());
            QByteArray ignored;
            if (!DecodeDnsName(answer, pos, ignored))
                return std::nullopt;
            // DecodeDnsName advances its own position, so the reader is moved there before the
            // question's type and class are skipped.
            r.seek(size_t(pos));
            r.skip(4);
        }
        qsizetype pos = qsizetype(r.position());
        QByteArray owner;
        if (!DecodeDnsName(answer, pos, owner))
            return std::nullopt;
        r.seek(size_t(pos));
        if (r.u16be() != TypeNbstat || r.u16be() != ClassIn)
            return std::nullopt;
        r.skip(4); // time to live
        // A sub-reader bounded by the record's data length keeps the table and MAC reads inside
        // this record.
        ByteReader data = r.sub(r.u16be());
        const int count = data.u8();
        // Checking count × 18 bytes up front rejects a truncated table as a whole; for example, 3
        // names need 54 bytes after the count byte.
        if (!data.has(size_t(count) * NameEntrySize))
            return std::nullopt;
        NetbiosStatus status;
        for (int i = 0; i < count; ++i) {
            NetbiosName entry;
            entry.name = nameText(data.bytes(15));
            entry.suffix = data.u8();
            entry.group = (data.u16be() & GroupFlag) != 0;
            status.names << entry;
        }
        for (const NetbiosName &n : std::as_const(status.names))
            if (!n.group && n.suffix == 0x00 && !n.name.isEmpty()) {
                status.computerName = n.name;
                break;
            }
        if (status.computerName.isEmpty())
            for (const NetbiosName &n : std::as_const(status.names))
                if (!n.group && n.suffix == 0x20 && !n.name.isEmpty()) {
                    status.computerName = n.name;
                    break;
                }
        for (const NetbiosName &n : std::as_const(status.names))
            if (n.group && n.suffix == 0x00 && !n.name.isEmpty()) {
                status.workgroup = n.name;
                break;
            }
        // The MAC is optional: a table ending right at the record's end still gives a status, with
        // mac left empty.
        if (data.has(6)) {
            const QByteArrayView unit = data.bytes(6);
            const QString mac = net::MacText(reinterpret_cast<const unsigned char *>(unit.data()), 6);
            if (mac != QLatin1String(net::NoMacText))
                status.mac = mac;
        }
        return status;
    } catch (const ShortReadError &) {
        return std::nullopt;
    }
}
