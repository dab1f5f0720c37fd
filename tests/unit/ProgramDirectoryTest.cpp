#include "common/ProgramDirectory.h"

#include "QtTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

TEST(ProgramDirectoryTest, WritableExecutableDirectoryIsUsed)
{
    QTemporaryDir exe;
    QTemporaryDir data;
    ASSERT_TRUE(exe.isValid() && data.isValid());
    const QString fallback = data.filePath(QStringLiteral("app"));
    EXPECT_EQ(ProgramDirectory(exe.path(), fallback), exe.path() + u'/');
    EXPECT_EQ(ProgramDirectory(exe.path() + u'/', fallback), exe.path() + u'/');
    EXPECT_FALSE(QFileInfo::exists(fallback));
}

TEST(ProgramDirectoryTest, FallsBackToDataDirectoryAndCreatesIt)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString fallback = root.filePath(QStringLiteral("share/Quorvane"));
    const QString plainFile = root.filePath(QStringLiteral("file"));
    QFile file(plainFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    for (const QString &exeDir : {root.filePath(QStringLiteral("missing")), plainFile, QString()}) {
        EXPECT_EQ(ProgramDirectory(exeDir, fallback), fallback + u'/') << exeDir.toStdString();
        EXPECT_TRUE(QFileInfo(fallback).isDir());
    }

    // Write permission binds only non-root users; root writes anywhere that is not read-only.
    if (geteuid() != 0) {
        const QString locked = root.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkdir(locked));
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_EQ(ProgramDirectory(locked, fallback), fallback + u'/');
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// Window tests point the program directory at their own; clearing it gives the real one back.
TEST(ProgramDirectoryTest, OverrideIsUsedUntilCleared)
{
    EnsureQtApp();
    const QString real = ProgramDirectory();
    QTemporaryDir dir;
    SetProgramDirectoryOverride(dir.path());
    EXPECT_EQ(ProgramDirectory(), dir.path() + u'/');
    SetProgramDirectoryOverride(dir.path() + QStringLiteral("/sub/.."));
    EXPECT_EQ(ProgramDirectory(), dir.path() + u'/');
    SetProgramDirectoryOverride(QString());
    EXPECT_EQ(ProgramDirectory(), real);
}

} // namespace
