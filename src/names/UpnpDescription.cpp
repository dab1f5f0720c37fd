#include "names/UpnpDescription.h"

#include <QStringList>
#include <QXmlStreamReader>

using namespace names;

namespace {

QString fieldText(const QString &text)
{
    // A control character separates words like a blank does.
    QString kept = text;
    for (QChar &c : kept)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    kept = kept.simplified();
    if (kept.size() > UpnpFieldLimit) {
        kept.truncate(UpnpFieldLimit);
        // The cut may fall just after a blank.
        kept = kept.trimmed();
    }
    return kept;
}

} // namespace

std::optional<UpnpDevice> names::ParseUpnpDescription(QByteArrayView document)
{
    if (document.size() > UpnpDescriptionLimit)
        return std::nullopt;
    QXmlStreamReader xml(document.toByteArray());
    enum class Where { Outside, InRoot, InDevice };
    Where where = Where::Outside;
    int depth = 0; // element depth from the document element (1 = <root>)
    int deviceDepth = 0;
    UpnpDevice device;
    bool deviceSeen = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return std::nullopt;
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            const QStringView name = xml.name();
            if (depth == 1) {
                if (name != QLatin1String("root"))
                    return std::nullopt;
                where = Where::InRoot;
            } else if (where == Where::InRoot && depth == 2 && name == QLatin1String("device") && !deviceSeen) {
                where = Where::InDevice;
                deviceDepth = depth;
                deviceSeen = true;
            } else if (where == Where::InDevice && depth == deviceDepth + 1) {
                QString *field = nullptr;
                if (name == QLatin1String("deviceType"))
                    field = &device.deviceType;
                else if (name == QLatin1String("friendlyName"))
                    field = &device.friendlyName;
                else if (name == QLatin1String("manufacturer"))
                    field = &device.manufacturer;
                else if (name == QLatin1String("modelName"))
                    field = &device.modelName;
                if (field) {
                    // Reads to the field's end element; a child element inside it is an error.
                    const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                    if (xml.hasError())
                        return std::nullopt;
                    --depth;
                    if (field->isEmpty())
                        *field = fieldText(text);
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (where == Where::InDevice && depth == deviceDepth)
                return device; // what follows the root device cannot change it
            --depth;
        }
    }
    return std::nullopt;
}

QString names::UpnpDeviceTypeName(const QString &deviceType)
{
    const QStringList parts = deviceType.split(QLatin1Char(':'));
    return parts.size() >= 4 ? parts[3] : QString();
}
