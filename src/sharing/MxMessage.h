#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

// The DNS messages of the MX resolver (RFC 1035 section 4): plain functions over bytes, with no
// socket and no thread, so that tests and the fuzzer reach them directly.

namespace sharing {

// A fresh identifier for one query, from the system's random source. The answer must carry it
// back; a forger who does not see the query has to guess it (RFC 5452 section 4.3).
quint16 NewMxQueryId();
// The largest answer the resolver decodes, in bytes.
inline constexpr qsizetype MxAnswerLimit = 2049;

// One standard query, recursion desired, for the MX records of `domain`: 18 + n bytes for a
// domain of n characters. The domain is encoded as it stands (no change of case); every "."
// and the end of the text close a label. Returns the empty array when the domain cannot be
// encoded: an empty label (two dots, a leading or final dot), a label over 63 bytes or a name
// over 255 bytes (RFC 1035 section 2.3.4).
QByteArray EncodeMxQuery(const QString &domain, quint16 id);

// The exchange host names of the MX records of the answer to the query `id` for `domain`, in
// answer order (not by preference). No hosts when the answer is empty or over MxAnswerLimit
// bytes, has 11 bytes or fewer, is not a response, carries another identifier or a response
// code other than 0, or does not repeat the question asked: exactly one question, `domain`
// (letters compared without regard to case, RFC 4343), type MX, class IN (RFC 5452 section
// 9.1). Records of other types are skipped. Decoding
// never reads past the answer: a record or name that would run past its end, a compression
// pointer that does not point before the labels it ends (a loop), a label of an extended type
// (first byte 0x40 to 0xBF) or a name over 255 bytes ends the decoding, and the hosts decoded
// before stay. Names are read by DecodeDnsName (names/DnsMessage.h).
QStringList DecodeMxAnswer(QByteArrayView answer, quint16 id, const QString &domain);

} // namespace sharing
