/*
 * Tests MacLibrary, the list of entries that tie a MAC to a device type and subtype: its
 * comma-separated file, lookup, association and editing. Entries are string lists kept in file
 * order; load fills them from a file, save writes them back as CRLF lines, and lookup and
 * associate both go by the later entry when a MAC appears twice. associate inserts an unknown MAC
 * at the top, reports SameType when the type matches, or reports a Conflict with a position that
 * the caller then passes to updateEntry. A path that failed to load is refused by save, while
 * other paths are written as usual.
 */
#include "devices/MacLibrary.h"

#include "common/QrvnError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace devices;

namespace {

const QString MacA = QStringLiteral("00-1A-2B-3C-4D-5E");
const QString MacB = QStringLiteral("00-1A-2B-3C-4D-5F");

class MacLibraryFileTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    // filePath takes the directory with a trailing slash, as the program directory is passed
    // elsewhere.
    QString path() const { return MacLibrary::filePath(m_dir.path() + u'/'); }
    void write(const QByteArray &bytes)
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray read() const
    {
        QFile file(path());
        // The marker lets a test tell a missing file from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
};

TEST_F(MacLibraryFileTest, MissingOrEmptyFileGivesAnEmptyLibraryAndEmptyLibraryWritesAnEmptyFile)
{
    MacLibrary library;
    library.setEntries({{MacA, s("Router"), QString()}});
    // Loading a missing file succeeds with an empty message and drops the entry set just before.
    EXPECT_EQ(library.load(path()), QString());
    EXPECT_EQ(library.count(), 0);

    write(QByteArray());
    library.setEntries({{MacA, s("Router"), QString()}});
    EXPECT_EQ(library.load(path()), QString());
    EXPECT_EQ(library.count(), 0);

    write("old content\r\n");
    // Saving an empty library truncates the old content to zero bytes.
    EXPECT_EQ(library.save(path()), QString());
    EXPECT_EQ(read(), QByteArray());
}

TEST_F(MacLibraryFileTest, SavesOneCommaTextLinePerEntryWithCrLf)
{
    MacLibrary library;
    library.setEntries({{MacA, s("Server"), s("Web Server")}, {MacB, s("Router"), QString()}});
    ASSERT_EQ(library.save(path()), QString());
    // A field with a space is quoted, an empty subtype leaves a trailing comma, and each line ends
    // in CRLF.
    EXPECT_EQ(read(), QByteArray("00-1A-2B-3C-4D-5E,Server,\"Web Server\"\r\n"
                                 "00-1A-2B-3C-4D-5F,Router,\r\n"));

    // The trailing empty subtype reads back as a third, empty field; order is kept.
    MacLibrary reloaded;
    ASSERT_EQ(reloaded.load(path()), QString());
    EXPECT_EQ(reloaded.entries(), library.entries());
    EXPECT_EQ(reloaded.entry(1).size(), 3);
}

TEST_F(MacLibraryFileTest, UnquotedSubtypeWithASpaceReadsAsFourFieldsAndIsWrittenBackAsFour)
{
    // Unquoted, the space splits the subtype, so the line holds four fields and lookup takes only
    // the third as subtype.
    write("00-1A-2B-3C-4D-5E,Server,Web Server\n");
    MacLibrary library;
    ASSERT_EQ(library.load(path()), QString());
    ASSERT_EQ(library.count(), 1);
    EXPECT_EQ(library.entry(0), (QStringList{MacA, s("Server"), s("Web"), s("Server")}));
    EXPECT_EQ(library.lookup(MacA)->subType, s("Web"));

    ASSERT_EQ(library.save(path()), QString());
    // Save keeps all four fields, joined by commas without quotes.
    EXPECT_EQ(read(), QByteArray("00-1A-2B-3C-4D-5E,Server,Web,Server\r\n"));
}

TEST_F(MacLibraryFileTest, TwoEntriesForOneMacTheLaterWinsInRetrievalAndAssociation)
{
    write("00-1A-2B-3C-4D-5E,Printer,\r\n"
          "00-1A-2B-3C-4D-5F,Router,\r\n"
          "00-1A-2B-3C-4D-5E,Computer,Laptop\r\n");
    MacLibrary library;
    ASSERT_EQ(library.load(path()), QString());

    const auto found = library.lookup(MacA);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->deviceType, s("Computer"));
    EXPECT_EQ(found->subType, s("Laptop"));

    // "Printer" equals the upper entry only: the lower one is compared, so the user is asked.
    const MacAssociation association = library.associate(MacA, s("Printer"), QString());
    EXPECT_EQ(association.outcome, MacAssociationOutcome::Conflict);
    // Position 2 is the later entry's index, the one updateEntry would change.
    EXPECT_EQ(association.position, 2);
    EXPECT_EQ(association.current, (QStringList{MacA, s("Computer"), s("Laptop")}));
}

TEST_F(MacLibraryFileTest, HandEditedShortLinesCountMissingFieldsAsEmptyAndStayAsRead)
{
    // A MAC alone, a MAC with a type only, and a blank line: each line is kept as one entry,
    // giving three.
    write("00-1A-2B-3C-4D-5E\r\n00-1A-2B-3C-4D-5F,Printer\r\n\r\n");
    MacLibrary library;
    ASSERT_EQ(library.load(path()), QString());
    ASSERT_EQ(library.count(), 3);

    const auto onlyMac = library.lookup(MacA);
    ASSERT_TRUE(onlyMac);
    EXPECT_EQ(onlyMac->deviceType, QString());
    EXPECT_EQ(onlyMac->subType, QString());
    EXPECT_EQ(library.lookup(MacB)->deviceType, s("Printer"));

    // A missing type differs from any type the host menu sends: the user is asked.
    const MacAssociation association = library.associate(MacA, s("Router"), QString());
    EXPECT_EQ(association.outcome, MacAssociationOutcome::Conflict);
    EXPECT_EQ(MacAssociationDetails(association.current, MacA, s("Router"), QString()),
              s("Current Association\r\nMAC: 00-1A-2B-3C-4D-5E\r\nDevice Type: \r\nSub Type: \r\n\r\n"
                "New Association\r\nMAC: 00-1A-2B-3C-4D-5E\r\nDevice Type: Router\r\nSub Type: "));

    ASSERT_EQ(library.save(path()), QString());
    // Short lines are written back exactly as read, not padded to three fields.
    EXPECT_EQ(read(), QByteArray("00-1A-2B-3C-4D-5E\r\n00-1A-2B-3C-4D-5F,Printer\r\n\r\n"));

    // updateEntry sets type and subtype, turning the two-field entry into three.
    library.updateEntry(1, s("Server"), s("Storage"));
    EXPECT_EQ(library.entry(1), (QStringList{MacB, s("Server"), s("Storage")}));
}

TEST_F(MacLibraryFileTest, UnreadableFileIsReportedKeptAndNotReplaced)
{
    // mkpath makes path() itself a directory, so opening it as a file fails.
    ASSERT_TRUE(QDir().mkpath(path())); // a directory where the file should be
    MacLibrary library;
    library.setEntries({{MacA, s("Router"), QString()}});
    EXPECT_TRUE(library.load(path()).startsWith(s("Cannot read ")));
    // The failed load keeps the entry set before it.
    EXPECT_EQ(library.count(), 1);
    // Saving to the path that failed to load is refused with this message, and the directory stays
    // in place.
    EXPECT_EQ(library.save(path()),
              s("Cannot write ") + path() + s(": it could not be read at start and is left as it was"));
    EXPECT_TRUE(QFileInfo(path()).isDir());

    // Another file is written as usual.
    const QString other = m_dir.path() + s("/other.txt");
    EXPECT_EQ(library.save(other), QString());
    EXPECT_TRUE(QFileInfo(other).isFile());
}

TEST(MacLibraryTest, AssociationOutcomes)
{
    MacLibrary library;
    library.setEntries({{MacB, s("Router"), QString()}});
    QSignalSpy inserted(&library, &MacLibrary::entryInserted);

    // A new MAC goes to the top, its fields stored exactly, commas and quotes included.
    const QString oddSubtype = s("Web, \"Server\"");
    // An unknown MAC is inserted at index 0, ahead of the existing entry, and entryInserted is
    // emitted once.
    MacAssociation added = library.associate(MacA, s("Server"), oddSubtype);
    EXPECT_EQ(added.outcome, MacAssociationOutcome::Added);
    EXPECT_EQ(added.position, 0);
    EXPECT_EQ(library.entries(), (QList<QStringList>{{MacA, s("Server"), oddSubtype}, {MacB, s("Router"), QString()}}));
    EXPECT_EQ(inserted.count(), 1);
    // Entries turned into lines and back come out equal, so the comma and quotes in the subtype
    // survive the file format.
    EXPECT_EQ(MacLibrary::entriesFromLines(MacLibrary::linesFromEntries(library.entries())), library.entries());

    // Same type, another subtype: nothing at all.
    const QList<QStringList> before = library.entries();
    // A matching device type with a different subtype counts as SameType and stores nothing.
    MacAssociation same = library.associate(MacA, s("Server"), s("Storage"));
    EXPECT_EQ(same.outcome, MacAssociationOutcome::SameType);
    EXPECT_EQ(library.entries(), before);

    // Another type: nothing until the caller updates; the update keeps the position.
    MacAssociation conflict = library.associate(MacB, s("Switch"), s("Smart Switch"));
    EXPECT_EQ(conflict.outcome, MacAssociationOutcome::Conflict);
    EXPECT_EQ(conflict.position, 1);
    EXPECT_EQ(library.entries(), before);
    // updateEntry changes only that position in place and emits no insertion.
    library.updateEntry(conflict.position, s("Switch"), s("Smart Switch"));
    EXPECT_EQ(library.entry(1), (QStringList{MacB, s("Switch"), s("Smart Switch")}));
    EXPECT_EQ(library.entry(0), before.at(0));
    EXPECT_EQ(inserted.count(), 1);
}

TEST(MacLibraryTest, AssociationDetailsAreNineLines)
{
    // The current entry's empty subtype still gives a "Sub Type: " line; an empty line separates
    // the two blocks.
    const QString details = MacAssociationDetails({MacA, s("Router"), QString()}, MacA, s("Server"), s("Web Server"));
    EXPECT_EQ(details.split(s("\r\n")),
              (QStringList{s("Current Association"), s("MAC: 00-1A-2B-3C-4D-5E"), s("Device Type: Router"),
                           s("Sub Type: "), QString(), s("New Association"), s("MAC: 00-1A-2B-3C-4D-5E"),
                           s("Device Type: Server"), s("Sub Type: Web Server")}));
    // Lines are joined by CRLF with none after the last.
    EXPECT_FALSE(details.endsWith(u'\n'));
}

TEST(MacLibraryTest, RemoveOutsideTheEntriesThrowsAndChangesNothing)
{
    MacLibrary library;
    // Index 0 of an empty library is accepted without effect.
    library.removeEntry(0); // empty library: nothing
    library.setEntries({{MacA, s("Router"), QString()}, {MacB, s("Printer"), QString()}});
    library.removeEntry(1);
    EXPECT_EQ(library.count(), 1);
    try {
        // Index 1 of a one-entry library throws and leaves the remaining entry as it was.
        library.removeEntry(1);
        FAIL() << "no error";
    } catch (const QrvnError &e) {
        EXPECT_EQ(e.message(), s("Index out of bounds"));
    }
    EXPECT_EQ(library.entry(0).at(0), MacA);
}

} // namespace
