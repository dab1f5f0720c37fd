/*
 * Checks that the program's version text is exactly four decimal numbers separated by dots.
 */
#include "common/Version.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace common;

namespace {

TEST(VersionTest, FourDecimalNumbers)
{
    const QString version = GetProgramVersion();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(version).hasMatch())
        << version.toStdString();
}

} // namespace
