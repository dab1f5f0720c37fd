/*
 * Checks ToCommaText and FromCommaText, which join a list of fields into one comma-separated line
 * and split such a line back into fields. Writing quotes a field only where reading would
 * otherwise change it, and doubles any quote inside. Reading is looser than writing: outside
 * quotes, blanks and control characters also split fields. So the round-trip test holds only for
 * rows whose fields have no line breaks.
 */
#include "common/CommaText.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

struct WriteCase
{
    QStringList fields;
    QString text;
};

TEST(CommaTextTest, Writes)
{
    // An empty list writes as an empty string, so a lone empty field must be written as two quotes
    // to read back as one field. With two or more fields, an empty one is left bare, as in "a,,b"
    // and "x,". Fields holding a blank, comma, quote or tab are quoted, while a semicolon or a
    // non-ASCII letter needs no quotes.
    const WriteCase cases[] = {
        {{}, QString()},
        {{QString()}, QStringLiteral("\"\"")},
        {{QStringLiteral("21"), QStringLiteral("FTP")}, QStringLiteral("21,FTP")},
        {{QStringLiteral("3389"), QStringLiteral("Remote Desktop")}, QStringLiteral("3389,\"Remote Desktop\"")},
        {{QStringLiteral("a"), QString(), QStringLiteral("b")}, QStringLiteral("a,,b")},
        {{QStringLiteral("say \"hi\"")}, QStringLiteral("\"say \"\"hi\"\"\"")},
        {{QStringLiteral("a,b"), QStringLiteral("c")}, QStringLiteral("\"a,b\",c")},
        {{QStringLiteral("tab\there")}, QStringLiteral("\"tab\there\"")},
        {{QStringLiteral("x"), QString()}, QStringLiteral("x,")},
        {{QString(), QString()}, QStringLiteral(",")},
        {{QStringLiteral("caf\u00e9"), QStringLiteral("a;b")}, QStringLiteral("caf\u00e9,a;b")},
    };
    for (const WriteCase &c : cases)
        EXPECT_EQ(ToCommaText(c.fields), c.text) << c.text.toStdString();
}

struct ReadCase
{
    QString text;
    QStringList fields;
};

TEST(CommaTextTest, Reads)
{
    // Text made only of blanks reads as no fields, like the empty string. The written "," for two
    // empty fields reads back as two because its comma is the last character, while ",," gives
    // three. The final case shows why a field with a space must be quoted: "Web Server" unquoted
    // splits into two fields.
    const ReadCase cases[] = {
        {QString(), {}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("\"\""), {QString()}},
        {QStringLiteral("21,FTP"), {QStringLiteral("21"), QStringLiteral("FTP")}},
        {QStringLiteral("3389,\"Remote Desktop\""), {QStringLiteral("3389"), QStringLiteral("Remote Desktop")}},
        {QStringLiteral("a,,b"), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        // Outside quotes blanks and control characters separate fields as a comma does.
        {QStringLiteral("a b,c"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("a\tb\001c"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("  a , b  "), {QStringLiteral("a"), QStringLiteral("b")}},
        // A trailing comma adds one empty field, but only when it is the very last character.
        {QStringLiteral("a,"), {QStringLiteral("a"), QString()}},
        {QStringLiteral("a, "), {QStringLiteral("a")}},
        {QStringLiteral(",a"), {QString(), QStringLiteral("a")}},
        {QStringLiteral(",,"), {QString(), QString(), QString()}},
        {QStringLiteral("\"say \"\"hi\"\"\""), {QStringLiteral("say \"hi\"")}},
        {QStringLiteral("\"\"\"\""), {QStringLiteral("\"")}},
        // An unterminated quote runs to the end.
        {QStringLiteral("x,\"open ended"), {QStringLiteral("x"), QStringLiteral("open ended")}},
        {QStringLiteral("\"a\"\""), {QStringLiteral("a\"")}},
        // A quote inside an unquoted field is kept; text right after a closing quote is a new field.
        {QStringLiteral("a\"b,c"), {QStringLiteral("a\"b"), QStringLiteral("c")}},
        {QStringLiteral("\"ab\"cd,e"), {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("e")}},
        {QStringLiteral("00-1A-2B-3C-4D-5E,Server,Web Server"),
         {QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("Server"), QStringLiteral("Web"),
          QStringLiteral("Server")}},
    };
    for (const ReadCase &c : cases)
        EXPECT_EQ(FromCommaText(c.text), c.fields) << c.text.toStdString();
}

TEST(CommaTextTest, RowsWithoutLineBreaksReadBackExactly)
{
    // Rows include empty fields at both ends, leading and trailing blanks, a lone quote, control
    // characters, non-ASCII text, and fields made of commas. Each row must pass through
    // ToCommaText and then FromCommaText unchanged.
    const QList<QStringList> rows = {
        {},
        {QString()},
        {QString(), QString()},
        {QString(), QStringLiteral("x"), QString()},
        {QStringLiteral(" lead"), QStringLiteral("trail "), QStringLiteral("\"")},
        {QStringLiteral("This PC"), QStringLiteral("192.168.1.5"), QStringLiteral("host.lan"), QStringLiteral("1"),
         QStringLiteral("64"), QStringLiteral("Computer"), QStringLiteral("Desktop PC"), QStringLiteral("22,80"),
         QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("Vendor, Inc."), QString(), QString(), QString()},
        {QStringLiteral("\x01\x1f"), QStringLiteral("\u00fc\u4e2d"), QStringLiteral(",,,"),
         QStringLiteral("\"quoted\" and, comma")},
    };
    for (const QStringList &row : rows) {
        const QString text = ToCommaText(row);
        EXPECT_EQ(FromCommaText(text), row) << text.toStdString();
    }
}

} // namespace
