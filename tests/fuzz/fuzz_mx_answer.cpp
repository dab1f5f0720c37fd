// libFuzzer entry for the MX resolver's answer decoder: any bytes a DNS server might send.
#include "sharing/MxMessage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList hosts = DecodeMxAnswer(QByteArrayView(data, qsizetype(size)));
    // RFC 1035 section 2.3.4: no decoded name is over 255 bytes.
    for (const QString &h : hosts)
        if (h.size() > 255)
            __builtin_trap();
    return 0;
}
