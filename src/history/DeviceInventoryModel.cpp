#include "history/DeviceInventoryModel.h"

QString DeviceInventoryModel::timeText(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

void DeviceInventoryModel::setDevices(QVector<DeviceSummary> devices)
{
    beginResetModel();
    m_devices = std::move(devices);
    endResetModel();
}

int DeviceInventoryModel::rowCount(const QModelIndex &parent) const
{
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
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    switch (column) {
    case Mac:
        // Said, not left blank: a blank cell reads as nothing at all.
        return device.mac.isEmpty() ? tr("none") : device.mac;
    case Addresses:
        return device.addresses.isEmpty() ? device.address : device.addresses.join(QStringLiteral(", "));
    case Names:
        return device.names.join(QStringLiteral(", "));
    case Vendor:
        return device.vendor;
    case DeviceType:
        return device.deviceType;
    case SubType:
        return device.subType;
    case FirstSeen:
        return timeText(device.firstSeen);
    case LastSeen:
        return timeText(device.lastSeen);
    case Scans:
        return QString::number(device.scanCount);
    case ColumnCount:
        break;
    }
    return {};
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
    const QString trimmed = text.trimmed();
    if (trimmed == m_text)
        return;
    m_text = trimmed;
    refilter();
}

void DeviceInventoryFilter::setNewWithinDays(int days)
{
    m_days = qMax(0, days);
    refilter();
}

void DeviceInventoryFilter::setNow(const QDateTime &now)
{
    m_fixedNow = now;
    refilter();
}

void DeviceInventoryFilter::refilter()
{
    // The same bound as the history's own "new within" query: exactly N days of milliseconds.
    const QDateTime now = m_fixedNow.isValid() ? m_fixedNow : QDateTime::currentDateTimeUtc();
    m_since = m_days > 0 ? now.addMSecs(-qint64(m_days) * 24 * 3600 * 1000) : QDateTime();
    invalidateFilter();
}

bool DeviceInventoryFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const auto *model = qobject_cast<const DeviceInventoryModel *>(sourceModel());
    if (!model || sourceParent.isValid())
        return false;
    const DeviceSummary &device = model->device(sourceRow);
    if (m_since.isValid() && device.firstSeen < m_since)
        return false;
    if (m_text.isEmpty())
        return true;
    for (int column = 0; column < DeviceInventoryModel::ColumnCount; ++column) {
        if (model->index(sourceRow, column).data(Qt::DisplayRole).toString().contains(m_text, Qt::CaseInsensitive))
            return true;
    }
    return false;
}
