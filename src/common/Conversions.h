#pragma once
#include <QString>

namespace common {

// Decimal text to a 32-bit integer: leading spaces, an optional "+" or "-", then one or more
// digits 0-9 and nothing else (a trailing space is refused, as the classic conversion does).
// Anything else, the empty text included, and any value outside the 32-bit signed range throws
// QrvnError("'<text>' is not a valid integer value") with the text as given.
int StrToInt(const QString &text);

} // namespace common
