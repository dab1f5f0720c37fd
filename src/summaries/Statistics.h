#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class HostListModel;

namespace summaries {

// Levenshtein distance: the least number of single-character insertions, deletions and
// substitutions that turn one text into the other. Characters are the texts' UTF-8 bytes,
// compared case-sensitively; with one text empty the result is the other's byte length.
int EditDistance(const QString &a, const QString &b);

// One distinct (or merged) value of a column and the number of host rows counted for it.
struct ItemCount
{
    QString item;
    int count = 0;
    bool operator==(const ItemCount &) const = default;
};

// Counts one column's values, given in host-list order.
//
// Keys: the first value, then every value that matches no key so far, keeping the text with
// which it first occurred. Without merging a value matches a key when equal (case-sensitive);
// with merging, a value longer than `level` bytes matches a key within edit distance `level`,
// and a shorter one (or one of exactly `level` bytes) only an equal key.
// Counts: without merging, the values equal to the key; with merging, every value within edit
// distance `level` of the key whatever its length, so one value may count under several keys.
// A first key that is empty is shown as "Undefined"; a later empty key stays empty.
QList<ItemCount> CountValues(const QStringList &values, bool merging, int level);

// The `limit` largest counts, largest first; equal counts keep their order. For the chart.
QList<ItemCount> LargestCounts(const QList<ItemCount> &counts, int limit);

// The statistics of the host list's first group.
struct HostStatistics
{
    int hostCount = 0;            // rows counted ("Number of IP's Found")
    QList<ItemCount> deviceTypes; // "Device Type" column, never merged
    QList<ItemCount> vendors;     // "MAC OUI" column, merged when vendor grouping is on
    QList<ItemCount> ports;       // "Ports" column, never merged
    bool operator==(const HostStatistics &) const = default;
};

// Nothing when the host list has no group or its first group has no rows: the window then keeps
// what it showed. Cells are read by column caption; a row too short for one throws QrvnError.
std::optional<HostStatistics> ComputeStatistics(const HostListModel &hosts, bool vendorGrouping, int level);

// One line of the statistics list. Percent is the row's share of the hosts counted ("67%"); the
// "IP" row, which counts them all, leaves it empty.
struct StatisticsRow
{
    QString item;
    QString value;
    QString percent;
    bool operator==(const StatisticsRow &) const = default;
};

struct StatisticsGroup
{
    QString caption;
    QList<StatisticsRow> rows;
    bool operator==(const StatisticsGroup &) const = default;
};

// The four groups "IP", "Device Type", "MAC" and "Ports", in that order. Each value stays one
// Item whatever it holds (commas, spaces, double quotes); Value is the decimal count.
QList<StatisticsGroup> StatisticsGroups(const HostStatistics &statistics);

// Caption of the list's only group before any computation.
QString EmptyStatisticsCaption();

} // namespace summaries
