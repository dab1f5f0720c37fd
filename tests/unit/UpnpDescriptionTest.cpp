/*
 * Checks that ParseUpnpDescription reads the four root-device fields of a UPnP description and
 * gives no device for documents it must refuse, and that UpnpDeviceTypeName takes one part of a
 * device type. The document helper wraps the given fields in a root and specVersion, so each case
 * states only what differs. The cases are tables run in a loop, each tagged with its name for
 * failure messages.
 */
#include "names/UpnpDescription.h"

#include <gtest/gtest.h>

using namespace names;

namespace {

// The prolog defaults to an XML declaration; an empty one, or one with a document type
// declaration, lets a case test those.
QByteArray document(const QByteArray &deviceFields, const QByteArray &prolog = "<?xml version=\"1.0\"?>\n")
{
    return prolog +
           "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
           "<specVersion><major>1</major><minor>0</minor></specVersion>"
           "<device>" +
           deviceFields + "</device></root>";
}

const QByteArray Renderer = "<deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>"
                            "<friendlyName>Living Room TV</friendlyName>"
                            "<manufacturer>Acme</manufacturer>"
                            "<modelName>Vision 55</modelName>";

} // namespace

TEST(UpnpDescription, RootDeviceFieldsAreRead)
{
    // UpnpDevice is given in the order type, friendly name, manufacturer, model; cases that set
    // one field leave the other three empty.
    const UpnpDevice tv{QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1"), QStringLiteral("Living Room TV"),
                        QStringLiteral("Acme"), QStringLiteral("Vision 55")};
    struct Case
    {
        const char *what;
        QByteArray document;
        UpnpDevice expected;
    } cases[] = {
        {"plain", document(Renderer), tv},
        {"no prolog, fields in another order",
         document("<modelName>Vision 55</modelName><manufacturer>Acme</manufacturer>"
                  "<friendlyName>Living Room TV</friendlyName>"
                  "<deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType>",
                  ""),
         tv},
        {"embedded devices do not count",
         document("<deviceList><device><friendlyName>Inner</friendlyName><modelName>X</modelName></device>"
                  "</deviceList>" +
                  Renderer),
         tv},
        {"escaped text, blanks and controls cleaned",
         document("<friendlyName>\n  Tom &amp; Jerry&#x9;&#10;TV  </friendlyName>"),
         {{}, QStringLiteral("Tom & Jerry TV"), {}, {}}},
        {"CDATA", document("<manufacturer><![CDATA[A<b>]]></manufacturer>"), {{}, {}, QStringLiteral("A<b>"), {}}},
        {"long field cut",
         document("<modelName>" + QByteArray(1000, 'm') + "</modelName>"),
         {{}, {}, {}, QString(UpnpFieldLimit, QLatin1Char('m'))}},
        {"long field cut just after a blank",
         document("<modelName>" + QByteArray(UpnpFieldLimit - 1, 'm') + " tail</modelName>"),
         {{}, {}, {}, QString(UpnpFieldLimit - 1, QLatin1Char('m'))}},
        {"broken after the root device", document(Renderer) + "<junk", tv},
    };
    // The table expects the root device's fields to win over an embedded device's, references and
    // CDATA to be resolved, and blank and control runs to become one space with the ends trimmed.
    // A field over UpnpFieldLimit is cut, and a blank just before the limit is dropped with what
    // follows it. Junk after the root element still yields the device.
    for (const Case &c : cases) {
        const std::optional<UpnpDevice> d = ParseUpnpDescription(c.document);
        // Stopping at the first case without a device keeps the dereference below valid.
        ASSERT_TRUE(d.has_value()) << c.what;
        EXPECT_EQ(*d, c.expected) << c.what;
    }
}

TEST(UpnpDescription, UnsafeOrBrokenDocumentsGiveNoDevice)
{
    struct Case
    {
        const char *what;
        QByteArray document;
    } cases[] = {
        {"external entity",
         document("<friendlyName>&ext;</friendlyName>",
                  "<?xml version=\"1.0\"?><!DOCTYPE root [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>")},
        {"entity expansion",
         document("<friendlyName>&b;</friendlyName>",
                  "<!DOCTYPE root [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>")},
        {"plain document type", document(Renderer, "<!DOCTYPE root>")},
        {"undeclared entity", document("<friendlyName>&nbsp;</friendlyName>")},
        {"over the size limit", document(Renderer + "<x>" + QByteArray(UpnpDescriptionLimit, 'a') + "</x>")},
        {"not well-formed", document("<friendlyName>TV</modelName>")},
        {"element inside a field", document("<friendlyName>TV<b>x</b></friendlyName>")},
        {"cut inside the device", document(Renderer).left(200)},
        {"another document element", "<html><device><friendlyName>TV</friendlyName></device></html>"},
        {"no device", "<root><specVersion/></root>"},
        {"empty", ""},
    };
    // Refused cases: any document type declaration, even a plain one, an undeclared entity, a size
    // over UpnpDescriptionLimit, mismatched tags, an element inside a field, a cut inside the
    // device, a foreign document element, no device, and empty input.
    for (const Case &c : cases)
        EXPECT_FALSE(ParseUpnpDescription(c.document).has_value()) << c.what;
}

TEST(UpnpDescription, DeviceTypeNameIsTheFourthPart)
{
    // The name is the fourth colon-separated part; text with fewer parts, or empty text, gives an
    // empty string.
    EXPECT_EQ(UpnpDeviceTypeName(QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1")),
              QStringLiteral("MediaRenderer"));
    EXPECT_EQ(UpnpDeviceTypeName(QStringLiteral("urn:dial-multiscreen-org:device:dial:1")), QStringLiteral("dial"));
    EXPECT_EQ(UpnpDeviceTypeName(QStringLiteral("MediaRenderer")), QString());
    EXPECT_EQ(UpnpDeviceTypeName(QString()), QString());
}
