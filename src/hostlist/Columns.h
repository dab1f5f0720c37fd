#pragma once
#include <QLatin1String>

// The host list's column captions. Cells are found through these (ColumnIndex), never by a fixed
// position: a report may carry its columns in another order.
namespace Column {
inline constexpr QLatin1String Default("Default");
inline constexpr QLatin1String Status("Status");
inline constexpr QLatin1String DeviceIp("Device IP");
inline constexpr QLatin1String Dns("DNS");
inline constexpr QLatin1String Time("Time");
inline constexpr QLatin1String Ttl("TTL");
inline constexpr QLatin1String DeviceType("Device Type");
inline constexpr QLatin1String SubType("Sub Type");
inline constexpr QLatin1String Ports("Ports");
inline constexpr QLatin1String Mac("MAC");
inline constexpr QLatin1String MacOui("MAC OUI");
} // namespace Column
