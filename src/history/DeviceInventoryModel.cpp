/*
 * Shows DeviceSummary records as a table with fixed columns and filters and sorts them through a
 * proxy model. setDevices works out every cell's text up front, ColumnCount strings per device,
 * plus one lowercase search string per device. After that, data(), the filter and the sort only
 * read stored strings. DeviceInventoryFilter looks for its lowercase text as a substring of the
 * search string. Given a day count, it also hides devices first seen before a bound worked out in
 * refilter. Its lessThan compares times and scan counts by value and the other columns by cell
 * text, ignoring case.
 */
#include "history/DeviceInventoryModel.h"

using namespace history;

QString DeviceInventoryModel::timeText(const QDateTime &time)
{
    // An invalid time gives an empty string. Valid times are shown in local time to the minute.
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

namespace {

// A time's text for each distinct minute only once: the devices of one scan share it.
class TimeTexts
{
public:
    const QString &of(const QDateTime &time)
    {
        // The key is whole minutes since the epoch, matching the minute precision of timeText, so
        // 12:30:05 and 12:30:59 share one text; all invalid times share the key -1.
        const qint64 minute = time.isValid() ? time.toMSecsSinceEpoch() / 60000 : -1;
        auto it = m_texts.constFind(minute);
        if (it == m_texts.constEnd())
            it = m_texts.insert(minute, DeviceInventoryModel::timeText(time));
        return *it;
    }

private:
    QHash<qint64, QString> m_texts;
};

} // namespace

void DeviceInventoryModel::setDevices(QVector<DeviceSummary> devices)
{
    // The whole rebuild happens inside one reset, so views drop their old rows and indexes at
    // once.
    beginResetModel();
    m_devices = std::move(devices);
    m_texts.clear();
    m_texts.reserve(m_devices.size() * ColumnCount);
    m_search.clear();
    m_search.reserve(m_devices.size());
    TimeTexts times;
    const QString none = tr("none");
    const QString comma = QStringLiteral(", ");
    for (const DeviceSummary &device : std::as_const(m_devices)) {
        // Cells are stored in this order for each device. With no address list, the single address
        // is shown.
        const QString cells[ColumnCount] = {
            // Said, not left blank: a blank cell reads as nothing at all.
            device.mac.isEmpty() ? none : device.mac,
            device.addresses.isEmpty() ? device.address : device.addresses.join(comma),
            device.names.join(comma),
            device.vendor,
            device.deviceType,
            device.subType,
            times.of(device.firstSeen),
            times.of(device.lastSeen),
            QString::number(device.scanCount),
        };
        QString search;
        for (const QString &cell : cells) {
            m_texts.append(cell);
            // A separator no one types keeps a match from spanning two cells.
            search += cell.toLower() + QChar(0x1f);
        }
        m_search.append(search);
    }
    endResetModel();
}

int DeviceInventoryModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_devices.size());
}

int DeviceInventoryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DeviceInventoryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_devices.size())
        return {};
    const DeviceSummary &device = m_devices.at(index.row());
    const auto column = Column(index.column());
    // For sorting, times and counts are returned as their own values, so they order by time and by
    // number; other columns sort by their display text.
    if (role == SortRole) {
        switch (column) {
        case FirstSeen:
            return device.firstSeen;
        case LastSeen:
            return device.lastSeen;
        case Scans:
            return device.scanCount;
        default:
            return data(index, Qt::DisplayRole);
        }
    }
    if (role == Qt::TextAlignmentRole && column == Scans)
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // The tooltip shows the same text as the cell, so a long joined list can be read in full.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return cellText(index.row(), column);
}

QVariant DeviceInventoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (Column(section)) {
    case Mac:
        return tr("MAC Address");
    case Addresses:
        return tr("Addresses");
    case Names:
        return tr("Names");
    case Vendor:
        return tr("Vendor");
    case DeviceType:
        return tr("Device Type");
    case SubType:
        return tr("Sub Type");
    case FirstSeen:
        return tr("First Seen");
    case LastSeen:
        return tr("Last Seen");
    case Scans:
        return tr("Scans");
    case ColumnCount:
        break;
    }
    return {};
}

DeviceInventoryFilter::DeviceInventoryFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    setSortRole(DeviceInventoryModel::SortRole);
    setSortCaseSensitivity(Qt::CaseInsensitive);
}

void DeviceInventoryFilter::setText(const QString &text)
{
    // The text is trimmed and lowercased to match the lowercase search strings; an unchanged text
    // does not refilter.
    const QString trimmed = text.trimmed().toLower();
    if (trimmed == m_text)
        return;
    m_text = trimmed;
    refilter();
}

void DeviceInventoryFilter::setNewWithinDays(int days)
{
    // A negative count is raised to 0, which means no time bound.
    m_days = qMax(0, days);
    refilter();
}

void DeviceInventoryFilter::setNow(const QDateTime &now)
{
    // The default, an invalid time, means the current UTC time at each refilter; a fixed time
    // keeps results the same from run to run.
    m_fixedNow = now;
    refilter();
}

void DeviceInventoryFilter::refilter()
{
    // The same bound as the history's own "new within" query: exactly N days of milliseconds.
    const QDateTime now = m_fixedNow.isValid() ? m_fixedNow : QDateTime::currentDateTimeUtc();
    // The cast to qint64 comes first, so the product is computed in 64 bits. For 7 days the bound
    // is now minus 604,800,000 ms. The bound is fixed here and only moves on the next call to a
    // setter.
    m_since = m_days > 0 ? now.addMSecs(-qint64(m_days) * 24 * 3600 * 1000) : QDateTime();
    invalidateFilter();
}

bool DeviceInventoryFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *model = qobject_cast<const DeviceInventoryModel *>(sourceModel());
    // Only top-level rows of a DeviceInventoryModel can pass; with any other source model the view
    // shows nothing.
    if (!model || sourceParent.isValid())
        return false;
    if (m_since.isValid() && model->device(sourceRow).firstSeen < m_since)
        return false;
    return m_text.isEmpty() || model->searchText(sourceRow).contains(m_text);
}

bool DeviceInventoryFilter::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const auto *model = qobject_cast<const DeviceInventoryModel *>(sourceModel());
    if (!model)
        return QSortFilterProxyModel::lessThan(left, right);
    const DeviceSummary &a = model->device(left.row());
    const DeviceSummary &b = model->device(right.row());
    // Both indexes come from the sort column, so left's column decides the comparison.
    switch (left.column()) {
    case DeviceInventoryModel::FirstSeen:
        return a.firstSeen < b.firstSeen;
    case DeviceInventoryModel::LastSeen:
        return a.lastSeen < b.lastSeen;
    case DeviceInventoryModel::Scans:
        return a.scanCount < b.scanCount;
    default:
        return QString::compare(model->cellText(left.row(), left.column()),
                                model->cellText(right.row(), right.column()), Qt::CaseInsensitive) < 0;
    }
}
