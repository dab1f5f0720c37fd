// libFuzzer entry for the UPnP description reader: any document a device might serve.
#include "names/UpnpDescription.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace names;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<UpnpDevice> d = ParseUpnpDescription(QByteArrayView(data, qsizetype(size)));
    if (!d)
        return 0;
    // Only input within the size limit is ever accepted.
    FUZZ_CHECK(qsizetype(size) <= UpnpDescriptionLimit);
    for (const QString *field : {&d->deviceType, &d->friendlyName, &d->manufacturer, &d->modelName}) {
        FUZZ_CHECK(field->size() <= UpnpFieldLimit);
        // Comparing with simplified() requires each field to have no leading or trailing
        // whitespace and no run of whitespace inside; the loop below rules out the remaining
        // control characters.
        FUZZ_CHECK(*field == field->simplified());
        for (const QChar c : *field)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F);
    }
    return 0;
}
