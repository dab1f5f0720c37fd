/*
 * Tests the status query builder and ParseNetbiosStatus. The helpers build a status answer byte by
 * byte: a 12-byte header with a chosen id and flags, then one answer record named with the
 * wildcard, then record data holding a name count, the 18-byte name entries, and the unit
 * identifier followed by 40 zero bytes of statistics. One test checks the exact 50-byte query.
 * Another reads computer name, workgroup and MAC from varied tables. The last expects no result
 * for answers with a wrong id, flags or type, a bad count, truncation, or too much data.
 */
#include "names/NetbiosStatus.h"

#include "DnsTestServer.h"

#include <gtest/gtest.h>

using namespace names;

using dnstest::u16;
using dnstest::u32;

namespace {

// The same id goes into every built answer and every parse call, so the "another identifier" case
// only has to flip its low bit.
constexpr quint16 Id = 0x4E42;

QByteArray wildcard()
{
    // A length byte of 32, the 32 encoded bytes and a terminating zero make the name 34 bytes
    // long, both in the query and in the answer record.
    return char(32) + QByteArray("CK") + QByteArray(30, 'A') + '\0';
}

// One entry of the names table: 15 name bytes padded with blanks, the suffix, the flags.
QByteArray entry(const QByteArray &name, quint8 suffix, bool group = false)
{
    QByteArray padded = name.left(15);
    // Short names are padded to 15 bytes and longer ones are cut by left(15), so every entry is 15
    // + 1 + 2 = 18 bytes.
    padded += QByteArray(15 - padded.size(), ' ');
    // Only the group flag value sets the high bit, and the parser reports that as group membership
    // (see the __MSBROWSE__ check).
    return padded + char(suffix) + u16(group ? 0x8400 : 0x0400);
}

const QByteArray Mac = QByteArray::fromHex("001A2B3C4D5E");

// A node status answer: the table and after it the statistics, whose first six bytes are the
// unit identifier. `declared` overrides the count of names.
QByteArray answer(const QList<QByteArray> &entries, const QByteArray &unit = Mac, int declared = -1, quint16 id = Id,
                  quint16 flags = 0x8400, quint16 type = 0x21)
{
    // A non-negative `declared` can claim more names than were sent, for example 5 against the
    // four Windows entries.
    QByteArray data(1, char(declared < 0 ? entries.size() : declared));
    for (const QByteArray &e : entries)
        data += e;
    data += unit;
    // The statistics follow only a full 6-byte unit identifier, so an empty or 3-byte unit ends
    // the data right there.
    if (unit.size() == 6)
        data += QByteArray(40, '\0');
    // The header is id, flags, then counts of 0 questions, 1 answer, 0 authority and 0 additional
    // records. The record carries class 1 and a zero TTL before the data length.
    return u16(id) + u16(flags) + u16(0) + u16(1) + u16(0) + u16(0) + wildcard() + u16(type) + u16(1) + u32(0) +
           u16(quint16(data.size())) + data;
}

const QList<QByteArray> Windows = {entry("DESKTOP-7", 0x00), entry("WORKGROUP", 0x00, true), entry("DESKTOP-7", 0x20),
                                   entry("WORKGROUP", 0x1E, true)};
const QList<QByteArray> Samba = {entry("LABNAS", 0x20), entry("LABNAS", 0x03),
                                 entry("\x01\x02__MSBROWSE__\x02", 0x01, true), entry("LAB", 0x00, true)};

} // namespace

TEST(NetbiosStatus, QueryAsksForTheWildcardName)
{
    const QByteArray query = NetbiosStatusQuery(0xABCD);
    // 12 header bytes, 34 name bytes and 4 bytes of type and class give 50.
    EXPECT_EQ(query.size(), 50);
    EXPECT_EQ(query.toHex(' '), QByteArray(QByteArray::fromHex("ABCD 0000 0001 0000 0000 0000") + wildcard() +
                                           QByteArray::fromHex("0021 0001"))
                                    .toHex(' '));
}

TEST(NetbiosStatus, TablesGiveComputerWorkgroupAndMac)
{
    struct Case
    {
        const char *what;
        QByteArray answer;
        const char *computer;
        const char *workgroup;
        const char *mac;
        int names;
    } cases[] = {
        {"Windows", answer(Windows), "DESKTOP-7", "WORKGROUP", "00-1A-2B-3C-4D-5E", 4},
        {"Samba: file server name, zero MAC", answer(Samba, QByteArray(6, '\0')), "LABNAS", "LAB", "", 4},
        {"groups only", answer({entry("LAB", 0x00, true), entry("LAB", 0x1E, true)}), "", "LAB", "00-1A-2B-3C-4D-5E",
         2},
        {"empty table", answer({}), "", "", "00-1A-2B-3C-4D-5E", 0},
        {"no unit identifier", answer(Windows, QByteArray()), "DESKTOP-7", "WORKGROUP", "", 4},
        {"unit identifier cut short", answer(Windows, QByteArray::fromHex("001A2B")), "DESKTOP-7", "WORKGROUP", "", 4},
        {"controls and blanks dropped",
         answer({entry("PC\x07\x1b"
                       "ONE",
                       0x00)}),
         "PCONE", "", "00-1A-2B-3C-4D-5E", 1},
        {"blank name skipped", answer({entry("", 0x00), entry("REAL", 0x00)}), "REAL", "", "00-1A-2B-3C-4D-5E", 2},
    };
    for (const Case &c : cases) {
        const std::optional<NetbiosStatus> s = ParseNetbiosStatus(c.answer, Id);
        ASSERT_TRUE(s.has_value()) << c.what;
        EXPECT_EQ(s->computerName, QString::fromLatin1(c.computer)) << c.what;
        EXPECT_EQ(s->workgroup, QString::fromLatin1(c.workgroup)) << c.what;
        EXPECT_EQ(s->mac, QString::fromLatin1(c.mac)) << c.what;
        EXPECT_EQ(s->names.size(), c.names) << c.what;
    }
    // The raw name holds control bytes around __MSBROWSE__. They are dropped, as in the "controls
    // and blanks dropped" case.
    const std::optional<NetbiosStatus> samba = ParseNetbiosStatus(answer(Samba), Id);
    ASSERT_TRUE(samba.has_value());
    EXPECT_EQ(samba->names[2], (NetbiosName{QStringLiteral("__MSBROWSE__"), 0x01, true}));
    EXPECT_EQ(samba->names[1], (NetbiosName{QStringLiteral("LABNAS"), 0x03, false}));
}

TEST(NetbiosStatus, AnswersThatAreNotOursOrBrokenAreRejected)
{
    // The truncation cases cut this answer. 11 bytes ends inside the 12-byte header and 30 ends
    // inside the 34-byte name. 12 + 34 + 9 keeps type, class and TTL (8 bytes) plus one byte of
    // the 2-byte data length.
    const QByteArray good = answer(Windows);
    struct Case
    {
        const char *what;
        QByteArray answer;
    } cases[] = {
        {"another identifier", answer(Windows, Mac, -1, Id ^ 1)},
        {"a query", answer(Windows, Mac, -1, Id, 0x0000)},
        {"an error code", answer(Windows, Mac, -1, Id, 0x8403)},
        {"a name query answer", answer(Windows, Mac, -1, Id, 0x8400, 0x20)},
        {"no answer record", u16(Id) + u16(0x8400) + QByteArray(8, '\0')},
        {"more names declared than sent", answer(Windows, QByteArray(), 5)},
        {"cut in the header", good.left(11)},
        {"cut in the record name", good.left(30)},
        {"cut before the data length", good.left(12 + 34 + 9)},
        {"data shorter than declared", good.left(good.size() - 1)},
        {"over the size limit", answer(Windows, Mac + QByteArray(NetbiosAnswerLimit, '\0'))},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(ParseNetbiosStatus(c.answer, Id).has_value()) << c.what;
    // The uncut answer must still parse, so each rejection above comes from its own change.
    EXPECT_TRUE(ParseNetbiosStatus(good, Id).has_value());
}
