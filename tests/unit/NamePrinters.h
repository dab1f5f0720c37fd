#pragma once
#include "names/NameRules.h"

#include <ostream>

namespace names {

// Readable failure messages for the name tests (beside the type, where the test framework looks).
inline void PrintTo(const FoundName &n, std::ostream *os)
{
    *os << NameSourceText(n.source).toStdString() << " \"" << n.name.toStdString() << '"';
}

} // namespace names
