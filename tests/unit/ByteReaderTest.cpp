/*
 * Checks ByteReader, a cursor over bytes that reads integers in big-endian, little-endian and host
 * order, raw byte runs, and sub-readers confined to a slice. One ten-byte array holding 01 through
 * 0a serves every test, so each expected value can be traced by its position. Reads advance the
 * position and seek() sets it. A read that would pass the end must throw ShortReadError and leave
 * the position unchanged.
 */
#include "common/ByteReader.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

const QByteArray Bytes = QByteArray::fromHex("0102030405060708090a");

TEST(ByteReaderTest, ReadsFieldsInBothByteOrders)
{
    ByteReader in(Bytes);
    // After u8 takes 01, u16be reads 02 03 as 0x0203 and u16le reads 04 05 low byte first as
    // 0x0504, leaving the position at 5.
    EXPECT_EQ(in.u8(), 0x01);
    EXPECT_EQ(in.u16be(), 0x0203);
    EXPECT_EQ(in.u16le(), 0x0504);
    EXPECT_EQ(in.position(), 5u);
    in.seek(0);
    EXPECT_EQ(in.u32be(), 0x01020304u);
    EXPECT_EQ(in.u32le(), 0x08070605u);
    EXPECT_EQ(in.remaining(), 2u);
    in.seek(0);
    // Host order is how the bytes lie in memory: on this little-endian machine, as le.
    EXPECT_EQ(in.u16host(), 0x0201);
    EXPECT_EQ(in.u32host(), 0x06050403u);
    in.seek(0);
    EXPECT_EQ(in.u64host(), 0x0807060504030201ull);
    // A fresh reader over fe ff ff ff gives 0xfffffffe in host order here, which as a signed
    // 32-bit value is -2.
    EXPECT_EQ(ByteReader(QByteArray::fromHex("feffffff")).i32host(), -2);
    in.seek(8);
    EXPECT_EQ(in.bytes(2), QByteArrayView(Bytes).last(2));
    EXPECT_TRUE(in.atEnd());
}

// Every kind of read that would pass the end throws, names where and how much, and leaves
// the position where it was.
TEST(ByteReaderTest, ShortReadsThrowAndDoNotMove)
{
    // Each case seeks to `at` and makes one read. The error must report `wanted` and 10 minus `at`
    // as available. For seek(11) from 2, the want is the distance 9. The largest size_t skip must
    // still be reported whole.
    const struct
    {
        const char *name;
        size_t at;
        size_t wanted;
        void (*read)(ByteReader &);
    } cases[] = {
        {"u8 at the end", 10, 1, [](ByteReader &r) { r.u8(); }},
        {"u16be", 9, 2, [](ByteReader &r) { r.u16be(); }},
        {"u16le", 9, 2, [](ByteReader &r) { r.u16le(); }},
        {"u32be", 7, 4, [](ByteReader &r) { r.u32be(); }},
        {"u32le", 8, 4, [](ByteReader &r) { r.u32le(); }},
        {"u32host", 8, 4, [](ByteReader &r) { r.u32host(); }},
        {"i32host", 9, 4, [](ByteReader &r) { r.i32host(); }},
        {"u64host", 3, 8, [](ByteReader &r) { r.u64host(); }},
        {"bytes", 4, 7, [](ByteReader &r) { r.bytes(7); }},
        {"skip", 0, 11, [](ByteReader &r) { r.skip(11); }},
        {"huge skip", 5, size_t(-1), [](ByteReader &r) { r.skip(size_t(-1)); }},
        {"sub", 6, 5, [](ByteReader &r) { r.sub(5); }},
        {"seek past the end", 2, 9, [](ByteReader &r) { r.seek(11); }},
    };
    for (const auto &c : cases) {
        ByteReader in(Bytes);
        in.seek(c.at);
        try {
            c.read(in);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ShortReadError &e) {
            EXPECT_EQ(e.position(), c.at) << c.name;
            EXPECT_EQ(e.wanted(), c.wanted) << c.name;
            EXPECT_EQ(e.available(), 10 - c.at) << c.name;
        }
        EXPECT_EQ(in.position(), c.at) << c.name;
    }
    EXPECT_THROW(ByteReader().u8(), ShortReadError);
    // Constructor arguments are position, wanted and available, and the message names them as
    // wanted, position and what is left.
    EXPECT_STREQ(ShortReadError(4, 2, 1).what(), "Truncated data: 2 bytes wanted at byte 4, 1 left");
}

// A field read through its own reader cannot reach the bytes after it.
TEST(ByteReaderTest, SubReaderIsConfinedToItsBytes)
{
    ByteReader in(Bytes);
    in.skip(2);
    ByteReader field = in.sub(3);
    EXPECT_EQ(in.position(), 5u);
    EXPECT_EQ(field.size(), 3u);
    EXPECT_EQ(field.u16be(), 0x0304);
    // Only 05 is left in the three-byte field, so a two-byte read throws. The u8 that follows
    // still gets 05, so the failed read did not move the field.
    EXPECT_THROW(field.u16be(), ShortReadError);
    EXPECT_EQ(field.u8(), 0x05);
    EXPECT_TRUE(field.atEnd());
    const ByteReader rest = in.rest();
    EXPECT_EQ(rest.size(), 5u);
    EXPECT_EQ(in.position(), 5u);
    ByteReader empty = in.sub(0);
    EXPECT_TRUE(empty.atEnd());
    EXPECT_THROW(empty.u8(), ShortReadError);
}

} // namespace
