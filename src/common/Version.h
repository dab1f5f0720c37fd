#pragma once
#include <QString>

namespace common {

// The program version, major.minor.release.build, from the build's project version.
QString GetProgramVersion();

} // namespace common
