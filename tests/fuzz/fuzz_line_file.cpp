// Line files on arbitrary bytes: what is read can be written, and reads back the same.
#include "common/LineFile.h"

#include "FuzzCheck.h"

#include <cstdint>

using namespace common;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = LinesFromBytes(bytes);
    for (const QString &line : lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n') && !line.contains(QChar(0)));
    FUZZ_CHECK(LineWriteProblem(lines).isEmpty());
    const QByteArray written = BytesFromLines(lines);
    FUZZ_CHECK(LinesFromBytes(written) == lines);
    FUZZ_CHECK(BytesFromLines(LinesFromBytes(written)) == written);
    return 0;
}
