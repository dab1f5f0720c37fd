/*
 * Unit tests for the line-file layer: how raw bytes split into lines, how lines become CRLF-ended
 * UTF-8 bytes, and how whole files are read and replaced. Each test works in the fixture's `dir`,
 * plants raw content with `WriteBytes`, calls the functions under test, and checks the exact bytes
 * on disk with `ReadBytes`. The write tests also cover the side effects of `WriteLineFile` and
 * `WriteFileAtomically`: a failed or refused write leaves the old file and no temporary behind,
 * leftover temporaries of the same file are removed, and file modes follow the umask or are kept.
 */
#include "common/LineFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include "TestFiles.h"

using namespace common;

namespace {

// Each test gets a scratch directory of its own.
class LineFileTest : public ScratchDirTest
{};

// CR, LF and CRLF each end a line, and a final terminator adds no empty line. In "a\r\r\nb" the
// lone CR ends "a" and the CRLF ends an empty line. In "a\n\rb" the LF and the CR are two separate
// terminators, so an empty line also sits between them. A leading UTF-8 byte-order mark is
// dropped.
TEST_F(LineFileTest, SplitsBytesIntoLines)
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
    // Failures print the input as hex so that CR, NUL and invalid bytes stay readable.
    for (const auto &c : cases)
        EXPECT_EQ(LinesFromBytes(c.bytes), c.lines) << c.bytes.toHex().toStdString();
}

// Every line, the last included, gets "\r\n". So an empty list writes nothing, and one empty line
// writes "\r\n", which `LinesFromBytes` reads back as that one empty line.
TEST_F(LineFileTest, WritesCrLfAfterEveryLine)
{
    EXPECT_EQ(BytesFromLines({}), QByteArray());
    EXPECT_EQ(BytesFromLines({QString()}), QByteArray("\r\n"));
    EXPECT_EQ(BytesFromLines({QStringLiteral("qRVN;0.1"), QString(), QStringLiteral("caf\u00e9")}),
              QByteArray("qRVN;0.1\r\n\r\ncaf\xc3\xa9\r\n"));
}

TEST_F(LineFileTest, ReadsFilesAndReportsMissingOnes)
{
    const QString path = dir.filePath(QStringLiteral("mixed.txt"));
    // Mixed terminators in one file. The closing "\r\n\r\n" yields one empty last line, not two.
    WriteBytes(path, QByteArray("one\rtwo\nthree\r\n\r\n"));
    const LineFileResult mixed = ReadLineFile(path);
    EXPECT_TRUE(mixed.ok);
    EXPECT_TRUE(mixed.error.isEmpty());
    EXPECT_EQ(mixed.lines,
              (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"), QString()}));

    // An existing empty file is a successful read with no lines, unlike the missing file below.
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
    // The error must carry a reason after the "Cannot read <path>: " prefix, not just the prefix.
    EXPECT_GT(absent.error.size(), (QStringLiteral("Cannot read ") + missing + QStringLiteral(": ")).size());
}

TEST_F(LineFileTest, WriteThenReadGivesTheSameLines)
{
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    const QStringList lines = {QStringLiteral("qRVN;0.1.0.1"), QStringLiteral("Title;1/2/24;1/2/24;"), QString(),
                               QStringLiteral("This PC,192.168.1.5,\"a b\",,,"), QStringLiteral("\u00fc\u4e2d")};
    EXPECT_EQ(WriteLineFile(path, lines), QString());
    // The file holds exactly the `BytesFromLines` encoding, with nothing added before or after it.
    EXPECT_EQ(ReadBytes(path), BytesFromLines(lines));
    const LineFileResult back = ReadLineFile(path);
    EXPECT_TRUE(back.ok);
    EXPECT_EQ(back.lines, lines);

    // Replacing with fewer lines leaves nothing of the longer old content.
    EXPECT_EQ(WriteLineFile(path, {QStringLiteral("x")}), QString());
    // The shorter content replaces the longer one entirely; no tail of the old bytes remains.
    EXPECT_EQ(ReadBytes(path), QByteArray("x\r\n"));
}

TEST_F(LineFileTest, FailedWriteReportsAndCreatesNothing)
{
    // One target is an existing directory, the other sits in directories that do not exist.
    const QString cases[] = {dir.path(), dir.filePath(QStringLiteral("no/such/dir/file.txt"))};
    for (const QString &path : cases) {
        const QString error = WriteLineFile(path, {QStringLiteral("x")});
        EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write ") + path + QStringLiteral(": ")))
            << error.toStdString();
    }
    // The failed writes neither disturbed the directory nor created the missing parents.
    EXPECT_TRUE(QFileInfo(dir.path()).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));
}

// A write that fails half-way (here: the process may not grow a file past 1 KiB, which binds
// root as well) must leave the previous file whole and no temporary file behind.
TEST_F(LineFileTest, WriteFailingMidwayLeavesOldFileIntact)
{
    const QString path = dir.filePath(QStringLiteral("keep.txt"));
    const QStringList old = {QStringLiteral("old line 1"), QStringLiteral("old line 2")};
    ASSERT_EQ(WriteLineFile(path, old), QString());

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With SIGXFSZ ignored, going over the size limit makes the write fail with EFBIG instead of
    // ending the process.
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The content is 200 lines of 100 characters plus CRLF, i.e. 20400 bytes, far past the
    // 1024-byte limit.
    const QString error = WriteLineFile(path, QStringList(200, QString(100, u'n')));
    // The limit and handler are restored before any EXPECT below runs, so later tests write
    // freely.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);

    EXPECT_EQ(error, QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + qt_error_string(EFBIG));
    EXPECT_EQ(ReadBytes(path), QByteArray("old line 1\r\nold line 2\r\n"));
    // The Hidden flag lists dot-named entries, so a leftover temporary would show up here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("keep.txt")});
}

// A first line that starts with U+FEFF keeps it: the file gets one more byte-order mark for the
// reader to drop. Elsewhere the character needs nothing.
TEST_F(LineFileTest, LinesStartingWithAByteOrderMarkReadBackAsWritten)
{
    // A doubled mark is written only before a first line that begins with U+FEFF. The reader drops
    // exactly one leading mark, so two marks read back as one. A mark at the start of a later line
    // or at the end of a line is written once and kept as is.
    const QString bom(QChar(0xFEFF));
    const struct
    {
        QStringList lines;
        QByteArray bytes;
    } cases[] = {
        {{bom + QStringLiteral("qRVN;1"), QStringLiteral("x")}, QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFqRVN;1\r\nx\r\n")},
        {{bom}, QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\r\n")},
        {{bom + bom}, QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF\r\n")},
        {{QString(), bom + QStringLiteral("b")},
         QByteArray("\r\n\xEF\xBB\xBF"
                    "b\r\n")},
        {{QStringLiteral("a") + bom}, QByteArray("a\xEF\xBB\xBF\r\n")},
    };
    const QString path = dir.filePath(QStringLiteral("bom.txt"));
    // Each case is checked both ways in memory and then through a real file.
    for (const auto &c : cases) {
        EXPECT_EQ(BytesFromLines(c.lines), c.bytes) << c.bytes.toHex().toStdString();
        EXPECT_EQ(LinesFromBytes(c.bytes), c.lines) << c.bytes.toHex().toStdString();
        ASSERT_EQ(WriteLineFile(path, c.lines), QString());
        EXPECT_EQ(ReadLineFile(path).lines, c.lines) << c.bytes.toHex().toStdString();
    }
}

// NUL ends the text for every reader, so a line holding it could not be read back: the write
// is refused and the old file stays.
TEST_F(LineFileTest, LineHoldingNulIsRefused)
{
    const QString path = dir.filePath(QStringLiteral("nul.txt"));
    ASSERT_EQ(WriteLineFile(path, {QStringLiteral("old")}), QString());
    const QStringList lines = {QStringLiteral("a"), QStringLiteral("b") + QChar(0) + QStringLiteral("c")};
    EXPECT_EQ(LineWriteProblem(lines),
              QStringLiteral("line 2 holds a NUL character, which ends the text for every reader"));
    EXPECT_EQ(WriteLineFile(path, lines),
              QStringLiteral("Cannot write ") + path +
                  QStringLiteral(": line 2 holds a NUL character, which ends the text for every reader"));
    EXPECT_EQ(ReadBytes(path), QByteArray("old\r\n"));
    const QString fresh = dir.filePath(QStringLiteral("fresh.txt"));
    // With no old file, a refused write must not create one either.
    EXPECT_FALSE(WriteLineFile(fresh, {QString(QChar(0))}).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fresh));
    // Empty and non-ASCII lines raise no problem; the result is an empty string.
    EXPECT_EQ(LineWriteProblem({QStringLiteral("a"), QString(), QStringLiteral("\u00e9")}), QString());
}

// A write killed before its rename leaves ".<name>.qrvn-XXXXXX" with the whole new content; the
// next write of that file removes it, and nothing else: not a backup the user keeps beside it.
TEST_F(LineFileTest, NextWriteRemovesLeftoverTemporaries)
{
    // Only names of the form ".<name>.qrvn-" plus exactly six characters count as leftovers. Seven
    // or three characters, another file's prefix, or a missing leading dot are kept.
    const QString name = QStringLiteral("QRVNSettings.txt");
    const QString ours = QStringLiteral(".") + name + QStringLiteral(".qrvn-");
    const QStringList leftovers = {ours + QStringLiteral("KbeSyB"), ours + QStringLiteral("a1b2c3")};
    const QStringList kept = {
        name + QStringLiteral(".bak"),
        name + QStringLiteral(".backup"),
        name + QStringLiteral(".AbCdEf"),
        ours + QStringLiteral("AbCdEfG"),
        ours + QStringLiteral("AbC"),
        QStringLiteral("Other.txt.AbCdEf"),
        QStringLiteral(".Other.txt.qrvn-AbCdEf"),
        QStringLiteral("x") + ours.mid(1) + QStringLiteral("AbCdEf"),
    };
    for (const QString &file : leftovers + kept)
        WriteBytes(dir.filePath(file), QByteArray("whole new content\r\n"));
    // A directory or a link of that name is nothing a save left behind.
    ASSERT_TRUE(QDir(dir.path()).mkdir(ours + QStringLiteral("DirDir")));
    ASSERT_TRUE(
        QFile::link(dir.filePath(QStringLiteral("Other.txt.AbCdEf")), dir.filePath(ours + QStringLiteral("LinkIt"))));

    ASSERT_EQ(WriteLineFile(dir.filePath(name), {QStringLiteral("qRVN")}), QString());

    QStringList expected = kept;
    expected << name << ours + QStringLiteral("DirDir") << ours + QStringLiteral("LinkIt");
    // Hidden and System are included so that dot names and the link appear in the listing.
    QStringList present =
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Sorting makes the comparison independent of the listing order.
    std::sort(expected.begin(), expected.end());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(present, expected);
    EXPECT_EQ(ReadBytes(dir.filePath(QStringLiteral("Other.txt.AbCdEf"))), QByteArray("whole new content\r\n"));
}

// New files follow the user's umask (0666 less it); a file that is replaced keeps its mode,
// also through a link, whatever the umask says.
TEST_F(LineFileTest, NewFilesFollowTheUmaskAndReplacedFilesKeepTheirMode)
{
    // For new files the expected mode is 0666 with the umask bits cleared, so 077 gives 0600 and
    // 027 gives 0640. Existing files keep their mode: 0600 stays 0600 even under umask 000.
    const struct
    {
        mode_t umask;
        int existing; // -1: no file yet
        mode_t expected;
    } cases[] = {
        {077, -1, 0600},   {022, -1, 0644},   {027, -1, 0640},   {002, -1, 0664},
        {022, 0600, 0600}, {077, 0640, 0640}, {077, 0644, 0644}, {000, 0600, 0600},
    };
    // The process's umask comes back however the test ends.
    struct UmaskGuard
    {
        // The initializer sets a known 022 and keeps the original; the destructor restores it even
        // when an ASSERT returns early.
        mode_t saved = ::umask(022);
        ~UmaskGuard() { ::umask(saved); }
    } guard;
    for (const auto &c : cases) {
        const QString path = dir.filePath(QStringLiteral("file.txt"));
        // Removing the file first makes each case start clean, so the -1 cases really create a new
        // file.
        QFile::remove(path);
        if (c.existing >= 0) {
            WriteBytes(path, "old\r\n");
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(c.existing)), 0);
        }
        ::umask(c.umask);
        const QString lineError = WriteLineFile(path, {QStringLiteral("new")});
        // The second write replaces the file the first one just made, so each case checks both the
        // creation mode and the keeping of a mode.
        const QString bytesError = WriteFileAtomically(path, "again\r\n");
        ::umask(022);
        ASSERT_EQ(lineError, QString());
        ASSERT_EQ(bytesError, QString());
        struct stat st
        {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The 07777 mask drops the file-type bits and keeps only the permission, setuid, setgid
        // and sticky bits.
        EXPECT_EQ(st.st_mode & 07777, c.expected)
            << "umask " << std::oct << c.umask << " existing "
            << (c.existing < 0 ? std::string("none") : QString::number(c.existing, 8).toStdString());
        EXPECT_EQ(ReadBytes(path), QByteArray("again\r\n"));
    }

    // Through a link: the link stays, its target keeps its mode.
    const QString target = dir.filePath(QStringLiteral("target.txt"));
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    WriteBytes(target, "old\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(QFile::link(target, link));
    ::umask(077);
    const QString error = WriteLineFile(link, {QStringLiteral("linked")});
    ::umask(022);
    ASSERT_EQ(error, QString());
    // The write replaced the target's content and left the link itself as a link.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    struct stat st
    {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
    EXPECT_EQ(ReadBytes(target), QByteArray("linked\r\n"));
}

} // namespace
