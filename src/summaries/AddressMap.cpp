#include "summaries/AddressMap.h"

#include "common/Conversions.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// The first row of each listed number, by number.
QHash<int, int> ListedHosts(const HostListModel &hosts)
{
    QHash<int, int> listed;
    if (hosts.groupCount() == 0)
        return listed;
    for (int i = 0; i < hosts.groupRowCount(0); ++i) {
        const int host = StrToInt(LastOctet(hosts.cell(0, i, Column::DeviceIp)));
        if (!listed.contains(host))
            listed.insert(host, i);
    }
    return listed;
}

} // namespace

QString AddressCellHint(const AddressCell &cell)
{
    if (!cell.listed)
        return QCoreApplication::translate("AddressMap", "not in the host list");
    QString first = cell.address;
    if (cell.mark == AddressCell::ThisPc)
        first += QCoreApplication::translate("AddressMap", " (This PC)");
    else if (cell.mark == AddressCell::Gateway)
        first += QCoreApplication::translate("AddressMap", " (Gateway)");
    QStringList lines{first};
    const QList<std::pair<const char *, QString>> parts = {
        {QT_TRANSLATE_NOOP("AddressMap", "Name: %1"), cell.name},
        {QT_TRANSLATE_NOOP("AddressMap", "MAC: %1"), cell.mac},
        {QT_TRANSLATE_NOOP("AddressMap", "Vendor: %1"), cell.vendor},
    };
    for (const auto &[label, value] : parts) {
        if (!value.isEmpty())
            lines.append(QCoreApplication::translate("AddressMap", label).arg(value));
    }
    return lines.join(QLatin1Char('\n'));
}

QString LastOctet(const QString &address)
{
    return address.mid(address.lastIndexOf(QLatin1Char('.')) + 1, 3);
}

bool AddressInList(const HostListModel &hosts, int host)
{
    return ListedHosts(hosts).contains(host);
}

QList<AddressCell> AddressMapCells(const HostListModel &hosts)
{
    // One walk of the list instead of one per number: the same answers, read once.
    const QHash<int, int> listed = ListedHosts(hosts);
    QList<AddressCell> cells;
    cells.reserve(AddressMapHosts);
    for (int host = 1; host <= AddressMapHosts; ++host) {
        AddressCell cell{host, (host - 1) / AddressMapRows, (host - 1) % AddressMapRows, listed.contains(host)};
        if (cell.listed) {
            const int row = listed.value(host);
            // A row read from a report may lack a column: what it lacks stays empty.
            const auto cellOf = [&](QLatin1String caption) {
                const int position = hosts.ColumnIndex(caption) - 1;
                const HostRow &cells = hosts.row(0, row);
                return position >= 0 && position < cells.size() ? cells.at(position) : QString();
            };
            cell.address = cellOf(Column::DeviceIp);
            cell.name = cellOf(Column::Dns);
            cell.mac = cellOf(Column::Mac);
            cell.vendor = cellOf(Column::MacOui);
            const QString status = cellOf(Column::Status);
            cell.mark = status == QLatin1String("This PC")   ? AddressCell::ThisPc
                        : status == QLatin1String("Gateway") ? AddressCell::Gateway
                                                             : AddressCell::NoMark;
        }
        cells.append(cell);
    }
    return cells;
}
