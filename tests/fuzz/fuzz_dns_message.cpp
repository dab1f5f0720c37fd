// libFuzzer entry for the multicast DNS answer reader: any bytes a device on the network might
// send to the name queries.
#include "names/DnsMessage.h"
#include "names/Mdns.h"

#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>

using namespace names;

namespace {

bool shownTextIsClean(const QString &text)
{
    if (text.size() > MaxShownNameLength)
        return false;
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    // The identifier is taken from the input, so that the fuzzer reaches past the header.
    const quint16 id = size >= 2 ? quint16(data[0] << 8 | data[1]) : 0;
    const std::optional<DnsMessage> m = ParseDnsResponse(bytes, id);
    if (m) {
        FUZZ_CHECK(size >= 12 && qsizetype(size) <= DnsMessageLimit);
        FUZZ_CHECK(m->id == id && (m->flags & 0x8000) != 0);
        FUZZ_CHECK(m->records.size() <= DnsRecordLimit);
        for (const DnsRecord &r : m->records) {
            // 255 bytes on the wire are at most 253 characters of text.
            FUZZ_CHECK(r.owner.size() <= 253 && r.target.size() <= 253);
            FUZZ_CHECK(r.type == DnsTypeA || r.ipv4 == 0);
        }
        FUZZ_CHECK(shownTextIsClean(MdnsHostName(*m, 0xC0000207)));
        FUZZ_CHECK(shownTextIsClean(MdnsDeviceModel(*m)));
        for (const QString &service : MdnsServiceTypes(*m)) {
            FUZZ_CHECK(shownTextIsClean(service));
            FUZZ_CHECK(service.startsWith(QLatin1Char('_')) &&
                       (service.endsWith(QLatin1String("._tcp")) || service.endsWith(QLatin1String("._udp"))));
        }
    }
    // Every start position: a name read either fails and moves nothing, or ends inside.
    for (qsizetype start = 0; start < qsizetype(size) && start < 64; ++start) {
        qsizetype pos = start;
        QByteArray name;
        if (DecodeDnsName(bytes, pos, name))
            FUZZ_CHECK(pos > start && pos <= qsizetype(size) && name.size() <= 253);
        else
            FUZZ_CHECK(pos == start && name.isEmpty());
    }
    return 0;
}
