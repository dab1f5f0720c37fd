/*
 * Builds the fixed table of device types and subtypes once, on first use, and finds a type in it
 * by exact caption. FindDeviceType walks the same static list, so the pointers it returns stay
 * valid until the program exits.
 */
#include "devices/DeviceTypes.h"

#include "common/SmallIcons.h"

using namespace devices;

namespace {

// Each subtype made here has closesMenu true; a subtype that must leave its menu open is appended
// separately, as "SubNotebook" is below.
QList<DeviceSubtype> closing(std::initializer_list<const char *> captions)
{
    QList<DeviceSubtype> subtypes;
    for (const char *caption : captions)
        subtypes.append({QString::fromUtf8(caption), true});
    return subtypes;
}

} // namespace

const QList<DeviceType> &devices::DeviceTypes()
{
    // A function-local static filled by a lambda that is called at once, so it is built on the
    // first call only and every later call returns the same list.
    static const QList<DeviceType> types = [] {
        QList<DeviceSubtype> computer = closing({"PC", "Laptop", "Notebook"});
        // Lets the user try another subtype of the same type without reopening the menu.
        computer.append({QStringLiteral("SubNotebook"), false});
        // "Router" and "Printer" have no subtype menu: they close the type menu and carry an empty
        // menu name and no subtypes. "WiFi Bridge" is a subtype of both "VoIP" and "WiFi".
        return QList<DeviceType>{
            {QStringLiteral("Computer"), SmallIcon::Computer, false, QStringLiteral("ComputerPopup"), computer},
            {QStringLiteral("Server"), SmallIcon::Server, false, QStringLiteral("ServerPopup"),
             closing({"Storage", "Web Server", "FTP Server"})},
            {QStringLiteral("Router"), SmallIcon::Router, true, {}, {}},
            {QStringLiteral("VoIP"), SmallIcon::VoIP, false, QStringLiteral("VoIPPopUp"),
             closing({"IP Phone", "ATA", "VoIP Gateway", "IP PBX", "WiFi Bridge"})},
            {QStringLiteral("Switch"), SmallIcon::Switch, false, QStringLiteral("SwitchPopup"),
             closing({"Unmanaged Switch", "Smart Switch", "Managed Switch"})},
            {QStringLiteral("Media"), SmallIcon::Media, false, QStringLiteral("MediaPopUp"),
             closing({"Audio Renderer", "Audio/Video Renderer", "IP Camera", "TV"})},
            {QStringLiteral("Printer"), SmallIcon::Printer, true, {}, {}},
            {QStringLiteral("WiFi"), SmallIcon::WiFi, false, QStringLiteral("WiFiPopup"),
             closing({"Access Point", "WiFi Bridge", "WiFi Repeater", "WiFi Router"})},
            {QStringLiteral("Other"), SmallIcon::None, false, QStringLiteral("OtherPopUp"),
             closing({"Game Console", "USB To Ethernet", "PDA", "Mobile Phone", "Embedded Computer"})},
            {QStringLiteral("Virtualized"), SmallIcon::Virtualized, false, QStringLiteral("VirtualPopUp"),
             closing({"VMWare Server", "VMWare Workstation", "Bochs", "XEN"})},
        };
    }();
    return types;
}

// A linear, case-sensitive scan in menu order; the first type with the caption is returned.
const DeviceType *devices::FindDeviceType(const QString &caption)
{
    for (const DeviceType &type : DeviceTypes()) {
        if (type.caption == caption)
            return &type;
    }
    return nullptr;
}
