#include "devices/DeviceTypes.h"

namespace {

QList<DeviceSubtype> closing(std::initializer_list<const char *> captions)
{
    QList<DeviceSubtype> subtypes;
    for (const char *caption : captions)
        subtypes.append({QString::fromUtf8(caption), true});
    return subtypes;
}

} // namespace

const QList<DeviceType> &DeviceTypes()
{
    static const QList<DeviceType> types = [] {
        QList<DeviceSubtype> computer = closing({"PC", "Laptop", "Notebook"});
        // Lets the user try another subtype of the same type without reopening the menu.
        computer.append({QStringLiteral("SubNotebook"), false});
        return QList<DeviceType>{
            {QStringLiteral("Computer"), 9, false, QStringLiteral("ComputerPopup"), computer},
            {QStringLiteral("Server"), 8, false, QStringLiteral("ServerPopup"),
             closing({"Storage", "Web Server", "FTP Server"})},
            {QStringLiteral("Router"), 17, true, {}, {}},
            {QStringLiteral("VoIP"), 4, false, QStringLiteral("VoIPPopUp"),
             closing({"IP Phone", "ATA", "VoIP Gateway", "IP PBX", "WiFi Bridge"})},
            {QStringLiteral("Switch"), 10, false, QStringLiteral("SwitchPopup"),
             closing({"Unmanaged Switch", "Smart Switch", "Managed Switch"})},
            {QStringLiteral("Media"), 7, false, QStringLiteral("MediaPopUp"),
             closing({"Audio Renderer", "Audio/Video Renderer", "IP Camera", "TV"})},
            {QStringLiteral("Printer"), 18, true, {}, {}},
            {QStringLiteral("WiFi"), 16, false, QStringLiteral("WiFiPopup"),
             closing({"Access Point", "WiFi Bridge", "WiFi Repeater", "WiFi Router"})},
            {QStringLiteral("Other"), -1, false, QStringLiteral("OtherPopUp"),
             closing({"Game Console", "USB To Ethernet", "PDA", "Mobile Phone", "Embedded Computer"})},
            {QStringLiteral("Virtualized"), 1, false, QStringLiteral("VirtualPopUp"),
             closing({"VMWare Server", "VMWare Workstation", "Bochs", "XEN"})},
        };
    }();
    return types;
}

const DeviceType *FindDeviceType(const QString &caption)
{
    for (const DeviceType &type : DeviceTypes()) {
        if (type.caption == caption)
            return &type;
    }
    return nullptr;
}
