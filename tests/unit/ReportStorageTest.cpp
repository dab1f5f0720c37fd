#include "reports/ReportStorage.h"

#include "common/Names.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include "QtPrinters.h"
#include "TestFiles.h"
#include "TestText.h"

using namespace common;
using namespace reports;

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

// The network part of a "Save" name: a /24 as always, a range made safe for a file name and
// readable back, anything a scan does not take no name at all.
TEST(ReportStorageTest, ReportNamesOfScanTexts)
{
    const struct
    {
        const char *text;
        const char *name;
    } cases[] = {
        {"192.168.1.77", "192.168.1.0"},
        {"192.0.2.0", "192.0.2.0"},
        {"192.0.2.0/24", "192.0.2.0"},
        {"198.18.0.0/16", "198.18.0.0_16"},
        {"198.18.7.9/16", "198.18.0.0_16"},
        {"10.0.0.1-50,10.0.1.0/24", "10.0.0.1-50+10.0.1.0"},
        {"10.0.0.1-50,198.18.0.0/20", "10.0.0.1-50+198.18.0.0_20"},
        {"10.0.0.1-10.0.0.50", "10.0.0.1-50"},
        {"../../x", ""},
        {"../../etc/x.1", ""},
        {"192.0.2.0/24/..", ""},
        {"a/b", ""},
        {"10.0.0.0/8", ""},
        {"", ""},
        // One address names its /24 by its first three octets, as it always has.
        {"192.0.2.1\\x", "192.0.2.0"},
        {"192.0\\x.2.1", ""},
    };
    for (const auto &c : cases) {
        const QString name = ReportNameOfScanText(s(c.text));
        EXPECT_EQ(name, s(c.name)) << c.text;
        if (name.isEmpty())
            continue;
        EXPECT_TRUE(IsValidName(name) && IsPlainFileName(name)) << c.text;
        // Read back, the name gives itself again.
        EXPECT_EQ(ReportNameOfScanText(ScanTextOfReportName(name)), name) << c.text;
    }
    // Control characters never reach a name.
    for (const QChar control : {QChar(0), QChar(1), QChar(u'\n'), QChar(0x7F)}) {
        EXPECT_EQ(ReportNameOfScanText(s("192.0") + control + s(".2.1")), QString()) << int(control.unicode());
        EXPECT_EQ(ReportNameOfScanText(s("192.0.2.1") + control), s("192.0.2.0")) << int(control.unicode());
    }

    // Names read back to the scan text written the one way.
    EXPECT_EQ(ScanTextOfReportName(s("198.18.0.0_16")), s("198.18.0.0/16"));
    EXPECT_EQ(ScanTextOfReportName(s("10.0.0.1-50+198.18.0.0_20")), s("10.0.0.1-50,198.18.0.0/20"));
    EXPECT_EQ(ScanTextOfReportName(s("192.0.2.0")), s("192.0.2.0"));
    EXPECT_EQ(ScanTextOfReportName(s("192.0.2.77")), QString()); // not written the one way
    EXPECT_EQ(ScanTextOfReportName(s("backup")), QString());

    // A long list is cut to a bounded name; texts that differ only after the cut stay apart.
    QStringList elements;
    for (int i = 1; i <= 60; ++i)
        elements.append(QStringLiteral("10.0.%1.1-2").arg(i));
    const QString longText = elements.join(u',');
    const QString longName = ReportNameOfScanText(longText);
    EXPECT_EQ(longName.size(), MaxNameNetworkLength);
    EXPECT_TRUE(IsValidName(longName) && IsPlainFileName(longName)) << longName.toStdString();
    EXPECT_EQ(longName.at(MaxNameNetworkLength - 17), u'~');
    const QString otherName = ReportNameOfScanText(longText + s(",10.0.99.1-2"));
    EXPECT_EQ(otherName.size(), MaxNameNetworkLength);
    EXPECT_NE(otherName, longName);
    EXPECT_EQ(ScanTextOfReportName(longName), QString());

    // The whole name: the gateway MAC, "-" and that part; nothing at all for a text refused.
    EXPECT_EQ(NetworkReportName(s("00-1A-2B-3C-4D-5E"), s("198.18.0.0/16")), s("00-1A-2B-3C-4D-5E-198.18.0.0_16"));
    EXPECT_EQ(NetworkReportName(s("00-1A-2B-3C-4D-5E"), s("../../x")), QString());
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
