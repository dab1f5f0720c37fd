// The network box check on arbitrary typed text: it never throws, and a network it accepts
// is a normalised /24 network text that it accepts again unchanged.
#include "scan/NetworkText.h"

#include "FuzzCheck.h"

#include <QRegularExpression>

#include <cstdint>

using namespace scan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto checked = CheckNetworkText(text);
    if (!checked.ok) {
        FUZZ_CHECK(!checked.message.isEmpty());
        return 0;
    }
    static const QRegularExpression network(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.0$"));
    const QRegularExpressionMatch m = network.match(checked.network);
    FUZZ_CHECK(m.hasMatch());
    for (int k = 1; k <= 3; ++k)
        FUZZ_CHECK(m.captured(k).toInt() <= 255 && QString::number(m.captured(k).toInt()) == m.captured(k));
    const auto again = CheckNetworkText(checked.network);
    FUZZ_CHECK(again.ok && again.network == checked.network);
    return 0;
}
