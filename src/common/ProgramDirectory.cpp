#include "common/ProgramDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString &OverrideSlot()
{
    static QString dir;
    return dir;
}

QString WithTrailingSlash(const QString &dir)
{
    return dir.endsWith(u'/') ? dir : dir + u'/';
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

void SetProgramDirectoryOverride(const QString &dir)
{
    OverrideSlot() = dir.isEmpty() ? QString() : WithTrailingSlash(QDir::cleanPath(QFileInfo(dir).absoluteFilePath()));
}

QString ProgramDirectory()
{
    if (!OverrideSlot().isEmpty())
        return OverrideSlot();
    return ProgramDirectory(
        QCoreApplication::applicationDirPath(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}
