/*
 * Checks IsValidName: non-empty text passes, including punctuation, non-Latin letters and a lone
 * dot or space. Empty text fails, and so does each reserved character placed inside a name.
 */
#include "common/Names.h"

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(NamesTest, AcceptsOrdinaryTitles)
{
    for (const QString &name : {QStringLiteral("Office LAN 2"), QStringLiteral("v1.2 \"main\""),
                                QStringLiteral("B\u00fcro \u4e2d"), QStringLiteral("."), QStringLiteral(" ")})
        EXPECT_TRUE(IsValidName(name)) << name.toStdString();
}

TEST(NamesTest, RefusesEmptyAndEachReservedCharacter)
{
    EXPECT_FALSE(IsValidName(QString()));
    for (QChar c : QStringLiteral("*,/:;<=>?\\|"))
        EXPECT_FALSE(IsValidName(QStringLiteral("ab") + c + QStringLiteral("cd"))) << char(c.unicode());
}

} // namespace
