/*
 * Checks the vendor list helpers. Lookups on the loaded lines and lookups through an index built
 * once from them must agree on every case. A list needs more than one line to be usable, and an
 * all-zero address is never looked up. Loading reads the list file from the program directory and
 * splits CR, LF and CRLF line ends into lines.
 */
#include "mac/OuiList.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace mac;

namespace {

// Its first three groups match the "00-1A-2B" entries used below.
const QString HostMac = QStringLiteral("00-1A-2B-3C-4D-5E");

// What the "MAC OUI" cell holds after a lookup: the vendor, or what it held ("<kept>").
QString cellAfter(const QStringList &lines)
{
    // An unusable list leaves the cell as it was, just as a lookup without a match does.
    if (!OuiListUsable(lines))
        return s("<kept>");
    return LookupVendor(lines, HostMac).value_or(s("<kept>"));
}

// The same through the index a retrieval builds once.
QString indexedCellAfter(const QStringList &lines)
{
    const OuiIndex index = OuiIndex::fromLines(lines);
    if (!index.isUsable())
        return s("<kept>");
    return index.vendorOf(HostMac).value_or(s("<kept>"));
}

TEST(OuiListTest, VendorLookupCases)
{
    // 120 V characters followed by 10 x characters, so a cut at 120 leaves only the V characters.
    const QString vendor130 = QString(120, u'V') + QString(10, u'x');
    const struct
    {
        const char *what;
        QStringList lines;
        QString cell;
    } cases[] = {
        {"one-line list counts as absent", {s("00-1A-2B Acme Corp")}, s("<kept>")},
        {"same entry after another line", {s("# vendors"), s("00-1A-2B Acme Corp")}, s("Acme Corp")},
        {"last line for a prefix wins", {s("00-1A-2B First Inc"), s("00-1A-2B Second Ltd")}, s("Second Ltd")},
        {"vendor text cut at 120 characters", {s("x"), s("00-1A-2B ") + vendor130}, QString(120, u'V')},
        {"8-character line empties the cell", {s("x"), s("00-1A-2B")}, QString()},
        {"9-character line empties the cell", {s("x"), s("00-1A-2B ")}, QString()},
        {"tab separator, leading spaces kept", {s("x"), s("00-1A-2B\t  Spaced Co  ")}, s("  Spaced Co  ")},
        {"any separator character", {s("x"), s("00-1A-2B#Hash Co")}, s("Hash Co")},
        {"lower-case prefix never matches", {s("x"), s("00-1a-2b lower")}, s("<kept>")},
        {"colon prefix never matches", {s("x"), s("00:1A:2B colon")}, s("<kept>")},
        {"no match keeps the cell", {s("x"), s("00-1A-2C Other")}, s("<kept>")},
        {"blank lines and headings between entries",
         {s(""), s("Vendors"), s("00-1A-2B Acme"), s(""), s("FF-FF-FF Broadcast")},
         s("Acme")},
    };
    // Each case is checked both ways, so the index and the line-by-line lookup must give the same
    // cell.
    for (const auto &c : cases) {
        EXPECT_EQ(cellAfter(c.lines), c.cell) << c.what;
        EXPECT_EQ(indexedCellAfter(c.lines), c.cell) << c.what;
    }
}

// All zeros is "no MAC found": it never takes the vendor of the 00-00-00 block, while a real
// address in that block still does.
TEST(OuiListTest, NoMacIsNeverLookedUp)
{
    // Two lines, because a one-line list is not usable.
    const QStringList lines{s("# vendors"), s("00-00-00 XEROX CORPORATION")};
    const OuiIndex index = OuiIndex::fromLines(lines);
    EXPECT_FALSE(LookupVendor(lines, s("00-00-00-00-00-00")).has_value());
    EXPECT_FALSE(index.vendorOf(s("00-00-00-00-00-00")).has_value());
    EXPECT_EQ(LookupVendor(lines, s("00-00-00-00-00-01")).value_or(QString()), s("XEROX CORPORATION"));
    EXPECT_EQ(index.vendorOf(s("00-00-00-12-34-56")).value_or(QString()), s("XEROX CORPORATION"));
}

TEST(OuiListTest, LoadsTheProgramDirectoryFileAndReportsPresence)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.path() + u'/';
    // Before the file exists the list is absent and loading yields no lines.
    EXPECT_FALSE(OuiListPresent(program));
    EXPECT_TRUE(LoadOuiList(program).isEmpty());

    QFile file(program + s("qrvnoui.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // An empty file is present, yet unusable for lookups.
    EXPECT_TRUE(OuiListPresent(program));
    EXPECT_FALSE(OuiListUsable(LoadOuiList(program)));

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Mixes CRLF, a lone LF and a trailing lone CR; loading must give three lines and no empty
    // last line.
    file.write("Vendor list\r\n00-1A-2B\tAcme Corp\n00-1A-2C Other\r");
    file.close();
    const QStringList lines = LoadOuiList(program);
    EXPECT_EQ(lines, (QStringList{s("Vendor list"), s("00-1A-2B\tAcme Corp"), s("00-1A-2C Other")}));
    EXPECT_EQ(LookupVendor(lines, HostMac).value_or(QString()), s("Acme Corp"));
}

} // namespace
