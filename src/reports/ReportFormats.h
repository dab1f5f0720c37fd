#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>

class HostListModel;

namespace reports {

// What a JSON export says about the scan beside its hosts.
struct ScanFacts
{
    QString network;    // "192.0.2.0", or a range as written the one way ("198.18.0.0/16")
    QDateTime scanTime; // when the scan began; invalid gives null
    QString version;    // the program version
};

// The host list as one JSON object:
//   {"network": "192.0.2.0", "scan_time": "2026-12-13T04:10:00+00:00", "version": "0.1.0.1",
//    "hosts": [{"address": "192.0.2.1", "name": "nas.local", "name_source": "mDNS",
//               "names": [{"name": "nas.local", "source": "mDNS"}, {"name": "NAS", "source": "NetBIOS"}],
//               "time_ms": 3, "ttl": 64, "status": "Gateway", "type": null, "subtype": null,
//               "suggested_type": "Server", "suggested_subtype": "Storage", "ports": [22, 80],
//               "mac": "02-00-5E-10-00-01", "vendor": null, "found": "echo"}, ...]}
// "name" is the "DNS" cell as the list shows it, "name_source" where it came from ("DNS",
// "mDNS", "NetBIOS", "UPnP"; a name no device gave is "DNS"), "names" every name the host is
// known by, the shown one first. "suggested_type" and "suggested_subtype" are what the host's
// announcements suggest while "type" is empty; null otherwise.
// Empty cells are null; a time or TTL that is not a number (a host found by ARP only) is null;
// a MAC the retrieval could not find is null. "found" is "arp" for hosts that answered ARP but
// not the echo, else "echo". Hosts of every group, in list order. UTF-8, indented, LF line ends.
QByteArray HostListJson(const HostListModel &list, const ScanFacts &facts);

// The host list as aligned plain text for a terminal: a header of captions, then one line a
// host. Columns empty in every row are left out ("Device IP" always stays); columns are
// separated by two spaces, lines end with LF and carry no trailing blanks.
QByteArray HostListText(const HostListModel &list);

} // namespace reports
