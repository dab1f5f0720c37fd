// libFuzzer entry for the MX resolver's answer decoder: any bytes a DNS server might send.
#include "sharing/MxMessage.h"

#include <cstddef>
#include <cstdint>

using namespace sharing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The seeds answer a query for this name; the identifier is taken from the input, so that
    // the fuzzer reaches past the header without guessing it.
    const quint16 id = size >= 2 ? quint16(data[0] << 8 | data[1]) : 0;
    const QStringList hosts = DecodeMxAnswer(QByteArrayView(data, qsizetype(size)), id,
                                             QStringLiteral("mail.example.org"));
    // RFC 1035 section 2.3.4: no decoded name is over 255 bytes.
    for (const QString &h : hosts)
        if (h.size() > 255)
            __builtin_trap();
    return 0;
}
