#include "common/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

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

} // namespace

QString ProgramDirectory(const QString &executableDir, const QString &fallbackDir)
{
    const QFileInfo info(executableDir);
    if (!executableDir.isEmpty() && info.isDir() && info.isWritable())
        return WithTrailingSlash(QDir::cleanPath(info.absoluteFilePath()));
    QDir().mkpath(fallbackDir);
    return WithTrailingSlash(QDir::cleanPath(QFileInfo(fallbackDir).absoluteFilePath()));
}

QString ProgramDirectory()
{
    if (!overrideSlot().isEmpty())
        return overrideSlot();
    return ProgramDirectory(
        QCoreApplication::applicationDirPath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

ProgramDirectoryOverride::ProgramDirectoryOverride(const QString &directory) : m_previous(overrideSlot())
{
    overrideSlot() = WithTrailingSlash(directory);
}

ProgramDirectoryOverride::~ProgramDirectoryOverride()
{
    overrideSlot() = m_previous;
}
