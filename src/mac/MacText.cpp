/*
 * Formats six bytes as a MAC text by high and low nibble: byte 0x1A gives "1A", and the whole text
 * is 17 characters.
 */
#include "mac/MacText.h"

QString MacToText(const std::array<unsigned char, 6> &bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(17);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += u'-';
        text += QLatin1Char(digits[bytes[i] >> 4]);
        text += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return text;
}
