#pragma once
#include <QString>

namespace net {

// The MAC text of a failed resolution (and of an interface whose address is all zero).
inline constexpr char NoMacText[] = "00-00-00-00-00-00";

// Hardware-address bytes as upper-case hexadecimal pairs joined by "-" (00-1A-2B-3C-4D-5E).
QString MacText(const unsigned char *bytes, int length);

} // namespace net
