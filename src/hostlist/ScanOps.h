#pragma once
#include <QList>
#include <QString>

class HostListModel;

namespace hostlist {

// A host that answered a sweep, as its cells show it.
struct FoundHost
{
    QString address;
    QString time;
    QString ttl;
};

// The marks a rebuilt list gives this computer's and the gateway's rows.
struct HostMarks
{
    QString localAddress;   // "This PC"
    QString gatewayAddress; // "Gateway" (written last: it wins when both name one row)
};

// Replaces the list with one group "Device IP" holding the found hosts in the given order, each
// row padded to the full cell count with "Device IP", "Time" and "TTL" filled and the marks set.
void RebuildFromSweep(HostListModel &list, const QList<FoundHost> &hosts, const HostMarks &marks);

// Appends the found hosts that the first group does not list yet at its end, with "Device IP",
// "Time" and "TTL" filled: rows shown while a sweep runs, before RebuildFromSweep writes the
// whole result. A list without a "Device IP" column is left as it is (the rebuild makes one).
void AppendFoundHosts(HostListModel &list, const QList<FoundHost> &hosts);

// Inserts the found hosts that the first group does not list yet at its top, each in turn, with
// only "Device IP" filled (so they end up in reverse order). Decides before it changes anything:
// a list without a "Device IP" column throws and stays as it was.
void MergeFromSweep(HostListModel &list, const QList<FoundHost> &hosts);

// What the "Time" and "Status" cells of a host found by ARP alone say: it sent no echo answer,
// so it has no round-trip time to show.
inline constexpr char ArpOnlyMark[] = "ARP only";

// Adds hosts found by ARP alone to the first group, each before the first row whose address
// sorts after it (so a list in address order stays in it), with "Device IP", "MAC", and
// ArpOnlyMark in "Time" and "Status". An address already listed is skipped. Returns how many
// rows were added.
int AddArpOnlyHosts(HostListModel &list, const QList<QPair<QString, QString>> &addressAndMac);

// Writes `name` into the "DNS" cell of the first group's row whose "Device IP" is `address`
// (the row may have moved since the lookup began). A row that is gone, or an empty name,
// changes nothing: a name from a loaded report is not erased by a failed lookup.
// Returns whether a cell was written.
bool ApplyReverseName(HostListModel &list, const QString &address, const QString &name);

// Row count of the first group (0 without a group).
int FirstGroupCount(const HostListModel &list);

} // namespace hostlist
