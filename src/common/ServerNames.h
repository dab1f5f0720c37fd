#pragma once

// Host names the program talks to. The lab's DNS server reads these lines to publish its
// records, so keep each on one line in this form.
namespace ServerNames {
// Target of the TTL-1 echo that finds the default gateway: any host beyond the router serves.
inline constexpr char ProbeHost[] = "probe.quorvane.net";
// Update server: vendor list and version list.
inline constexpr char UpdateHost[] = "update.quorvane.net";
inline constexpr char UpdateBaseUrl[] = "http://update.quorvane.net";
// Web pages opened in the user's browser.
inline constexpr char WikiUrl[] = "http://wiki.quorvane.net/";
inline constexpr char HelpUrl[] = "http://wiki.quorvane.net/index.php?title=QRVN";
inline constexpr char ProductUrl[] = "http://www.quorvane.net/";
inline constexpr char BlogUrl[] = "http://blog.quorvane.net/";
} // namespace ServerNames
