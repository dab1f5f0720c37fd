#pragma once
#include "names/NameRules.h"

#include <ostream>

// Readable failure messages for the name tests.
inline void PrintTo(const FoundName &n, std::ostream *os)
{
    *os << NameSourceText(n.source).toStdString() << " \"" << n.name.toStdString() << '"';
}
