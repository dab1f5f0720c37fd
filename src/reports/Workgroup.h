#pragma once
#include <QString>

// The workgroup or domain this computer belongs to, for the report title: Samba's "workgroup"
// setting, else the DNS domain of the resolver configuration, else empty.

namespace reports {

// The "workgroup" parameter of the [global] section of an smb.conf text (parameter names ignore
// letter case and spaces, lines starting with "#" or ";" are comments, a line ending in "\"
// continues on the next; the last setting counts). Empty when it has none.
QString WorkgroupFromSmbConf(const QString &text);

// The domain of a resolv.conf text: the last "domain" or "search" line decides (as the resolver
// does), and for "search" its first name counts. Empty when it has none.
QString DnsDomainFromResolvConf(const QString &text);

// Reads the two files; any file that is missing or unreadable counts as saying nothing.
QString GetWorkgroupName(const QString &smbConfPath = QStringLiteral("/etc/samba/smb.conf"),
                         const QString &resolvConfPath = QStringLiteral("/etc/resolv.conf"));

} // namespace reports
