#include "hostlist/PortOps.h"

#include "common/QrvnError.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "ports/PortScan.h"

using namespace hostlist;

QStringList hostlist::PortScanAddresses(const HostListModel &list)
{
    if (list.groupCount() == 0 || list.groupRowCount(0) == 0)
        throw QrvnError(QStringLiteral("Index out of bounds"));
    QStringList addresses;
    for (int i = 0; i < list.groupRowCount(0); ++i) {
        list.cell(0, i, Column::Ports); // throws for a row too short to hold the cell
        addresses.append(list.cell(0, i, Column::DeviceIp));
    }
    return addresses;
}

void hostlist::ClearPortCells(HostListModel &list)
{
    PortScanAddresses(list);
    HostListUpdate batch(list);
    for (int i = 0; i < list.groupRowCount(0); ++i)
        list.setCell(0, i, Column::Ports, QString());
}

bool hostlist::ApplyPortCell(HostListModel &list, int row, const QString &address, const QString &ports)
{
    if (list.groupCount() == 0 || row < 0 || row >= list.groupRowCount(0))
        return false;
    const int ipCell = list.ColumnIndex(Column::DeviceIp) - 1;
    const int portsCell = list.ColumnIndex(Column::Ports) - 1;
    const HostRow &cells = list.row(0, row);
    if (ipCell < 0 || portsCell < 0 || ipCell >= cells.size() || portsCell >= cells.size() ||
        cells.at(ipCell) != address)
        return false;
    if (cells.at(portsCell) != ports)
        list.setCell(0, row, Column::Ports, ports);
    return true;
}

int hostlist::ApplyPortScan(HostListModel &list, const ports::PortScanResult &result)
{
    // A row that still holds its host but has lost the "Ports" cell cannot take the result: it
    // throws here, before any cell changes (a row that moved is simply not written).
    const int ipCell = list.ColumnIndex(Column::DeviceIp) - 1;
    for (int h = 0; h < int(result.addresses.size()) && list.groupCount() > 0 && h < list.groupRowCount(0); ++h) {
        if (ipCell >= 0 && list.row(0, h).value(ipCell) == result.addresses.at(h))
            list.cell(0, h, Column::Ports);
    }
    HostListUpdate batch(list);
    int written = 0;
    for (int h = 0; h < int(result.addresses.size()); ++h) {
        if (ApplyPortCell(list, h, result.addresses.at(h), result.portsCell(h)))
            ++written;
    }
    return written;
}
