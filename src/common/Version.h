#pragma once
#include <QString>

// The program version, major.minor.release.build, from the build's project version.
QString GetProgramVersion();
