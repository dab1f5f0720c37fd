#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The fixed vocabulary of device types and subtypes. Menus and the options window's tree are
// filled from it; host rows and the MAC library hold the captions as plain text and compare
// them only as text.

namespace devices {

struct DeviceSubtype
{
    QString caption;
    bool closesMenu = true; // false leaves the subtype menu open after a click
};

struct DeviceType
{
    QString caption;
    int icon = -1;           // position in the main window's small icon list; -1 for none
    bool closesMenu = false; // whether a click closes the type menu
    QString subtypeMenu;     // objectName of its subtype menu; empty for a type without one
    QList<DeviceSubtype> subtypes;
};

// The ten types in menu order: "Computer", "Server", "Router", "VoIP", "Switch", "Media",
// "Printer", "WiFi", "Other", "Virtualized".
const QList<DeviceType> &DeviceTypes();

// The type with this caption (exact text), nullptr for none.
const DeviceType *FindDeviceType(const QString &caption);

// The type menu's last item: it deletes the host row instead of naming a type.
inline constexpr char RemoveTypeCaption[] = "Remove";

} // namespace devices
