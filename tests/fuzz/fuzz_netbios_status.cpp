// libFuzzer entry for the NetBIOS node status reader: any bytes a device might send to UDP 137
// queries.
#include "names/NetbiosStatus.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace names;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const quint16 id = size >= 2 ? quint16(data[0] << 8 | data[1]) : 0;
    const std::optional<NetbiosStatus> s = ParseNetbiosStatus(QByteArrayView(data, qsizetype(size)), id);
    if (!s)
        return 0;
    FUZZ_CHECK(qsizetype(size) <= NetbiosAnswerLimit);
    FUZZ_CHECK(s->names.size() <= 255);
    for (const NetbiosName &n : s->names) {
        FUZZ_CHECK(n.name.size() <= 15 && !n.name.endsWith(QLatin1Char(' ')));
        for (const QChar c : n.name)
            FUZZ_CHECK(c.unicode() >= 0x20 && c.unicode() != 0x7F);
    }
    FUZZ_CHECK(s->mac.isEmpty() || s->mac.size() == 17);
    // The names shown come from the table.
    bool computerListed = s->computerName.isEmpty();
    bool workgroupListed = s->workgroup.isEmpty();
    for (const NetbiosName &n : s->names) {
        computerListed = computerListed || (!n.group && n.name == s->computerName);
        workgroupListed = workgroupListed || (n.group && n.name == s->workgroup);
    }
    FUZZ_CHECK(computerListed && workgroupListed);
    return 0;
}
