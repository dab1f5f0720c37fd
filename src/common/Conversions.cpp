/*
 * Parses decimal text by hand, digit by digit, and throws through the shared fail lambda on every
 * refusal.
 */
#include "common/Conversions.h"

#include "common/QrvnError.h"

#include <QCoreApplication>

#include <limits>

int common::StrToInt(const QString &text)
{
    auto fail = [&text]() -> int {
        throw QrvnError(QCoreApplication::translate("Conversions", "'%1' is not a valid integer value").arg(text));
    };

    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    if (i == n)
        return fail();

    // Accumulate as a magnitude in 64 bits; stop as soon as it leaves the 32-bit range.
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    qint64 value = 0;
    for (; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return fail();
        value = value * 10 + (c - u'0');
        if (value > limit)
            return fail();
    }
    return int(negative ? -value : value);
}
