/*
 * Picks the directory for the program's files: the executable's directory or a per-user fallback.
 * A ProgramDirectoryOverride, kept in one process-wide slot, answers instead while it lives.
 */
#include "common/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace common;

namespace {

QString WithTrailingSlash(const QString &dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
}

QString &overrideSlot()
{
    static QString directory;
    return directory;
}

// An installed program lives in a directory of the system: root could write there, but the
// user's files must not end up in /usr/bin and outlive the package.
bool IsSystemDirectory(const QString &absolutePath)
{
    const QString path = QDir::cleanPath(absolutePath);
    // Compares whole path components: "/usr" and "/usr/bin" match, but "/usrx" does not.
    return path == QLatin1String("/bin") || path == QLatin1String("/sbin") || path == QLatin1String("/usr") ||
           path.startsWith(QLatin1String("/usr/"));
}

} // namespace

QString common::ProgramDirectory(const QString &executableDir, const QString &fallbackDir)
{
    const QFileInfo info(executableDir);
    // For example, a writable "/opt/tool" gives "/opt/tool/", while "/usr/bin" falls back even
    // when root can write to it.
    if (!executableDir.isEmpty() && info.isDir() && info.isWritable() && !IsSystemDirectory(info.absoluteFilePath()))
        return WithTrailingSlash(QDir::cleanPath(info.absoluteFilePath()));
    QDir().mkpath(fallbackDir);
    return WithTrailingSlash(QDir::cleanPath(QFileInfo(fallbackDir).absoluteFilePath()));
}

QString common::ProgramDirectory()
{
    if (!overrideSlot().isEmpty())
        return overrideSlot();
    return ProgramDirectory(QCoreApplication::applicationDirPath(),
                            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

// Saves the slot's current answer before replacing it, so destructors that run in reverse order
// each restore the outer override. The directory is kept as given, not cleaned or made absolute.
ProgramDirectoryOverride::ProgramDirectoryOverride(const QString &directory) : m_previous(overrideSlot())
{
    overrideSlot() = WithTrailingSlash(directory);
}

ProgramDirectoryOverride::~ProgramDirectoryOverride()
{
    overrideSlot() = m_previous;
}
