#include "summaries/Statistics.h"

#include "hostlist/Columns.h"
#include "hostlist/HostList.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <vector>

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

// Distances between the distinct texts of one column, each pair computed at most once: with
// merging every row is compared with every key twice, and vendor names repeat a lot.
class Distances
{
public:
    explicit Distances(const QStringList &values)
    {
        for (const QString &value : values) {
            if (!m_index.contains(value)) {
                m_index.insert(value, int(m_bytes.size()));
                m_bytes.append(value.toUtf8());
            }
        }
        m_cache.assign(size_t(m_bytes.size()) * size_t(m_bytes.size()), -1);
    }

    int length(const QString &text) const { return int(m_bytes.at(m_index.value(text)).size()); }

    int between(const QString &x, const QString &y)
    {
        const int i = m_index.value(x);
        const int j = m_index.value(y);
        int &slot = m_cache[size_t(std::min(i, j)) * size_t(m_bytes.size()) + size_t(std::max(i, j))];
        if (slot < 0)
            slot = ByteDistance(m_bytes.at(i), m_bytes.at(j));
        return slot;
    }

private:
    QHash<QString, int> m_index;
    QList<QByteArray> m_bytes;
    std::vector<int> m_cache;
};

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

int EditDistance(const QString &a, const QString &b)
{
    return ByteDistance(a.toUtf8(), b.toUtf8());
}

QList<ItemCount> CountValues(const QStringList &values, bool merging, int level)
{
    if (values.isEmpty())
        return {};
    Distances distances(values);

    QStringList keys{values.first()};
    for (const QString &value : values) {
        // Short texts are compared exactly when keys are formed, so that they do not all
        // collapse into one key; they are still counted by distance below.
        const bool byDistance = merging && distances.length(value) > level;
        const bool matched = std::any_of(keys.cbegin(), keys.cend(), [&](const QString &key) {
            return byDistance ? distances.between(value, key) <= level : value == key;
        });
        if (!matched)
            keys.append(value);
    }

    QList<ItemCount> counts;
    counts.reserve(keys.size());
    for (const QString &key : keys) {
        const auto count = std::count_if(values.cbegin(), values.cend(), [&](const QString &value) {
            return merging ? distances.between(key, value) <= level : value == key;
        });
        counts.append({key, int(count)});
    }
    if (counts.first().item.isEmpty())
        counts.first().item = QCoreApplication::translate("Statistics", "Undefined");
    return counts;
}

QList<ItemCount> LargestCounts(const QList<ItemCount> &counts, int limit)
{
    QList<ItemCount> largest = counts;
    std::stable_sort(largest.begin(), largest.end(),
                     [](const ItemCount &a, const ItemCount &b) { return a.count > b.count; });
    if (limit >= 0 && largest.size() > limit)
        largest.resize(limit);
    return largest;
}

std::optional<HostStatistics> ComputeStatistics(const HostListModel &hosts, bool vendorGrouping, int level)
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

QList<StatisticsGroup> StatisticsGroups(const HostStatistics &statistics)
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

QString EmptyStatisticsCaption()
{
    return QCoreApplication::translate("Statistics", "Statistics");
}
