// The rtnetlink neighbour-table parser on arbitrary bytes, as one recv() of a dump could hold them.
#include "net/NeighbourTable.h"

#include "FuzzCheck.h"

#include <linux/neighbour.h>

#include <cstdint>

using namespace net;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The seeds' dumps carry this sequence number; the fuzzer finds it by comparison too.
    constexpr quint32 Sequence = 4242;
    // A view, not a copy: a read past the end leaves libFuzzer's exactly sized buffer.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const NeighbourParse p = ParseNeighbourMessages(bytes, Sequence);
    FUZZ_CHECK(!(p.done && !p.error.isEmpty()));
    for (const NeighbourEntry &e : p.entries) {
        FUZZ_CHECK(e.mac.size() == 17);
        FUZZ_CHECK(e.address.count(u'.') == 3);
        FUZZ_CHECK((e.state & (NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP)) != 0);
        FUZZ_CHECK(e.confirmedAgeMs >= -1);
    }
    return 0;
}
