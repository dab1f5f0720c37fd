/*
 * Checks the report file format from both ends: a ReportContent goes through ReportLines and
 * BytesFromLines to bytes, and bytes go through LinesFromBytes and ParseReportLines to a
 * ParsedReport holding a status, the header version, the line-one fields, the rows and an error
 * text. Smaller helpers are checked on their own: ReadHeaderVersion on line zero, ReadReportHeader
 * on line one, ReportRejectionText for a refused magic, the locale-bound date functions and the
 * SHA-1 signature. Golden bytes fix the exact layout, and round trips show that the reader undoes
 * the writer.
 */
#include "reports/ReportFile.h"

#include "common/LineFile.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace common;
using namespace reports;

namespace {

// Eleven captions; the writer joins them with ";" and ends the line with one more ";", as the
// golden bytes show.
const QStringList StandardCaptions = {s("Default"),     s("Status"),   s("Device IP"), s("DNS"), s("Time"),   s("TTL"),
                                      s("Device Type"), s("Sub Type"), s("Ports"),     s("MAC"), s("MAC OUI")};

TEST(ReportFileTest, HeaderVersionOfLineZero)
{
    const struct
    {
        const char *line;
        // The cases give 2 for "qRVN", 1 for "QRVN", 0 for "zolt" and -1 for anything else, so the
        // magic is matched with its exact letter case.
        int version;
        // Only read for "qRVN": "qRVN;12345678901234567890" keeps the first 16 characters after
        // the fifth, "1234567890123456".
        const char *reportVersion;
    } cases[] = {
        {"qRVN;1.2.3.4", 2, "1.2.3.4"},
        // The fifth character is not looked at; at most 16 characters follow it.
        {"qRVNx9.9.9.9", 2, "9.9.9.9"},
        {"qRVN;12345678901234567890", 2, "1234567890123456"},
        {"qRVN", 2, ""},
        {"QRVN;1.2.3.4", 1, ""},
        {"zolt;whatever", 0, ""},
        // Another letter case, another magic, nothing at all.
        {"Qrvn;1.2.3.4", -1, ""},
        {"ZOLT;1", -1, ""},
        {"qrvn;1", -1, ""},
        {"qRV", -1, ""},
        {"", -1, ""},
        {" qRVN;1", -1, ""},
    };
    for (const auto &c : cases) {
        const HeaderVersion h = ReadHeaderVersion(s(c.line));
        EXPECT_EQ(h.version, c.version) << c.line;
        EXPECT_EQ(h.reportVersion, s(c.reportVersion)) << c.line;
    }
}

TEST(ReportFileTest, RejectionTextTellsAnOtherCaseMagicFromGarbage)
{
    // Chosen when the four letters spell a known magic in another letter case, such as "qrvn" or
    // "Zolt"; "QRV" and "zol;" are too short or differ in letters, so they fall to the plain
    // invalid text.
    const QString notCompatible = s("The selected report isnt compatible with this version of QRVN, please check that "
                                    "you have the latest version.");
    const QString invalid = s("Invalid report file.");
    const struct
    {
        const char *line;
        const QString &text;
    } cases[] = {
        {"Qrvn;1", notCompatible}, {"qrvn", notCompatible}, {"ZOLT;x", notCompatible}, {"Zolt", notCompatible},
        {"hello", invalid},        {"", invalid},           {"QRV", invalid},          {"zol;", invalid},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReportRejectionText(s(c.line)), c.text) << c.line;
    EXPECT_EQ(ReportErrorInstruction, s("Error in loading the report."));
}

// Line one needs at least three ";" separators: "a;b;c" has two and yields nothing, while fields
// after the third are ignored.
TEST(ReportFileTest, HeaderFieldsOfLineOne)
{
    const struct
    {
        const char *line;
        bool ok;
        const char *title;
        const char *created;
        const char *updated;
    } cases[] = {
        {"Office;01/02/2024;03/04/2024;", true, "Office", "01/02/2024", "03/04/2024"},
        {";;;", true, "", "", ""},
        {"a;b;c;anything;more", true, "a", "b", "c"},
        {"Two words;1.2.24;5.6.24;", true, "Two words", "1.2.24", "5.6.24"},
        {"a;b;c", false, "", "", ""},
        {"no separators", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const auto &c : cases) {
        const auto h = ReadReportHeader(s(c.line));
        ASSERT_EQ(h.has_value(), c.ok) << c.line;
        if (!h)
            continue;
        EXPECT_EQ(h->title, s(c.title)) << c.line;
        EXPECT_EQ(h->createdOn, s(c.created)) << c.line;
        EXPECT_EQ(h->lastUpdated, s(c.updated)) << c.line;
    }
}

// A small report, byte for byte as a report file holds it.
TEST(ReportFileTest, WritesTheGoldenBytes)
{
    ReportContent content;
    content.programVersion = s("0.1.0.1");
    content.title = s("Office LAN");
    content.createdOn = s("05/03/2024");
    content.lastUpdated = s("07/03/2024");
    content.columnCaptions = StandardCaptions;
    content.rows = {
        {s("Gateway"), s("192.0.2.1"), s("router.example"), s("1"), s("64"), s("Router"), QString(), s("21,FTP"),
         s("C8-0E-14-4C-A1-01"), s("Acme Inc."), QString(), QString(), QString()},
        {s("This PC"), s("192.0.2.100"), QString(), s("0"), s("128"), s("Computer"), s("Desktop"), QString(),
         s("00-1A-2B-3C-4D-5E"), s("say \"hi\""), QString(), QString(), QString()},
        {s("a")},
    };
    // Line zero holds the magic and version, line one the header with a trailing ";", line two the
    // captions, then "Notes" and three empty lines before the rows. Fields with a space, comma or
    // quote are quoted, so "Acme Inc." and "This PC" are quoted, unlike in the CSV export. A
    // 13-cell row keeps its empty trailing cells as 12 commas.
    const QByteArray golden = "qRVN;0.1.0.1\r\n"
                              "Office LAN;05/03/2024;07/03/2024;\r\n"
                              "Default;Status;Device IP;DNS;Time;TTL;Device Type;Sub Type;Ports;MAC;MAC OUI;\r\n"
                              "Notes\r\n"
                              "\r\n"
                              "\r\n"
                              "\r\n"
                              "Gateway,192.0.2.1,router.example,1,64,Router,,\"21,FTP\",C8-0E-14-4C-A1-01,"
                              "\"Acme Inc.\",,,\r\n"
                              "\"This PC\",192.0.2.100,,0,128,Computer,Desktop,,00-1A-2B-3C-4D-5E,"
                              "\"say \"\"hi\"\"\",,,\r\n"
                              "a\r\n";
    EXPECT_EQ(BytesFromLines(ReportLines(content)), golden);
}

TEST(ReportFileTest, EmptyListWritesSevenLinesAndAnEmptyTitleStartsWithSemicolon)
{
    ReportContent content;
    content.programVersion = s("0.1.0.1");
    content.createdOn = s("1/2/24");
    content.lastUpdated = s("1/2/24");
    content.columnCaptions = StandardCaptions;
    const QStringList lines = ReportLines(content);
    // Seven lines with no rows: magic, header, captions, "Notes" and three empty lines; an empty
    // title still leaves line one starting with ";".
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines.at(1), s(";1/2/24;1/2/24;"));
    // Seven CR LF for seven lines, so the last line also ends with CR LF.
    EXPECT_EQ(BytesFromLines(lines).count("\r\n"), 7);
    const ParsedReport back = ParseReportLines(lines, s("x.qrvn"));
    EXPECT_EQ(back.status, ParsedReport::Ok);
    EXPECT_TRUE(back.rows.isEmpty());
    EXPECT_EQ(back.fields.title, QString());
}

// Rows read back with exactly the fields they were written with: spaces, commas, quotes and
// empty fields between others included.
TEST(ReportFileTest, RowsSurviveAWriteAndARead)
{
    // The {QString()} row is a record of a single empty field; it must come back as one empty
    // field, not vanish as a blank line.
    const QList<QStringList> rows = {
        {s("a b"), s("c,d"), s("e\"f"), QString(), s("g")},
        {s("\"quoted\""), s(",,"), s(" lead"), s("trail "), QString(), QString()},
        {QString()},
        {s("x"), s("caf\u00e9")},
    };
    ReportContent content;
    content.columnCaptions = StandardCaptions;
    content.rows = rows;
    const ParsedReport back = ParseReportLines(LinesFromBytes(BytesFromLines(ReportLines(content))), s("r.qrvn"));
    ASSERT_EQ(back.status, ParsedReport::Ok);
    EXPECT_EQ(back.rows, rows);
}

// Hand-made files, as someone edits them: three magics, other cases, short files, odd rows.
TEST(ReportFileTest, ParsesHandMadeFiles)
{
    // The reader accepts CR LF, LF alone and CR alone as line ends, and it splits unquoted fields
    // at spaces as well as commas, so "a b,c" reads as three fields. A file that is too short is
    // Malformed whatever its magic, while a file of full length with an unknown magic is Rejected
    // with version -1. A rejected or malformed file gives no rows.
    const struct
    {
        const char *name;
        QByteArray bytes;
        ParsedReport::Status status;
        int version;
        QList<QStringList> rows;
    } cases[] = {
        {"current",
         "qRVN;9.8.7.6\r\nT;1/1/20;2/2/20;\r\ncols;\r\nNotes\r\n\r\n\r\n\r\na b,c\r\n",
         ParsedReport::Ok,
         2,
         {{s("a"), s("b"), s("c")}}},
        {"first magic, LF only",
         "QRVN;1\nT;1;2;\n\nNotes\n\n\n\n1,2\n\"x,y\",\"q\"\"q\"\n",
         ParsedReport::Ok,
         1,
         {{s("1"), s("2")}, {s("x,y"), s("q\"q")}}},
        {"oldest magic, CR only", "zolt\rT;a;b;\r\r\r", ParsedReport::Ok, 0, {}},
        {"rows keep their field count",
         "qRVN;1\r\n;;;\r\n\r\n\r\n\r\n\r\n\r\nonly\r\na,,b\r\nlast,\r\n",
         ParsedReport::Ok,
         2,
         {{s("only")}, {s("a"), QString(), s("b")}, {s("last"), QString()}}},
        {"other case", "Qrvn;1\r\nT;1;2;\r\n\r\nNotes\r\n", ParsedReport::Rejected, -1, {}},
        {"garbage", "hello\r\nT;1;2;\r\n\r\nNotes\r\n", ParsedReport::Rejected, -1, {}},
        {"three lines", "qRVN;1\r\nT;1;2;\r\n\r\n", ParsedReport::Malformed, -1, {}},
        {"empty", "", ParsedReport::Malformed, -1, {}},
        {"two separators", "qRVN;1\r\nT;1;2\r\n\r\nNotes\r\n", ParsedReport::Malformed, -1, {}},
        {"garbage, one line", "hello", ParsedReport::Malformed, -1, {}},
    };
    for (const auto &c : cases) {
        const ParsedReport r = ParseReportLines(LinesFromBytes(c.bytes), s("/some/hand.qrvn"));
        EXPECT_EQ(r.status, c.status) << c.name;
        // A malformed file is refused before a version is settled, so its version is not compared.
        if (c.status != ParsedReport::Malformed) {
            EXPECT_EQ(r.header.version, c.version) << c.name;
        }
        EXPECT_EQ(r.rows, c.rows) << c.name;
        // A malformed file says which file and what is wrong with it.
        EXPECT_EQ(r.error.isEmpty(), c.status != ParsedReport::Malformed) << c.name;
        if (c.status == ParsedReport::Malformed) {
            // The error names the path passed to ParseReportLines, then a colon and the reason.
            EXPECT_TRUE(r.error.startsWith(s("Cannot load /some/hand.qrvn: "))) << c.name;
        }
    }
}

TEST(ReportFileTest, DatesUseTheShortFormatBothWays)
{
    // The three locales write this date three ways: 05/03/2024 in the United Kingdom, 05.03.24 in
    // Germany and 3/5/24 in the United States.
    const QDate date(2024, 3, 5);
    const struct
    {
        QLocale locale;
        const char *text;
    } cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "05/03/2024"},
        {QLocale(QLocale::German, QLocale::Germany), "05.03.24"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "3/5/24"},
    };
    for (const auto &c : cases) {
        const QString text = FormatReportDate(date, c.locale);
        EXPECT_EQ(text, s(c.text)) << c.locale.name().toStdString();
        // A two-digit year such as 24 may parse into another century, so the test compares the
        // text written again, not the date.
        const auto back = ParseReportDate(text, c.locale);
        ASSERT_TRUE(back) << c.locale.name().toStdString();
        // Two-digit years come back in another century; written again they read the same.
        EXPECT_EQ(FormatReportDate(*back, c.locale), text) << c.locale.name().toStdString();
    }
    // A date written under other regional settings does not convert.
    const QLocale uk(QLocale::English, QLocale::UnitedKingdom);
    // "05.03.24" uses German separators, and "31/02/2024" names a day that February does not have;
    // both fail under the UK locale.
    for (const char *bad : {"05.03.24", "", "yesterday", "31/02/2024"})
        EXPECT_FALSE(ParseReportDate(s(bad), uk)) << bad;
}

TEST(ReportFileTest, SignatureIsTheSha1OfTheBytes)
{
    // RFC 3174 test vector.
    EXPECT_EQ(ReportSignature("abc"), s("A9993E364706816ABA3E25717850C26C9CD0D89D"));
    // With empty input the signature is still the 40-character uppercase hex SHA-1 digest, here
    // that of zero bytes.
    EXPECT_EQ(ReportSignature(QByteArray()), s("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
}

} // namespace
