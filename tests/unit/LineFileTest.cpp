#include "common/LineFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray ReadBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(LineFileTest, SplitsBytesIntoLines)
{
    const struct
    {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {QByteArray(), {}},
        {QByteArray("\r\n"), {QString()}},
        {QByteArray("a\r\nb\nc\rd"),
            {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}},
        {QByteArray("a\r\n"), {QStringLiteral("a")}},
        {QByteArray("a\n\n"), {QStringLiteral("a"), QString()}},
        {QByteArray("a\r\r\nb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QByteArray("a\n\rb"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QByteArray("\r\n\r\n\r\nx\r\n"), {QString(), QString(), QString(), QStringLiteral("x")}},
        // The text ends at the first NUL byte.
        {QByteArray("a\r\nb\0c\r\nd", 9), {QStringLiteral("a"), QStringLiteral("b")}},
        {QByteArray("\0a", 2), {}},
        {QByteArray("caf\xc3\xa9\r\n"), {QStringLiteral("caf\u00e9")}},
        {QByteArray("\xef\xbb\xbfqRVN;1\r\n"), {QStringLiteral("qRVN;1")}},
        // Invalid UTF-8 becomes replacement characters and the line structure stays.
        {QByteArray("a\xff\xfe"
                    "b\r\n\xc3\r\nz"),
            {QStringLiteral("a\ufffd\ufffdb"), QStringLiteral("\ufffd"), QStringLiteral("z")}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LinesFromBytes(c.bytes), c.lines) << c.bytes.toHex().toStdString();
}

TEST(LineFileTest, WritesCrLfAfterEveryLine)
{
    EXPECT_EQ(BytesFromLines({}), QByteArray());
    EXPECT_EQ(BytesFromLines({QString()}), QByteArray("\r\n"));
    EXPECT_EQ(BytesFromLines({QStringLiteral("qRVN;0.1"), QString(), QStringLiteral("caf\u00e9")}),
        QByteArray("qRVN;0.1\r\n\r\ncaf\xc3\xa9\r\n"));
}

TEST(LineFileTest, ReadsFilesAndReportsMissingOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("mixed.txt"));
    WriteBytes(path, QByteArray("one\rtwo\nthree\r\n\r\n"));
    const LineFileResult mixed = ReadLineFile(path);
    EXPECT_TRUE(mixed.ok);
    EXPECT_TRUE(mixed.error.isEmpty());
    EXPECT_EQ(
        mixed.lines, (QStringList {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QString()}));

    const QString empty = dir.filePath(QStringLiteral("empty.txt"));
    WriteBytes(empty, QByteArray());
    const LineFileResult none = ReadLineFile(empty);
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(none.lines.isEmpty());

    const QString missing = dir.filePath(QStringLiteral("missing.txt"));
    const LineFileResult absent = ReadLineFile(missing);
    EXPECT_FALSE(absent.ok);
    EXPECT_TRUE(absent.lines.isEmpty());
    EXPECT_TRUE(absent.error.startsWith(QStringLiteral("Cannot read ") + missing + QStringLiteral(": ")))
        << absent.error.toStdString();
    EXPECT_GT(absent.error.size(), (QStringLiteral("Cannot read ") + missing + QStringLiteral(": ")).size());
}

TEST(LineFileTest, WriteThenReadGivesTheSameLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    const QStringList lines = {QStringLiteral("qRVN;0.1.0.1"), QStringLiteral("Title;1/2/24;1/2/24;"), QString(),
        QStringLiteral("This PC,192.168.1.5,\"a b\",,,"), QStringLiteral("\u00fc\u4e2d")};
    EXPECT_EQ(WriteLineFile(path, lines), QString());
    EXPECT_EQ(ReadBytes(path), BytesFromLines(lines));
    const LineFileResult back = ReadLineFile(path);
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(back.lines, lines);

    // Replacing with fewer lines leaves nothing of the longer old content.
    EXPECT_EQ(WriteLineFile(path, {QStringLiteral("x")}), QString());
    EXPECT_EQ(ReadBytes(path), QByteArray("x\r\n"));
}

TEST(LineFileTest, FailedWriteReportsAndCreatesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cases[] = {dir.path(), dir.filePath(QStringLiteral("no/such/dir/file.txt"))};
    for (const QString &path : cases) {
        const QString error = WriteLineFile(path, {QStringLiteral("x")});
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write ") + path + QStringLiteral(": ")))
            << error.toStdString();
    }
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
}

// A write that fails half-way (here: the process may not grow a file past 1 KiB, which binds
// root as well) must leave the previous file whole and no temporary file behind.
TEST(LineFileTest, WriteFailingMidwayLeavesOldFileIntact)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("keep.txt"));
    const QStringList old = {QStringLiteral("old line 1"), QStringLiteral("old line 2")};
    ASSERT_EQ(WriteLineFile(path, old), QString());

    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString error = WriteLineFile(path, QStringList(200, QString(100, u'n')));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_EQ(error, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + qt_error_string(EFBIG));
    EXPECT_EQ(ReadBytes(path), QByteArray("old line 1\r\nold line 2\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QStringLiteral("keep.txt")});
}

} // namespace
