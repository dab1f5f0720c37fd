#include "summaries/Statistics.h"

#include "hostlist/Columns.h"
#include "hostlist/HostList.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <vector>

using namespace summaries;

namespace {

int ByteDistance(const QByteArray &a, const QByteArray &b)
{
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    // Two rows of the (|a|+1) x (|b|+1) table are enough: each cell needs only the row above.
    std::vector<int> above(size_t(b.size()) + 1);
    std::vector<int> current(above.size());
    for (size_t j = 0; j < above.size(); ++j)
        above[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            const int substitution = above[size_t(j) - 1] + (a.at(i - 1) == b.at(j - 1) ? 0 : 1);
            current[size_t(j)] = std::min({above[size_t(j)] + 1, current[size_t(j) - 1] + 1, substitution});
        }
        std::swap(above, current);
    }
    return above.back();
}

// The distinct texts of one column in the order of their first row, each with its number of
// rows. Counting works on these: a text's answers are the same for every row that holds it, so a
// list of many rows and few texts costs one pass over the rows.
struct DistinctValues
{
    QStringList texts;
    QList<QByteArray> bytes; // UTF-8, what the edit distance compares
    QList<int> rows;
};

DistinctValues Distinct(const QStringList &values)
{
    DistinctValues distinct;
    QHash<QString, int> index;
    for (const QString &value : values) {
        const auto it = index.constFind(value);
        if (it != index.cend()) {
            ++distinct.rows[it.value()];
            continue;
        }
        index.insert(value, int(distinct.texts.size()));
        distinct.texts.append(value);
        distinct.bytes.append(value.toUtf8());
        distinct.rows.append(1);
    }
    return distinct;
}

QStringList FirstGroupColumn(const HostListModel &hosts, const QString &caption)
{
    QStringList values;
    const int rows = hosts.groupRowCount(0);
    values.reserve(rows);
    for (int i = 0; i < rows; ++i)
        values.append(hosts.cell(0, i, caption));
    return values;
}

// Percent: the share of the counted host rows, rounded to a whole number. Merged vendor rows
// may share rows, so a group's shares can add up to more than 100.
QList<StatisticsRow> ValueRows(const QList<ItemCount> &counts, int hostCount)
{
    QList<StatisticsRow> rows;
    rows.reserve(counts.size());
    for (const ItemCount &entry : counts) {
        const QString percent = hostCount > 0
                                    ? QString::number(qRound(100.0 * entry.count / hostCount)) + QLatin1Char('%')
                                    : QString();
        rows.append({entry.item, QString::number(entry.count), percent});
    }
    return rows;
}

} // namespace

int summaries::EditDistance(const QString &a, const QString &b)
{
    return ByteDistance(a.toUtf8(), b.toUtf8());
}

QList<ItemCount> summaries::CountValues(const QStringList &values, bool merging, int level)
{
    if (values.isEmpty())
        return {};
    const DistinctValues distinct = Distinct(values);

    QList<ItemCount> counts;
    if (!merging) {
        // Equal texts only: every distinct text is a key, counted by its rows.
        counts.reserve(distinct.texts.size());
        for (qsizetype v = 0; v < distinct.texts.size(); ++v)
            counts.append({distinct.texts.at(v), distinct.rows.at(v)});
    } else {
        // A text that once matched or became a key matches again at any later row, so each
        // distinct text is looked at once, in the order of its first row.
        QList<qsizetype> keys;
        for (qsizetype v = 0; v < distinct.texts.size(); ++v) {
            // Short texts are compared exactly when keys are formed, so that they do not all
            // collapse into one key; they are still counted by distance below.
            const bool byDistance = distinct.bytes.at(v).size() > level;
            const bool matched = byDistance && std::any_of(keys.cbegin(), keys.cend(), [&](qsizetype k) {
                                     return ByteDistance(distinct.bytes.at(v), distinct.bytes.at(k)) <= level;
                                 });
            if (!matched)
                keys.append(v);
        }
        counts.reserve(keys.size());
        for (const qsizetype k : std::as_const(keys)) {
            int count = 0;
            for (qsizetype v = 0; v < distinct.texts.size(); ++v) {
                if (ByteDistance(distinct.bytes.at(k), distinct.bytes.at(v)) <= level)
                    count += distinct.rows.at(v);
            }
            counts.append({distinct.texts.at(k), count});
        }
    }
    if (counts.first().item.isEmpty())
        counts.first().item = QCoreApplication::translate("Statistics", "Undefined");
    return counts;
}

QList<ItemCount> summaries::LargestCounts(const QList<ItemCount> &counts, int limit)
{
    QList<ItemCount> largest = counts;
    std::stable_sort(largest.begin(), largest.end(),
                     [](const ItemCount &a, const ItemCount &b) { return a.count > b.count; });
    if (limit >= 0 && largest.size() > limit)
        largest.resize(limit);
    return largest;
}

std::optional<HostStatistics> summaries::ComputeStatistics(const HostListModel &hosts, bool vendorGrouping, int level)
{
    if (hosts.groupCount() == 0 || hosts.groupRowCount(0) == 0)
        return std::nullopt;
    HostStatistics statistics;
    statistics.hostCount = hosts.groupRowCount(0);
    statistics.deviceTypes = CountValues(FirstGroupColumn(hosts, Column::DeviceType), false, level);
    statistics.vendors = CountValues(FirstGroupColumn(hosts, Column::MacOui), vendorGrouping, level);
    statistics.ports = CountValues(FirstGroupColumn(hosts, Column::Ports), false, level);
    return statistics;
}

QList<StatisticsGroup> summaries::StatisticsGroups(const HostStatistics &statistics)
{
    return {
        {QStringLiteral("IP"),
         {{QCoreApplication::translate("Statistics", "Number of IP's Found"), QString::number(statistics.hostCount),
           QString()}}},
        {QStringLiteral("Device Type"), ValueRows(statistics.deviceTypes, statistics.hostCount)},
        {QStringLiteral("MAC"), ValueRows(statistics.vendors, statistics.hostCount)},
        {QStringLiteral("Ports"), ValueRows(statistics.ports, statistics.hostCount)},
    };
}

QString summaries::EmptyStatisticsCaption()
{
    return QCoreApplication::translate("Statistics", "Statistics");
}
