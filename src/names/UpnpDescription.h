#pragma once
#include <QByteArrayView>
#include <QString>

#include <optional>

// A UPnP device description document (UPnP Device Architecture 1.1, section 2.3), fetched from
// the location a device gave: what its root device says about itself.

namespace names {

// The largest document read, in bytes; the fetch asks for no more.
inline constexpr qsizetype UpnpDescriptionLimit = 64 * 1024;
// A field longer than this is cut.
inline constexpr int UpnpFieldLimit = 256;

struct UpnpDevice
{
    QString deviceType; // "urn:schemas-upnp-org:device:MediaRenderer:1"
    QString friendlyName;
    QString manufacturer;
    QString modelName;

    bool operator==(const UpnpDevice &) const = default;
};

// Reads the fields of the root device: the direct children of the first "device" element
// under the "root" element (embedded devices do not count), with runs of blanks and control
// characters made one blank, the ends trimmed, each cut to UpnpFieldLimit characters. No
// device (nullopt) when the document is over UpnpDescriptionLimit, declares a document type
// (no entity of any kind is expanded, nor anything fetched), is not well-formed before the
// root device ends, or has no root device.
std::optional<UpnpDevice> ParseUpnpDescription(QByteArrayView document);

// The device type's name: "MediaRenderer" of "urn:schemas-upnp-org:device:MediaRenderer:1",
// the fourth of its colon-separated parts; empty when it has fewer.
QString UpnpDeviceTypeName(const QString &deviceType);

} // namespace names
