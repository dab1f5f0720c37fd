/*
 * Checks how ProgramDirectory picks the directory for the program's files. With two arguments, it
 * answers with the executable's directory when that is a writable directory outside the system
 * directories, and otherwise with the fallback, which it creates. The no-argument form answers
 * with the innermost live ProgramDirectoryOverride, then the real directory again once every
 * override has ended. Each result asserted here ends in exactly one '/'.
 */
#include "common/ProgramDirectory.h"
#include "QtTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace common;

namespace {

TEST(ProgramDirectoryTest, WritableExecutableDirectoryIsUsed)
{
    QTemporaryDir exe;
    QTemporaryDir data;
    ASSERT_TRUE(exe.isValid() && data.isValid());
    const QString fallback = data.filePath(QStringLiteral("app"));
    // With or without a trailing slash, the result gets a single slash: "/tmp/x" and "/tmp/x/"
    // both give "/tmp/x/".
    EXPECT_EQ(ProgramDirectory(exe.path(), fallback), exe.path() + u'/');
    EXPECT_EQ(ProgramDirectory(exe.path() + u'/', fallback), exe.path() + u'/');
    // When the executable's directory is taken, the fallback is left uncreated.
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

    // Three unusable inputs fall back: a path that does not exist, a regular file, and the empty
    // string. The fallback sits two levels below root, so its missing parent "share" must be made
    // too. The first pass creates it and later passes find it already there.
    for (const QString &exeDir : {root.filePath(QStringLiteral("missing")), plainFile, QString()}) {
        EXPECT_EQ(ProgramDirectory(exeDir, fallback), fallback + u'/') << exeDir.toStdString();
        EXPECT_TRUE(QFileInfo(fallback).isDir());
    }

    // Write permission binds only non-root users; root writes anywhere that is not read-only.
    if (geteuid() != 0) {
        const QString locked = root.filePath(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkdir(locked));
        // Read and search without write: the directory exists but cannot be written to, so it must
        // be refused.
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_EQ(ProgramDirectory(locked, fallback), fallback + u'/');
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

// An installed program run by root must not keep the user's files beside itself in /usr/bin.
TEST(ProgramDirectoryTest, SystemDirectoriesAreNeverTheProgramDirectory)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString fallback = data.filePath(QStringLiteral("app"));
    // The trailing-slash form and "/usr" are checked too. A directory absent on this machine is
    // skipped by the isDir test.
    for (const char *dir : {"/usr/bin", "/usr/local/bin", "/usr/bin/", "/bin", "/sbin", "/usr"}) {
        if (QFileInfo(QString::fromLatin1(dir)).isDir()) {
            EXPECT_EQ(ProgramDirectory(QString::fromLatin1(dir), fallback), fallback + u'/') << dir;
        }
    }
}

// Tests point the program's files elsewhere; the override ends with its scope, inner ones first.
TEST(ProgramDirectoryTest, OverrideAnswersUntilItEndsAndNests)
{
    EnsureQtApp();
    const QString real = ProgramDirectory();
    {
        const ProgramDirectoryOverride outer(QStringLiteral("/tmp/qrvn-outer"));
        EXPECT_EQ(ProgramDirectory(), QStringLiteral("/tmp/qrvn-outer/"));
        {
            // The inner override is given with its slash and the outer one without, so both forms
            // are seen coming back with exactly one.
            const ProgramDirectoryOverride inner(QStringLiteral("/tmp/qrvn-inner/"));
            EXPECT_EQ(ProgramDirectory(), QStringLiteral("/tmp/qrvn-inner/"));
        }
        EXPECT_EQ(ProgramDirectory(), QStringLiteral("/tmp/qrvn-outer/"));
    }
    EXPECT_EQ(ProgramDirectory(), real);
    // Without this, an outer override that never ended would pass the line above, because real
    // would hold that same value.
    EXPECT_NE(real, QStringLiteral("/tmp/qrvn-outer/"));
}

} // namespace
