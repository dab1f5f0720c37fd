#pragma once
#include "names/DnsMessage.h"

#include <QString>
#include <QStringList>

// What a host says about itself over multicast DNS when asked directly (unicast to its port
// 5353 from another port: a "legacy unicast" query, RFC 6762 section 6.7, which the responder
// answers to the asking port with the query's identifier).

namespace names {

inline constexpr quint16 MdnsPort = 5353;
inline constexpr char ServiceEnumerationName[] = "_services._dns-sd._udp.local";

// The query for the host's own name: PTR of its reverse-address name.
QByteArray MdnsReverseQuery(quint16 id, quint32 address);
// The query for the service types the host advertises (RFC 6763 section 9).
QByteArray MdnsServicesQuery(quint16 id);
// The query for the model the host states under "<host>._device-info._tcp.local" (TXT), for
// the host name "<host>.local" a reverse answer gave; empty when the name cannot be encoded.
QByteArray MdnsDeviceInfoQuery(quint16 id, const QString &hostName);

// Texts from answers are shown in the list: control characters are dropped, the text is
// decoded as UTF-8 (invalid bytes become U+FFFD) and cut to MaxShownNameLength characters.
inline constexpr int MaxShownNameLength = 255;
QString ShownText(QByteArrayView bytes);

// The host name a reverse answer gives for `address` (a PTR record whose owner is the
// address's reverse name, compared without case), "box.local"; empty when there is none. A
// name ending in "." is returned without it.
QString MdnsHostName(const DnsMessage &answer, quint32 address);

// The service types an answer to the services query lists, "_ipp._tcp", in answer order and
// each once: the PTR records of the enumeration name whose target is "_<name>._tcp.local" or
// "_<name>._udp.local"; other targets are ignored.
QStringList MdnsServiceTypes(const DnsMessage &answer);

// The value of "model=" in a TXT record under a "._device-info._tcp.local" name; empty when
// there is none.
QString MdnsDeviceModel(const DnsMessage &answer);

} // namespace names
