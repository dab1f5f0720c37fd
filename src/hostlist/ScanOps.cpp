/*
 * Builds and extends the first group of the host list from sweep, ARP and reverse-lookup results,
 * finding hosts by the "Device IP" cell at ColumnIndex minus one. The writing functions do their
 * reading and deciding first, then make all changes inside one HostListUpdate batch; a group is
 * created on demand when the list has none. Rows come from appendRow, insertRowAtTop or insertRow,
 * get kHostRowCells empty cells or a PadHostRows call, and only then have cells set.
 * ApplyReverseName also hands the name to NoteReverseName so the host's DeviceNames lead with it.
 */
#include "hostlist/ScanOps.h"

#include "common/QrvnError.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/NameOps.h"

#include <QSet>

using namespace hostlist;

void hostlist::RebuildFromSweep(HostListModel &list, const QList<FoundHost> &hosts, const HostMarks &marks)
{
    HostListUpdate batch(list);
    list.clear();
    list.addGroup(Column::DeviceIp);
    for (const FoundHost &host : hosts) {
        const int row = list.appendRow(0);
        // Pads the freshly appended row before the setCell calls below write into it.
        list.PadHostRows();
        list.setCell(0, row, Column::DeviceIp, host.address);
        list.setCell(0, row, Column::Time, host.time);
        list.setCell(0, row, Column::Ttl, host.ttl);
        if (host.address == marks.localAddress)
            list.setCell(0, row, Column::Status, QStringLiteral("This PC"));
        // Written after "This PC", so a row matching both addresses ends up as "Gateway".
        if (host.address == marks.gatewayAddress)
            list.setCell(0, row, Column::Status, QStringLiteral("Gateway"));
    }
    // Runs even with no hosts, when the loop never padded anything.
    list.PadHostRows();
}

void hostlist::AppendFoundHosts(HostListModel &list, const QList<FoundHost> &hosts)
{
    const int ipCell = list.ColumnIndex(Column::DeviceIp) - 1;
    // Returns before opening a batch, so an empty host list or missing column touches nothing.
    if (ipCell < 0 || hosts.isEmpty())
        return;
    QSet<QString> listed;
    if (list.groupCount() > 0) {
        for (const HostRow &row : list.group(0).rows)
            listed.insert(row.value(ipCell));
    }
    HostListUpdate batch(list);
    if (list.groupCount() == 0)
        list.addGroup(Column::DeviceIp);
    for (const FoundHost &host : hosts) {
        if (listed.contains(host.address))
            continue;
        const int row = list.appendRow(0);
        list.appendCells(0, row, QStringList(kHostRowCells, QString()));
        list.setCell(0, row, Column::DeviceIp, host.address);
        list.setCell(0, row, Column::Time, host.time);
        list.setCell(0, row, Column::Ttl, host.ttl);
        // Recorded so an address repeated in `hosts` gets only one row.
        listed.insert(host.address);
    }
    list.PadHostRows();
}

void hostlist::MergeFromSweep(HostListModel &list, const QList<FoundHost> &hosts)
{
    const int ipCell = list.ColumnIndex(Column::DeviceIp) - 1;
    if (ipCell < 0)
        throw QrvnError(QStringLiteral("The host list has no \"Device IP\" column"));
    QSet<QString> listed;
    if (list.groupCount() > 0) {
        for (const HostRow &row : list.group(0).rows) {
            // Unlike AppendFoundHosts, a short row lists nothing here.
            if (ipCell < row.size())
                listed.insert(row[ipCell]);
        }
    }
    QStringList added;
    for (const FoundHost &host : hosts) {
        if (!listed.contains(host.address))
            added.append(host.address);
    }
    if (added.isEmpty()) {
        // Nothing to add still pads the rows, without a batch.
        list.PadHostRows();
        return;
    }

    HostListUpdate batch(list);
    // A list emptied since the report was loaded has no group to merge into.
    if (list.groupCount() == 0)
        list.addGroup(Column::DeviceIp);
    for (const QString &address : std::as_const(added)) {
        // Each address goes on top in turn: hosts A then B end up as B above A.
        const int row = list.insertRowAtTop(0);
        list.appendCells(0, row, QStringList(kHostRowCells, QString()));
        list.setCell(0, row, Column::DeviceIp, address);
    }
    list.PadHostRows();
}

int hostlist::AddArpOnlyHosts(HostListModel &list, const QList<QPair<QString, QString>> &addressAndMac)
{
    const int ipCell = list.ColumnIndex(Column::DeviceIp) - 1;
    if (ipCell < 0)
        throw QrvnError(QStringLiteral("The host list has no \"Device IP\" column"));
    QSet<QString> listed;
    if (list.groupCount() > 0) {
        for (const HostRow &row : list.group(0).rows)
            listed.insert(row.value(ipCell));
    }
    int added = 0;
    HostListUpdate batch(list);
    for (const auto &[address, mac] : addressAndMac) {
        if (listed.contains(address))
            continue;
        if (list.groupCount() == 0)
            list.addGroup(Column::DeviceIp);
        int at = 0;
        // Taken after any addGroup, so it refers to the group that receives the row.
        const QList<HostRow> &rows = list.group(0).rows;
        while (at < rows.size() && IPListCustomCompare(rows[at].value(ipCell), address) < 0)
            ++at;
        list.insertRow(0, at);
        list.appendCells(0, at, QStringList(kHostRowCells, QString()));
        list.setCell(0, at, Column::DeviceIp, address);
        list.setCell(0, at, Column::Mac, mac);
        list.setCell(0, at, Column::Time, QString::fromLatin1(ArpOnlyMark));
        list.setCell(0, at, Column::Status, QString::fromLatin1(ArpOnlyMark));
        // Recorded so a repeated address in the input is added once.
        listed.insert(address);
        ++added;
    }
    return added;
}

bool hostlist::ApplyReverseName(HostListModel &list, const QString &address, const QString &name)
{
    if (name.isEmpty() || list.groupCount() == 0)
        return false;
    const int ipCell = list.ColumnIndex(Column::DeviceIp) - 1;
    const int dnsCell = list.ColumnIndex(Column::Dns) - 1;
    if (ipCell < 0 || dnsCell < 0)
        return false;
    // Only the first pair is used: the first pair outside group 0 stops the search, and the first
    // match in group 0 is written and returns.
    for (const auto &[g, i] : list.rowsOf(address)) {
        if (g != 0)
            break;
        if (dnsCell >= list.row(0, i).size())
            return false; // a short row from a hand-edited report: leave it as it is
        list.setCell(0, i, Column::Dns, name);
        // After the cell is written, so the host's DeviceNames put the same name first.
        NoteReverseName(list, address, name);
        return true;
    }
    return false;
}

int hostlist::FirstGroupCount(const HostListModel &list)
{
    return list.groupCount() > 0 ? list.groupRowCount(0) : 0;
}
