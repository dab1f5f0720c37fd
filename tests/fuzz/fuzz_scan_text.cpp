// What a scan takes, on arbitrary typed text: it never throws; a refusal says why; an accepted
// text holds 1 to 65,536 addresses in ascending order, each found again by its index, and its
// written-out form is accepted again as the same addresses.
#include "scan/AddressRange.h"

#include "FuzzCheck.h"

#include <cstdint>

using namespace scan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const RangeCheck checked = CheckScanText(text);
    if (!checked.ok) {
        FUZZ_CHECK(!checked.message.isEmpty());
        return 0;
    }
    const AddressRange &range = checked.range;
    FUZZ_CHECK(range.size() >= 1 && range.size() <= 65536);
    // Ends, middle and a few steps: the intervals stay sorted and the index is exact.
    const quint64 n = range.size();
    const quint64 probes[] = {0, n / 2, n - 1, n / 3, (2 * n) / 3};
    for (quint64 i : probes) {
        const quint32 a = range.at(i);
        FUZZ_CHECK(range.indexOf(a) == qint64(i));
        FUZZ_CHECK(range.contains(a));
    }
    quint64 walked = 0;
    quint32 last = 0;
    for (quint32 a : range) {
        FUZZ_CHECK(walked == 0 || a > last);
        last = a;
        if (++walked > 65536)
            break;
    }
    FUZZ_CHECK(walked == n);
    const RangeCheck again = CheckScanText(checked.text);
    FUZZ_CHECK(again.ok && again.range.size() == n && again.range.at(0) == range.at(0) &&
               again.range.at(n - 1) == range.at(n - 1));
    return 0;
}
