#pragma once
#include <QString>

namespace common {

// A report title or file name is valid when it is not empty and holds none of
// * , / : ; < = > ? \ |. Spaces, dots, double quotes and non-ASCII characters are accepted.
bool IsValidName(const QString &name);

} // namespace common
