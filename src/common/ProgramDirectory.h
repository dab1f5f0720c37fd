#pragma once
#include <QString>

// The directory that holds every file the program keeps (settings, MAC library, vendor list,
// reports), always ending in '/'. It is the executable's directory when that is writable
// (portable use); otherwise the per-user data directory (QStandardPaths::AppDataLocation),
// created when missing. Needs a QCoreApplication.
QString ProgramDirectory();

// The decision itself: `executableDir` when it is an existing writable directory, else
// `fallbackDir`, created when missing (a failed creation is left for the first file operation
// to report).
QString ProgramDirectory(const QString &executableDir, const QString &fallbackDir);

// Window tests point the program directory at a directory of their own (a temporary one), so
// that no test reads or writes files beside its executable. The empty text restores the real
// decision. The program itself never calls this.
void SetProgramDirectoryOverride(const QString &dir);
