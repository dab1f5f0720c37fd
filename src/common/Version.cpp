/*
 * Returns the version text that ProgramVersion.h defines as a literal at build time.
 */
#include "common/Version.h"

#include "ProgramVersion.h"

QString common::GetProgramVersion()
{
    return QStringLiteral(QRVN_PROGRAM_VERSION);
}
