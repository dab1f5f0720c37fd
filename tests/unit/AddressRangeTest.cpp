/*
 * Tests for CheckScanText, which reads the text of the scan box: one /24 network, a block with a
 * prefix length from 16 to 30, a range, or a comma list of these. It returns a normalised text,
 * whether the scan is a single network, a refusal kind with a title and message, and an
 * AddressRange. The range holds ascending, merged, inclusive intervals. A text that names one
 * network must come out exactly as CheckNetworkText reads it. The last test walks an AddressRange
 * to check that iteration, at(), indexOf() and contains() agree.
 */
#include "scan/AddressRange.h"

#include "scan/IPUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace scan;

namespace {

// UTF-8 literal to QString, for the texts and expected messages.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Dotted text converted by TextToAddress and then NetworkToHostOrder, giving the same numeric
// order the range's intervals use.
quint32 A(const char *text)
{
    return NetworkToHostOrder(TextToAddress(s(text)));
}

AddressInterval I(const char *first, const char *last)
{
    return {A(first), A(last)};
}

struct Good
{
    const char *text;
    const char *normalised;
    bool singleNetwork;
    std::vector<AddressInterval> intervals;
};

// Every accepted form, its edges, and lists that overlap, touch or come out of order.
TEST(AddressRangeTest, AcceptedTexts)
{
    const std::vector<Good> cases = {
        // One /24, as the network box has always read it.
        {"192.168.1.77", "192.168.1.0", true, {I("192.168.1.1", "192.168.1.254")}},
        {" 10.01.2.3 ", "10.1.2.0", true, {I("10.1.2.1", "10.1.2.254")}},
        {"192.0.2.0/24", "192.0.2.0", true, {I("192.0.2.1", "192.0.2.254")}},
        {"192.0.2.77/24", "192.0.2.0", true, {I("192.0.2.1", "192.0.2.254")}},
        // Blocks: no network or broadcast address; host bits are dropped.
        {"10.0.0.0/22", "10.0.0.0/22", false, {I("10.0.0.1", "10.0.3.254")}},
        {"10.0.1.9/22", "10.0.0.0/22", false, {I("10.0.0.1", "10.0.3.254")}},
        {"10.7.0.0/16", "10.7.0.0/16", false, {I("10.7.0.1", "10.7.255.254")}},
        {"10.0.0.5/30", "10.0.0.4/30", false, {I("10.0.0.5", "10.0.0.6")}},
        {"255.255.255.252/30", "255.255.255.252/30", false, {I("255.255.255.253", "255.255.255.254")}},
        {" 10.0.0.0 / 23 ", "10.0.0.0/23", false, {I("10.0.0.1", "10.0.1.254")}},
        // Ranges name their ends, .0 and .255 included.
        {"10.0.0.1-10.0.0.50", "10.0.0.1-50", false, {I("10.0.0.1", "10.0.0.50")}},
        {"10.0.0.1-50", "10.0.0.1-50", false, {I("10.0.0.1", "10.0.0.50")}},
        {"10.0.0.1 - 050", "10.0.0.1-50", false, {I("10.0.0.1", "10.0.0.50")}},
        {"10.0.0.7-7", "10.0.0.7-7", false, {I("10.0.0.7", "10.0.0.7")}},
        {"10.0.0.0-255", "10.0.0.0-255", false, {I("10.0.0.0", "10.0.0.255")}},
        {"10.0.0.250-10.0.1.5", "10.0.0.250-10.0.1.5", false, {I("10.0.0.250", "10.0.1.5")}},
        {"10.0.0.0-10.0.255.255", "10.0.0.0-10.0.255.255", false, {I("10.0.0.0", "10.0.255.255")}},
        {"255.255.255.250-255", "255.255.255.250-255", false, {I("255.255.255.250", "255.255.255.255")}},
        // Lists: merged, ascending, each address once; the text keeps the typed order.
        {"10.0.1.0, 10.0.0.0", "10.0.1.0,10.0.0.0", false, {I("10.0.0.1", "10.0.0.254"), I("10.0.1.1", "10.0.1.254")}},
        {"10.0.0.1-20,10.0.0.10-30", "10.0.0.1-20,10.0.0.10-30", false, {I("10.0.0.1", "10.0.0.30")}},
        {"10.0.0.11-20,10.0.0.1-10", "10.0.0.11-20,10.0.0.1-10", false, {I("10.0.0.1", "10.0.0.20")}},
        {"10.0.0.5,10.0.0.0/24", "10.0.0.0,10.0.0.0", false, {I("10.0.0.1", "10.0.0.254")}},
        {"10.0.0.0/16,10.0.3.7-9,10.0.0.0-10.0.0.255",
         "10.0.0.0/16,10.0.3.7-9,10.0.0.0-255",
         false,
         {I("10.0.0.0", "10.0.255.254")}},
        {"10.0.0.0/17,10.0.128.0/17",
         "10.0.0.0/17,10.0.128.0/17",
         false,
         {I("10.0.0.1", "10.0.127.254"), I("10.0.128.1", "10.0.255.254")}},
    };
    for (const Good &c : cases) {
        SCOPED_TRACE(c.text);
        const RangeCheck r = CheckScanText(s(c.text));
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.refusal, ScanRefusal::None);
        EXPECT_EQ(r.text, s(c.normalised));
        EXPECT_EQ(r.singleNetwork, c.singleNetwork);
        EXPECT_EQ(r.range.intervals(), c.intervals);
        // The expected size is summed from the merged intervals, so size() must count each address
        // once even where the typed entries overlapped.
        quint64 size = 0;
        for (const AddressInterval &i : c.intervals)
            size += i.size();
        EXPECT_EQ(r.range.size(), size);
    }
}

struct Bad
{
    const char *text;
    ScanRefusal refusal;
    const char *says; // a part of the message
};

// Each refusal quotes what was typed; those of the new forms also show the accepted forms. A
// single network keeps the refusals it always had.
TEST(AddressRangeTest, RefusedTexts)
{
    const std::vector<Bad> cases = {
        {"", ScanRefusal::InvalidInput, "Enter a network such as 192.168.1.0"},
        {"abc", ScanRefusal::InvalidInput, "'abc' is not a network."},
        {"192.168.1.2.3", ScanRefusal::ConversionError, "'192.168.1.2.3' is not a valid IPv4 address"},
        {"192.168", ScanRefusal::ConversionError, "'' is not a valid integer value"},
        {"192.168.300.1", ScanRefusal::InvalidInput, "'300' is not a number from 0 to 255."},
        {"10.0.0.0/8", ScanRefusal::InvalidInput, "'10.0.0.0/8': the prefix length must be a number from 16 to 30."},
        {"10.0.0.0/15", ScanRefusal::InvalidInput, "'10.0.0.0/15': the prefix length"},
        {"10.0.0.0/31", ScanRefusal::InvalidInput, "'10.0.0.0/31': the prefix length"},
        {"10.0.0.7/32", ScanRefusal::InvalidInput, "'10.0.0.7/32': the prefix length"},
        {"10.0.0.0/", ScanRefusal::InvalidInput, "'10.0.0.0/': the prefix length"},
        {"10.0.0.0/24/2", ScanRefusal::InvalidInput, "'10.0.0.0/24/2': the prefix length"},
        {"10.0.0/24", ScanRefusal::InvalidInput, "'10.0.0' is not an IPv4 address"},
        {"10.0.0.256/24", ScanRefusal::InvalidInput, "'10.0.0.256' is not an IPv4 address"},
        {"0x0a.0.0.0/16", ScanRefusal::InvalidInput, "'0x0a.0.0.0' is not an IPv4 address"},
        {"10.0.0.50-10.0.0.1", ScanRefusal::InvalidInput,
         "'10.0.0.50-10.0.0.1' runs backwards: write the lower address first, as 10.0.0.1-10.0.0.50."},
        {"10.0.0.50-1", ScanRefusal::InvalidInput, "as 10.0.0.1-10.0.0.50."},
        {"10.0.1.0-10.0.0.255", ScanRefusal::InvalidInput, "as 10.0.0.255-10.0.1.0."},
        {"10.0.0.1-256", ScanRefusal::InvalidInput, "'10.0.0.1-256': the last address's octet must be from 0 to 255."},
        {"10.0.0.1-10.0.1", ScanRefusal::InvalidInput, "'10.0.1' is not an IPv4 address"},
        {"10.0.0.1-", ScanRefusal::InvalidInput, "'' is not an IPv4 address"},
        {"-10.0.0.1", ScanRefusal::InvalidInput, "'' is not an IPv4 address"},
        {"10.0.0.1--5", ScanRefusal::InvalidInput, "'-5' is not an IPv4 address"},
        {"10.0.0.0-10.1.0.0", ScanRefusal::InvalidInput,
         "'10.0.0.0-10.1.0.0' names 65537 addresses; a scan takes at most 65536 (a /16)."},
        {"0.0.0.0-255.255.255.255", ScanRefusal::InvalidInput, "names 4294967296 addresses"},
        {"10.0.0.0/16,10.1.0.0/24", ScanRefusal::InvalidInput, "'10.0.0.0/16,10.1.0.0/24' names 65788 addresses"},
        {"10.0.0.0,,10.0.1.0", ScanRefusal::InvalidInput, "In '10.0.0.0,,10.0.1.0': an entry between commas is empty."},
        {"10.0.0.0,", ScanRefusal::InvalidInput, "In '10.0.0.0,': an entry between commas is empty."},
        {"10.0.0.0,abc", ScanRefusal::InvalidInput, "In '10.0.0.0,abc': 'abc' is not an IPv4 address"},
        {"10.0.0.0,10.0.0.0/33", ScanRefusal::InvalidInput, "'10.0.0.0/33': the prefix length"},
    };
    // Every refusal leaves the range empty. An InvalidInput refusal must also have a title and
    // carry the example network.
    for (const Bad &c : cases) {
        SCOPED_TRACE(c.text);
        const RangeCheck r = CheckScanText(s(c.text));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.refusal, c.refusal);
        EXPECT_TRUE(r.message.contains(s(c.says))) << r.message.toStdString();
        EXPECT_TRUE(r.range.isEmpty());
        if (c.refusal == ScanRefusal::InvalidInput) {
            EXPECT_FALSE(r.title.isEmpty());
            // A network box text that cannot be read never leaves the user without an example.
            EXPECT_TRUE(r.message.contains(s("192.168.1.0"))) << r.message.toStdString();
        }
    }
}

// A single network, however it is typed, is read exactly as CheckNetworkText reads it.
TEST(AddressRangeTest, SingleNetworkAsBefore)
{
    // Texts with no '/', '-' or ',', both valid and not, compared field by field with
    // CheckNetworkText.
    for (const char *text : {"192.168.1.77", "192.168.1.0", " 10.01.2.3", "192.168.1.abc", "192.168.1.",
                             "192.168.300.1", "1.2.3.4.5", "192.168", "a.b.c.d", "+1.2.3.4"}) {
        SCOPED_TRACE(text);
        const NetworkCheck before = CheckNetworkText(s(text));
        const RangeCheck now = CheckScanText(s(text));
        EXPECT_EQ(now.ok, before.ok);
        EXPECT_EQ(now.refusal, before.refusal);
        EXPECT_EQ(now.title, before.title);
        EXPECT_EQ(now.message, before.message);
        if (before.ok) {
            EXPECT_EQ(now.text, before.network);
            EXPECT_TRUE(now.singleNetwork);
            // The first host is base + 1, because the base ends in .0, and .1 to .254 make 254
            // addresses.
            EXPECT_EQ(now.range.at(0), before.base + 1);
            EXPECT_EQ(now.range.size(), 254u);
        }
    }
}

// Walking, indexing and looking up agree across gaps between runs, at the top of the address
// space too, without listing the addresses.
TEST(AddressRangeTest, IterationIndexAndLookupAgree)
{
    const AddressRange range({I("10.0.0.250", "10.0.1.3"), I("10.0.0.1", "10.0.0.2"),
                              I("255.255.255.254", "255.255.255.255"), I("10.0.0.3", "10.0.0.3")});
    ASSERT_EQ(range.intervals().size(), 3u) << "10.0.0.1-3 touch and merge";
    EXPECT_EQ(range.size(), 3u + 10u + 2u);
    quint64 index = 0;
    std::vector<quint32> walked;
    for (quint32 address : range) {
        EXPECT_EQ(range.at(index), address);
        EXPECT_EQ(range.indexOf(address), qint64(index));
        walked.push_back(address);
        ++index;
        ASSERT_LE(index, range.size());
    }
    EXPECT_EQ(index, range.size());
    EXPECT_EQ(walked.front(), A("10.0.0.1"));
    EXPECT_EQ(walked[3], A("10.0.0.250"));
    EXPECT_EQ(walked.back(), A("255.255.255.255"));
    EXPECT_TRUE(std::is_sorted(walked.begin(), walked.end()));
    // Addresses just outside each edge, in the gaps, and at both ends of the address space; each
    // gives -1 from indexOf.
    for (const char *outside : {"10.0.0.0", "10.0.0.4", "10.0.0.249", "10.0.1.4", "0.0.0.0", "255.255.255.253"}) {
        EXPECT_FALSE(range.contains(A(outside))) << outside;
        EXPECT_EQ(range.indexOf(A(outside)), -1) << outside;
    }
    // A default range is empty, so its begin equals its end.
    const AddressRange empty;
    EXPECT_TRUE(empty.begin() == empty.end());
}

} // namespace
