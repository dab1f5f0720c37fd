#pragma once
// Positions in the main window's small icon list (16 by 16, resources/icons/small/NN.svg, NN the
// position). Menus, the type table and the column table name a picture by its position; a
// position without a file shows no picture.
namespace SmallIcon {

inline constexpr int None = -1;

// The device types' pictures, also used where the type menu is reached.
inline constexpr int Virtualized = 1;
inline constexpr int VoIP = 4;
inline constexpr int Media = 7;
inline constexpr int Server = 8;
inline constexpr int Computer = 9;
inline constexpr int Switch = 10;
inline constexpr int WiFi = 16;
inline constexpr int Router = 17;
inline constexpr int Printer = 18;

inline constexpr int Report = 2; // a stored report in the Reports menu
inline constexpr int Time = 23;  // the round trip columns, "Time" and "TTL"
inline constexpr int Status = 24;
inline constexpr int ReportTitle = 25;
inline constexpr int DeviceIp = 28;
inline constexpr int Ports = 30;
inline constexpr int Remove = 31;
inline constexpr int Mac = 32;
inline constexpr int AddToMacLibrary = 33;
inline constexpr int Copy = 34;

// The device type columns and the grouping by type show the switch.
inline constexpr int DeviceType = Switch;
// The host menu's "Device Type" item, which opens the type menu.
inline constexpr int DeviceTypeItem = Virtualized;

// How many positions the list has.
inline constexpr int Count = 35;

} // namespace SmallIcon
