// Comma text on arbitrary UTF-16 (lone surrogates included): a row reads back as written,
// both for the fields read out of any text and for any fields.
#include "common/CommaText.h"

#include "FuzzCheck.h"

#include <cstdint>
#include <cstring>

using namespace common;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, size / 2 * 2);

    const QStringList read = FromCommaText(text);
    FUZZ_CHECK(FromCommaText(ToCommaText(read)) == read);

    // U+FFFF separates fields the fuzzer chooses.
    const QStringList fields = text.split(QChar(0xFFFF));
    FUZZ_CHECK(FromCommaText(ToCommaText(fields)) == fields);
    return 0;
}
