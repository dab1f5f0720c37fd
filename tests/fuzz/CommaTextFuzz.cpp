// libFuzzer entry for the comma text: hand-edited settings, MAC library and report lines.
//
// The input is read twice: as one line of comma text, and as fields separated by NUL bytes.
// Either way, fields that hold no CR or LF must read back exactly as they were written.
#include "common/CommaText.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

bool HoldsLineBreak(const QStringList &fields)
{
    for (const QString &f : fields)
        if (f.contains(QLatin1Char('\r')) || f.contains(QLatin1Char('\n')))
            return true;
    return false;
}

void ExpectRoundTrip(const QStringList &fields)
{
    if (HoldsLineBreak(fields))
        return;
    if (FromCommaText(ToCommaText(fields)) != fields)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    // Whatever a line holds, reading it ends, and what it read writes back to the same fields.
    ExpectRoundTrip(FromCommaText(QString::fromUtf8(bytes)));

    QStringList fields;
    for (const QByteArray &piece : bytes.split('\0'))
        fields << QString::fromUtf8(piece);
    ExpectRoundTrip(fields);
    return 0;
}
