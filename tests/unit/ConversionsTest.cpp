/*
 * Checks StrToInt on decimal text: the forms it accepts with their values, and the forms it
 * refuses, each of which must throw a QrvnError whose message quotes the text. The tests only call
 * the function and compare, so they share no state.
 */
#include "common/Conversions.h"
#include "common/QrvnError.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

// The cases show that leading zeros, one sign and leading blanks are accepted, and that both ends
// of the 32-bit int range convert.
TEST(ConversionsTest, ConvertsDecimalText)
{
    // The lowest value is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in int before it is negated.
    const struct
    {
        QString text;
        int value;
    } cases[] = {
        {QStringLiteral("0"), 0},
        {QStringLiteral("254"), 254},
        {QStringLiteral("007"), 7},
        {QStringLiteral("+12"), 12},
        {QStringLiteral("-12"), -12},
        {QStringLiteral("  42"), 42},
        {QStringLiteral("2147483647"), 2147483647},
        {QStringLiteral("-2147483648"), -2147483647 - 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text.toStdString();
}

TEST(ConversionsTest, RefusesOtherTextWithItsMessage)
{
    // Trailing blanks, a sign alone or apart from its digits, hex prefixes, fractions, non-ASCII
    // digits and values one past either int limit are all refused.
    const QString bad[] = {
        QString(),
        QStringLiteral(" "),
        QStringLiteral("-"),
        QStringLiteral("+"),
        QStringLiteral("1 "),
        QStringLiteral("1a"),
        QStringLiteral("0x1F"),
        QStringLiteral("$1F"),
        QStringLiteral("1.5"),
        QStringLiteral("- 1"),
        QStringLiteral("\u0661"), // Arabic-Indic one
        QStringLiteral("2147483648"),
        QStringLiteral("-2147483649"),
        QStringLiteral("99999999999999999999"),
    };
    for (const QString &text : bad) {
        try {
            StrToInt(text);
            // Reached only if StrToInt returned instead of throwing.
            ADD_FAILURE() << "accepted " << text.toStdString();
        } catch (const QrvnError &e) {
            EXPECT_EQ(e.message(), u'\'' + text + QStringLiteral("' is not a valid integer value"));
        }
    }
}

TEST(ConversionsTest, EmptyTextMessage)
{
    try {
        StrToInt(QString());
        FAIL();
    } catch (const QrvnError &e) {
        // what() gives the same message as bytes; with empty text the two quotes stand side by
        // side.
        EXPECT_STREQ(e.what(), "'' is not a valid integer value");
    }
}

} // namespace
