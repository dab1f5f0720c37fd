// StrToInt, TextToAddress and NetworkOf on arbitrary text, against what their rules say.
#include "common/Conversions.h"
#include "common/QrvnError.h"
#include "scan/IPUtils.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <limits>
#include <optional>

using namespace common;
using namespace scan;

namespace {

// The rule, written out independently: leading spaces, an optional sign, one or more ASCII
// digits and nothing else, within the 32-bit signed range.
std::optional<int> ModelStrToInt(const QString &text)
{
    qsizetype i = 0;
    // Only U+0020 counts as a leading space; a tab or any other blank makes the text fail in the
    // digit loop.
    while (i < text.size() && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'+' || text.at(i) == u'-'))
        negative = text.at(i++) == u'-';
    // Empty text, spaces alone, or a sign with no digit after it, such as "  -", is no number.
    if (i == text.size())
        return std::nullopt;
    __int128 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        // Once past 2^40 the value is out of int range whatever follows, so stopping here keeps
        // __int128 from overflowing on long digit runs without changing the answer.
        if (value > (__int128(1) << 40))
            return std::nullopt;
    }
    if (negative)
        value = -value;
    // The range is checked after the sign, so "-2147483648" is accepted while "2147483648" is
    // refused.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzLatin1(data, size);

    const std::optional<int> expected = ModelStrToInt(text);
    try {
        const int value = StrToInt(text);
        FUZZ_CHECK(expected && *expected == value);
    } catch (const QrvnError &e) {
        FUZZ_CHECK(!expected);
        // A refusal quotes the whole input, leading spaces included, between single quotes.
        FUZZ_CHECK(e.message() == u'\'' + text + QStringLiteral("' is not a valid integer value"));
    }

    try {
        const quint32 address = TextToAddress(text);
        FUZZ_CHECK(text.count(u'.') <= 3);
        const QStringList parts = text.split(u'.');
        const QString written = AddressToText(address);
        const QStringList octets = written.split(u'.');
        FUZZ_CHECK(octets.size() == 4);
        for (int k = 0; k < 4; ++k)
            FUZZ_CHECK(octets.at(k).toInt() == (StrToInt(parts.value(k)) & 0xFF));
        FUZZ_CHECK(TextToAddress(written) == address);
    } catch (const QrvnError &) {
    }

    const QString network = NetworkOf(text);
    // NetworkOf gives empty text exactly when the input has no dot, and any network it gives ends
    // in ".0" and maps to itself.
    FUZZ_CHECK(network.isEmpty() == !text.contains(u'.'));
    FUZZ_CHECK(network.isEmpty() || (network.endsWith(QStringLiteral(".0")) && NetworkOf(network) == network));
    return 0;
}
