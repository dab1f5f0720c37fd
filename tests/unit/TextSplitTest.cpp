/*
 * Checks SplitAtSeparator against a table of texts, separators and the pieces each should give,
 * naming the failing text.
 */
#include "common/TextSplit.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

struct SplitCase
{
    QString text;
    QString separator;
    QStringList pieces;
};

TEST(TextSplitTest, SplitsAtSeparator)
{
    // Only a trailing separator drops its empty piece: "a,b," gives two pieces, but "a,," still
    // gives "a" and one empty piece, and "," alone gives one empty piece. An empty separator
    // leaves the text whole.
    const SplitCase cases[] = {
        {QStringLiteral("a,b,c"), QStringLiteral(","), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {QStringLiteral("a,b,"), QStringLiteral(","), {QStringLiteral("a"), QStringLiteral("b")}},
        {QStringLiteral("a,,b"), QStringLiteral(","), {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {QStringLiteral(",a"), QStringLiteral(","), {QString(), QStringLiteral("a")}},
        {QStringLiteral(","), QStringLiteral(","), {QString()}},
        {QStringLiteral("a,,"), QStringLiteral(","), {QStringLiteral("a"), QString()}},
        {QString(), QStringLiteral(","), {}},
        {QStringLiteral("192.168.1.0"), QStringLiteral(","), {QStringLiteral("192.168.1.0")}},
        {QStringLiteral("1;;2;;"), QStringLiteral(";;"), {QStringLiteral("1"), QStringLiteral("2")}},
        {QStringLiteral("a b"), QString(), {QStringLiteral("a b")}},
        // Line breaks already in the text break it as well.
        {QStringLiteral("a\r\nb,c"),
         QStringLiteral(","),
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
    };
    // Streaming the text into the failure message makes a failing case name itself.
    for (const SplitCase &c : cases)
        EXPECT_EQ(SplitAtSeparator(c.text, c.separator), c.pieces) << c.text.toStdString();
}

} // namespace
