#include "common/Version.h"

#include "ProgramVersion.h"

QString GetProgramVersion()
{
    return QStringLiteral(QRVN_PROGRAM_VERSION);
}
