/*
 * Checks that MacText turns six raw bytes into upper-case two-digit hex pairs joined by dashes,
 * for zero bytes and for lower-case input digits alike.
 */
#include "net/HardwareAddress.h"

#include <array>

#include <gtest/gtest.h>

using namespace net;

TEST(MacTextTest, SixBytesAsUpperCasePairsJoinedByDash)
{
    const struct
    {
        std::array<unsigned char, 6> bytes;
        const char *text;
    } cases[] = {
        {{0x00, 0x0A, 0xFF, 0x01, 0x23, 0xBC}, "00-0A-FF-01-23-BC"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "00-00-00-00-00-00"},
        {{0xab, 0xcd, 0xef, 0x10, 0x09, 0x90}, "AB-CD-EF-10-09-90"},
    };
    for (const auto &c : cases) {
        const QString text = MacText(c.bytes.data(), int(c.bytes.size()));
        EXPECT_EQ(text.toStdString(), c.text);
        // Six pairs of two digits plus five dashes make 17 characters.
        EXPECT_EQ(text.size(), 17);
    }
}
