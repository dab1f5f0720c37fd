#include "summaries/AddressMap.h"

#include "common/Conversions.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"

#include <QSet>

namespace {

QSet<int> ListedHosts(const HostListModel &hosts)
{
    QSet<int> listed;
    if (hosts.groupCount() == 0)
        return listed;
    for (int i = 0; i < hosts.groupRowCount(0); ++i)
        listed.insert(StrToInt(LastOctet(hosts.cell(0, i, Column::DeviceIp))));
    return listed;
}

} // namespace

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
    const QSet<int> listed = ListedHosts(hosts);
    QList<AddressCell> cells;
    cells.reserve(AddressMapHosts);
    for (int host = 1; host <= AddressMapHosts; ++host)
        cells.append({host, (host - 1) / AddressMapRows, (host - 1) % AddressMapRows, listed.contains(host)});
    return cells;
}
