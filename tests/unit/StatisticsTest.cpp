#include "summaries/Statistics.h"

#include "hostlist/Columns.h"
#include "hostlist/HostList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "QtPrinters.h"
#include "TestText.h"

using namespace hostlist;
using namespace summaries;

namespace summaries {
// Beside the type, where the test framework looks for it.
void PrintTo(const ItemCount &entry, std::ostream *os)
{
    *os << '{';
    ::PrintTo(entry.item, os);
    *os << ", " << entry.count << '}';
}
} // namespace summaries

namespace {

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(s(item));
    return result;
}

struct Host
{
    const char *type = "";
    const char *vendor = "";
    const char *ports = "";
};

// Appends a group of program-built rows (13 cells) with the given cells.
void addGroup(HostListModel &model, const char *caption, const QList<Host> &hosts)
{
    const int g = model.addGroup(s(caption));
    for (const Host &host : hosts) {
        const int i = model.appendRow(g);
        model.appendCells(g, i, QStringList(kHostRowCells, QString()));
        model.setCell(g, i, Column::DeviceType, s(host.type));
        model.setCell(g, i, Column::MacOui, s(host.vendor));
        model.setCell(g, i, Column::Ports, s(host.ports));
    }
}

// Two spellings of one vendor: one inserted comma and one appended full stop apart.
const char *const kVendorA = "Hon Hai Precision Ind. Co. Ltd";
const char *const kVendorB = "Hon Hai Precision Ind. Co., Ltd.";

} // namespace

TEST(StatisticsTest, EditDistance)
{
    struct Case
    {
        const char *a;
        const char *b;
        int distance;
    };
    const Case cases[] = {
        {"flaw", "lawn", 2},      {"", "abc", 3},          {"abc", "", 3},       {"", "", 0},
        {"Router", "Router", 0},  {"a", "A", 1},                                 // case-sensitive
        {"kitten", "sitting", 3}, {kVendorA, kVendorB, 2}, {"e", "\xc3\xa9", 2}, // byte for byte: the accented letter is two UTF-8 bytes
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EditDistance(s(c.a), s(c.b)), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(EditDistance(s(c.b), s(c.a)), c.distance) << c.b << " / " << c.a;
    }
}

TEST(StatisticsTest, CountsInOrderOfFirstOccurrence)
{
    HostListModel hosts;
    addGroup(hosts, "Device IP", {{"Router", "", "80"}, {"Printer", "", ""}, {"Router", "", "80"}});

    const auto statistics = ComputeStatistics(hosts, false, 3);
    ASSERT_TRUE(statistics);
    EXPECT_EQ(statistics->hostCount, 3);
    EXPECT_EQ(statistics->deviceTypes, (QList<ItemCount>{{s("Router"), 2}, {s("Printer"), 1}}));

    const QList<StatisticsGroup> expected = {
        {s("IP"), {{s("Number of IP's Found"), s("3"), {}}}},
        {s("Device Type"), {{s("Router"), s("2"), s("67%")}, {s("Printer"), s("1"), s("33%")}}},
        {s("MAC"), {{s("Undefined"), s("3"), s("100%")}}},
        {s("Ports"), {{s("80"), s("2"), s("67%")}, {QString(), s("1"), s("33%")}}},
    };
    EXPECT_EQ(StatisticsGroups(*statistics), expected);
}

TEST(StatisticsTest, OnlyAnEmptyFirstKeyReadsUndefined)
{
    EXPECT_EQ(CountValues(texts({"", "21,80", ""}), false, 3),
              (QList<ItemCount>{{s("Undefined"), 2}, {s("21,80"), 1}}));
    EXPECT_EQ(CountValues(texts({"21,80", "", ""}), false, 3), (QList<ItemCount>{{s("21,80"), 1}, {QString(), 2}}));
}

TEST(StatisticsTest, ValuesStayOneItemWhateverTheyHold)
{
    HostListModel hosts;
    addGroup(hosts, "Device IP", {{"Network Storage", "A, \"B\" Inc.", "21 FTP,80"}});
    const auto statistics = ComputeStatistics(hosts, false, 3);
    ASSERT_TRUE(statistics);
    const QList<StatisticsGroup> groups = StatisticsGroups(*statistics);
    EXPECT_EQ(groups.at(1).rows, (QList<StatisticsRow>{{s("Network Storage"), s("1"), s("100%")}}));
    EXPECT_EQ(groups.at(2).rows, (QList<StatisticsRow>{{s("A, \"B\" Inc."), s("1"), s("100%")}}));
    EXPECT_EQ(groups.at(3).rows, (QList<StatisticsRow>{{s("21 FTP,80"), s("1"), s("100%")}}));
}

TEST(StatisticsTest, VendorGroupingMergesWithinTheLevel)
{
    struct Case
    {
        bool grouping;
        int level;
        QList<ItemCount> vendors;
    };
    const Case cases[] = {
        // Merged under the text listed first.
        {true, 3, {{s(kVendorA), 2}}},
        {true, 2, {{s(kVendorA), 2}}},
        {true, 1, {{s(kVendorA), 1}, {s(kVendorB), 1}}},
        // Level 0 merges only identical texts.
        {true, 0, {{s(kVendorA), 1}, {s(kVendorB), 1}}},
        // Without grouping the level has no effect.
        {false, 3, {{s(kVendorA), 1}, {s(kVendorB), 1}}},
        {false, 10, {{s(kVendorA), 1}, {s(kVendorB), 1}}},
    };
    for (const Case &c : cases) {
        HostListModel hosts;
        addGroup(hosts, "Device IP", {{"Router", kVendorA}, {"Router ", kVendorB}});
        const auto statistics = ComputeStatistics(hosts, c.grouping, c.level);
        ASSERT_TRUE(statistics);
        EXPECT_EQ(statistics->vendors, c.vendors) << c.grouping << " level " << c.level;
        // Merging belongs to the vendors only.
        EXPECT_EQ(statistics->deviceTypes, (QList<ItemCount>{{s("Router"), 1}, {s("Router "), 1}}));
    }
}

TEST(StatisticsTest, LevelZeroMergesOnlyIdenticalTexts)
{
    EXPECT_EQ(CountValues(texts({"Intel", "intel", "Intel"}), true, 0),
              (QList<ItemCount>{{s("Intel"), 2}, {s("intel"), 1}}));
}

TEST(StatisticsTest, ShortTextsFormKeysExactlyButCountByDistance)
{
    // "Del" has 3 bytes: at level 3 it is compared exactly when keys are formed, so it becomes a
    // key of its own although "Dell" and "Acer" are within reach; counted by distance it then adds
    // to both. ED(Acer, Dell) = 4 keeps those two apart.
    ASSERT_EQ(EditDistance(s("Del"), s("Acer")), 3);
    ASSERT_EQ(EditDistance(s("Del"), s("Dell")), 1);
    ASSERT_EQ(EditDistance(s("Acer"), s("Dell")), 4);
    EXPECT_EQ(CountValues(texts({"Acer", "Dell", "Del"}), true, 3),
              (QList<ItemCount>{{s("Acer"), 2}, {s("Dell"), 2}, {s("Del"), 3}}));

    // A text of four bytes is longer than the level and joins the first key within reach.
    EXPECT_EQ(CountValues(texts({"Acer", "Dell", "Asus"}), true, 3),
              (QList<ItemCount>{{s("Acer"), 2}, {s("Dell"), 1}}));
}

TEST(StatisticsTest, CountsOnlyTheFirstGroup)
{
    HostListModel hosts;
    addGroup(hosts, "Router", {{"Router"}});
    addGroup(hosts, "Printer", {{"Printer"}, {"Printer"}});
    const auto statistics = ComputeStatistics(hosts, false, 3);
    ASSERT_TRUE(statistics);
    EXPECT_EQ(statistics->hostCount, 1);
    EXPECT_EQ(statistics->deviceTypes, (QList<ItemCount>{{s("Router"), 1}}));
}

TEST(StatisticsTest, NothingToComputeWithoutRows)
{
    HostListModel hosts;
    EXPECT_FALSE(ComputeStatistics(hosts, false, 3));
    hosts.addGroup(s("Device IP"));
    EXPECT_FALSE(ComputeStatistics(hosts, true, 3));
    EXPECT_TRUE(CountValues({}, true, 3).isEmpty());
}

// The counting rule row by row, as written: every row compared with every key, twice. The
// statistics count each distinct text once instead; on a list with texts repeated in any order
// both must give the same rows.
namespace {
QList<ItemCount> CountRowByRow(const QStringList &values, bool merging, int level)
{
    QStringList keys{values.first()};
    for (const QString &v : values) {
        const bool byDistance = merging && v.toUtf8().size() > level;
        if (std::none_of(keys.cbegin(), keys.cend(),
                         [&](const QString &k) { return byDistance ? EditDistance(v, k) <= level : v == k; }))
            keys.append(v);
    }
    QList<ItemCount> counts;
    for (const QString &k : keys) {
        counts.append({k, int(std::count_if(values.cbegin(), values.cend(), [&](const QString &v) {
                           return merging ? EditDistance(k, v) <= level : v == k;
                       }))});
    }
    if (counts.first().item.isEmpty())
        counts.first().item = s("Undefined");
    return counts;
}
} // namespace

TEST(StatisticsTest, RepeatedTextsCountAsRowByRow)
{
    const QStringList names = texts({"Example Networks Inc.", "", "Example Networks, Inc", "Acer", "Del", "Dell",
                                     "Sample GmbH", "Sample AG", "Asus", "Example Networks Inc"});
    QStringList values;
    for (int i = 0; i < 400; ++i)
        values.append(names.at((i * 7 + i / 13) % names.size()));
    for (const bool merging : {false, true}) {
        for (const int level : {0, 1, 3, 6}) {
            EXPECT_EQ(CountValues(values, merging, level), CountRowByRow(values, merging, level))
                << merging << " level " << level;
        }
    }
}

TEST(StatisticsTest, LargestCountsFirstTiesInListOrder)
{
    const QList<ItemCount> counts = {{s("NAS"), 1}, {s("Router"), 3}, {s("Printer"), 1}, {s("PC"), 3}};
    EXPECT_EQ(LargestCounts(counts, 3), (QList<ItemCount>{{s("Router"), 3}, {s("PC"), 3}, {s("NAS"), 1}}));
    EXPECT_EQ(LargestCounts(counts, 10).size(), 4);
}
