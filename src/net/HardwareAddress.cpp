#include "net/HardwareAddress.h"

QString net::MacText(const unsigned char *bytes, int length)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    QString text;
    text.reserve(length * 3);
    for (int i = 0; i < length; ++i) {
        if (i)
            text += u'-';
        text += QLatin1Char(Digits[bytes[i] >> 4]);
        text += QLatin1Char(Digits[bytes[i] & 0x0F]);
    }
    return text;
}
