#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

// The NetBIOS node status exchange (RFC 1002 sections 4.2.17 and 4.2.18): the query for the
// names table of one host, sent to its UDP port 137, and the answer's reading. Answers come
// from any device on the network and are read strictly inside their bounds.

namespace names {

inline constexpr quint16 NetbiosNamePort = 137;
// The largest answer read: a full table of 255 names and its statistics fit in it.
inline constexpr qsizetype NetbiosAnswerLimit = 4096;

// The node status query for the wildcard name "*": 50 bytes.
QByteArray NetbiosStatusQuery(quint16 id);

struct NetbiosName
{
    QString name;      // the 15 name bytes with trailing blanks removed (Latin-1, controls dropped)
    quint8 suffix = 0; // the 16th byte: 0x00 workstation or domain, 0x20 file server, ...
    bool group = false;

    bool operator==(const NetbiosName &) const = default;
};

struct NetbiosStatus
{
    QList<NetbiosName> names; // as the table lists them
    // The first unique name with suffix 0x00, else the first unique one with 0x20; empty when
    // the table has neither.
    QString computerName;
    // The first group name with suffix 0x00; empty when none.
    QString workgroup;
    // The unit identifier after the table as MAC text; empty when the answer omits it or it is
    // all zero (Samba sends zeros).
    QString mac;
};

// Reads the answer to the query `id`. No status (nullopt) when the answer is shorter than a
// header or over NetbiosAnswerLimit, is not a response, carries another identifier, a response
// code other than 0, has no answer record, or its first record is not a node status record
// (type 0x21, class IN) or holds fewer bytes than the table it declares.
std::optional<NetbiosStatus> ParseNetbiosStatus(QByteArrayView answer, quint16 id);

} // namespace names
