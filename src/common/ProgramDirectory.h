#pragma once
#include <QString>

namespace common {

// The directory that holds every file the program keeps (settings, MAC library, vendor list,
// reports), always ending in '/'. It is the executable's directory when that is writable
// (portable use) and not a system directory (/bin, /sbin, /usr/...: an installed program run as
// root); otherwise the per-user data directory (QStandardPaths::AppDataLocation),
// created when missing. Needs a QCoreApplication.
QString ProgramDirectory();

// The decision itself: `executableDir` when it is an existing writable directory outside the
// system's directories, else
// `fallbackDir`, created when missing (a failed creation is left for the first file operation
// to report).
QString ProgramDirectory(const QString &executableDir, const QString &fallbackDir);

} // namespace common

// While one lives, ProgramDirectory() answers `directory` (with a trailing '/') instead: window
// tests give the program's files a temporary directory of their own. Overrides nest; the
// previous answer comes back when this one ends.
class ProgramDirectoryOverride
{
public:
    explicit ProgramDirectoryOverride(const QString &directory);
    ~ProgramDirectoryOverride();
    ProgramDirectoryOverride(const ProgramDirectoryOverride &) = delete;
    ProgramDirectoryOverride &operator=(const ProgramDirectoryOverride &) = delete;

private:
    QString m_previous;
};
