// libFuzzer entry for the SSDP search answer reader: any datagram a device might send back.
#include "names/Ssdp.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace names;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<SsdpAnswer> a = ParseSsdpAnswer(QByteArrayView(data, qsizetype(size)));
    if (!a)
        return 0;
    FUZZ_CHECK(!a->location.isEmpty());
    for (const QString *field : {&a->location, &a->st, &a->usn, &a->server}) {
        FUZZ_CHECK(field->size() <= SsdpValueLimit);
        for (const QChar c : *field)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F);
    }
    // Whatever the answer says, only the answering host is ever fetched from: the URL names
    // it first, with an explicit port, and holds nothing a transfer could read a host from.
    const QString url = DescriptionUrl(*a, QStringLiteral("192.0.2.20"));
    if (!url.isEmpty()) {
        FUZZ_CHECK(url.startsWith(QLatin1String("http://192.0.2.20:")));
        // The authority ends at the port's digits; an "@" further on is part of the path.
        const QString rest = url.mid(18);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        FUZZ_CHECK(slash > 0);
        for (qsizetype i = 0; i < slash; ++i)
            FUZZ_CHECK(rest[i].isDigit());
        FUZZ_CHECK(!rest.contains(QLatin1Char('\\')) && !rest.contains(QLatin1Char('#')));
        for (const QChar c : url)
            FUZZ_CHECK(c.unicode() > 0x20 && c.unicode() < 0x7F);
    }
    return 0;
}
