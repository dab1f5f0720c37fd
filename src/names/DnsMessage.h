#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <optional>

// DNS messages as unicast servers and multicast DNS responders send them (RFC 1035 section 4,
// RFC 6762): plain
// functions over bytes, with no socket and no thread, so that tests and the fuzzer reach them
// directly. The answers come from any device on the network and are read strictly inside
// their bounds.

namespace names {

inline constexpr quint16 DnsTypeA = 1;
inline constexpr quint16 DnsTypePtr = 12;
inline constexpr quint16 DnsTypeMx = 15;
inline constexpr quint16 DnsTypeTxt = 16;
inline constexpr quint16 DnsTypeSrv = 33;
inline constexpr quint16 DnsClassIn = 1;

// The largest message decoded, in bytes (RFC 6762 section 17 allows 9000 on the wire).
inline constexpr qsizetype DnsMessageLimit = 9000;
// Records read from one message at most; the rest is ignored.
inline constexpr int DnsRecordLimit = 256;

// Decodes the name stored at `position` in `message`: its labels joined by ".", as bytes.
// On success returns true and moves `position` right after the name as stored (after its zero
// byte, or after the pointer that ends it). Returns false, and leaves `position` and `name`
// unchanged, when the name runs past the message, a compression pointer does not point before
// the labels it ends (which rules out loops), or the name is over 255 bytes on the wire.
bool DecodeDnsName(QByteArrayView message, qsizetype &position, QByteArray &name);

// Two names are the same with ASCII letters folded, and nothing else (RFC 4343 section 3).
bool SameDnsName(QByteArrayView a, QByteArrayView b);

struct DnsQuestion
{
    QByteArray name;
    quint16 type = DnsTypePtr;
    quint16 cls = DnsClassIn;
};

struct DnsRecord
{
    QByteArray owner;
    quint16 type = 0;
    quint16 cls = 0; // without the multicast cache-flush bit
    quint32 ttl = 0;
    QByteArray target;       // PTR: the name pointed to; SRV: the target host; MX: the exchange
    quint16 port = 0;        // SRV
    QList<QByteArray> texts; // TXT: its character strings
    quint32 ipv4 = 0;        // A: the address, host byte order
};

struct DnsMessage
{
    quint16 id = 0;
    quint16 flags = 0;
    QList<DnsQuestion> questions;
    // The answer, authority and additional records in message order; records of types other
    // than A, PTR, MX, SRV and TXT are kept with their owner and type only.
    QList<DnsRecord> records;
    // How many of the header's records belong to the answer section (the first of `records`).
    int answerCount = 0;
    // The message ended early or held a malformed record: the records before it are kept.
    bool truncated = false;
};

// Reads the response to the query `id`. No message (nullopt) when it is shorter than a header
// or over DnsMessageLimit, is not a response, carries another identifier, another operation
// code than a standard query, or a response code other than 0. A record whose data does not
// fit its declared length, or that runs past the end, ends the reading with `truncated` set.
std::optional<DnsMessage> ParseDnsResponse(QByteArrayView message, quint16 id);

// One query holding `questions`; with `unicastResponse` each asks for a unicast answer (the top
// bit of the class, RFC 6762 section 5.4). Recursion is desired of a server (`recursion`), not
// of a device that answers for itself. Returns the empty
// array when a name cannot be encoded: an empty label, a label over 63 bytes or a name over
// 255 bytes.
enum class DnsRecursion { NotDesired, Desired };
QByteArray EncodeDnsQuery(quint16 id, const QList<DnsQuestion> &questions, bool unicastResponse = false,
                          DnsRecursion recursion = DnsRecursion::NotDesired);

// The reverse-lookup name of an IPv4 address (host byte order): "4.3.2.1.in-addr.arpa".
QByteArray ReverseAddressName(quint32 address);

} // namespace names
