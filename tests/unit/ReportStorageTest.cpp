#include "reports/ReportStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestText.h"

namespace {

TEST(ReportStorageTest, ListsReportFilesByExactExtension)
{
    QTemporaryDir dir;
    for (const char *name : {"b.qrvn", "a.qrvn", ".qrvn", "X.QRVN", "notes.txt", "c.qrvn.bak", "d.qrvnx"})
        WriteBytes(dir.filePath(s(name)), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(s("folder.qrvn")));
    EXPECT_EQ(ListReportFiles(dir.path(), s("*.qrvn")), (QStringList{s(".qrvn"), s("a.qrvn"), s("b.qrvn")}));

    QStringList names;
    for (const QString &file : ListReportFiles(dir.path() + u'/', s("*.qrvn")))
        names.append(ReportMenuName(file));
    EXPECT_EQ(names, (QStringList{QString(), s("a"), s("b")}));

    EXPECT_TRUE(ListReportFiles(dir.filePath(s("missing")), s("*.qrvn")).isEmpty());
}

TEST(ReportStorageTest, ReportExtensionIsExactlyDotQrvn)
{
    const struct
    {
        const char *path;
        bool report;
    } cases[] = {
        {"/tmp/a.qrvn", true},
        {"/tmp/a.b.qrvn", true},
        {"/tmp/.qrvn", true},
        {"relative.qrvn", true},
        {"/tmp/X.QRVN", false},
        {"/tmp/a.Qrvn", false},
        {"/tmp/a.qrvn.txt", false},
        {"/tmp/aqrvn", false},
        {"/tmp/dir.qrvn/a", false},
        {"/tmp/a.qrvn ", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HasReportExtension(s(c.path)), c.report) << c.path;
}

TEST(ReportStorageTest, NetworkReportNameAndPlainNames)
{
    EXPECT_EQ(NetworkReportName(s("00-1A-2B-3C-4D-5E"), s("192.168.1.77")), s("00-1A-2B-3C-4D-5E-192.168.1.0"));
    EXPECT_EQ(NetworkReportName(QString(), s("192.0.2.0")), s("-192.0.2.0"));

    const struct
    {
        const char *name;
        bool plain;
    } cases[] = {
        {"-192.0.2.0", true}, {"..x", true}, {"a b", true},  {"", false},
        {".", false},         {"..", false}, {"a/b", false}, {"/etc/passwd", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsPlainFileName(s(c.name)), c.plain) << c.name;
    EXPECT_FALSE(IsPlainFileName(s("a") + QChar(0) + s("b")));
    // A network box that holds a path never names a plain file.
    EXPECT_FALSE(IsPlainFileName(NetworkReportName(QString(), s("../../etc/x.1"))));
}

TEST(ReportStorageTest, CopiesEveryByteAndReplacesTheTarget)
{
    QTemporaryDir dir;
    QByteArray bytes("qRVN;1\r\n\0binary\xff", 16);
    bytes += QByteArray(200000, 'x'); // more than one block
    const QString source = dir.filePath(s("in.qrvn"));
    const QString target = dir.filePath(s("store/in.qrvn"));
    WriteBytes(source, bytes);
    ASSERT_TRUE(QDir(dir.path()).mkdir(s("store")));
    WriteBytes(target, "old contents that are longer than nothing");

    const CopyResult r = CopyFileTo(source, target);
    EXPECT_EQ(r.status, CopyResult::Copied);
    EXPECT_EQ(ReadBytes(target), bytes);
    EXPECT_EQ(ReadBytes(source), bytes);
}

// The file dropped from the storage directory itself, or through a link to it: copying it
// onto itself would destroy it; it is detected and kept.
TEST(ReportStorageTest, SameFileIsNotCopiedOntoItself)
{
    QTemporaryDir dir;
    const QString stored = dir.filePath(s("r.qrvn"));
    WriteBytes(stored, "qRVN;1\r\nkeep me\r\n");
    const QString link = dir.filePath(s("elsewhere.qrvn"));
    ASSERT_TRUE(QFile::link(stored, link));
    const QString hard = dir.filePath(s("hard.qrvn"));
    ASSERT_EQ(::link(QFile::encodeName(stored).constData(), QFile::encodeName(hard).constData()), 0);

    for (const QString &source : QStringList{stored, link, dir.path() + s("/./r.qrvn"), hard}) {
        const CopyResult r = CopyFileTo(source, stored);
        EXPECT_EQ(r.status, CopyResult::SameFile) << source.toStdString();
        EXPECT_EQ(ReadBytes(stored), QByteArray("qRVN;1\r\nkeep me\r\n"));
    }
}

TEST(ReportStorageTest, FailedCopySaysWhyAndLeavesTheTarget)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(s("t.qrvn"));
    WriteBytes(target, "old");

    const CopyResult missing = CopyFileTo(dir.filePath(s("missing.qrvn")), target);
    EXPECT_EQ(missing.status, CopyResult::Failed);
    EXPECT_TRUE(missing.error.startsWith(s("Cannot read ") + dir.filePath(s("missing.qrvn"))))
        << missing.error.toStdString();
    EXPECT_EQ(ReadBytes(target), QByteArray("old"));

    const QString source = dir.filePath(s("s.qrvn"));
    WriteBytes(source, "new");
    const QString noFolder = dir.filePath(s("no/such/folder/t.qrvn"));
    const CopyResult unwritable = CopyFileTo(source, noFolder);
    EXPECT_EQ(unwritable.status, CopyResult::Failed);
    EXPECT_TRUE(unwritable.error.startsWith(s("Cannot write ") + noFolder)) << unwritable.error.toStdString();
    EXPECT_EQ(ReadBytes(source), QByteArray("new"));
}

} // namespace
