#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The SSDP search of UPnP devices (UPnP Device Architecture 1.1, section 1.3): the one search
// message sent to the link's multicast group and the reading of the answers, HTTP-like heads
// in single datagrams from any device on the network.

namespace names {

inline constexpr char SsdpGroup[] = "239.255.255.250";
inline constexpr quint16 SsdpPort = 1900;
// The largest answer read, in bytes; an answer is one datagram with a head only.
inline constexpr qsizetype SsdpAnswerLimit = 4096;
// A header value longer than this makes the answer unreadable.
inline constexpr qsizetype SsdpValueLimit = 1024;

// The search for root devices, each of which answers once with its description's location;
// `waitSeconds` is the MX header, the longest a device may delay its answer (1 to 5).
QByteArray SsdpSearchMessage(int waitSeconds = 1);

struct SsdpAnswer
{
    QString location; // LOCATION: the description document's URL
    QString st;       // ST: what the answer is for
    QString usn;      // USN: the device's unique service name
    QString server;   // SERVER: the device's operating system and product
};

// Reads a search answer: a status line "HTTP/1.x 200 ...", header lines up to an empty line or
// the end, separated by CR LF or LF; header names without regard to case, values trimmed, the
// first of repeated headers counts. No answer (nullopt) when the datagram is empty or over
// SsdpAnswerLimit, the status line is another (announcements, errors), a header value is over
// SsdpValueLimit or holds control characters, or LOCATION is missing.
std::optional<SsdpAnswer> ParseSsdpAnswer(QByteArrayView datagram);

// The description URL to fetch for an answer that came from `address` (dotted IPv4), when the
// location is a valid http URL whose host is that very address, so that an answer cannot send
// the program to another host: "http://<address>:<port><path>[?<query>]" with the port always
// written (80 when the location has none), the path and query percent-encoded and any fragment
// dropped. Empty otherwise.
QString DescriptionUrl(const SsdpAnswer &answer, const QString &address);

} // namespace names
