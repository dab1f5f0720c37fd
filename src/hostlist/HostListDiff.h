#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class HostListModel;

namespace hostlist {

// What a comparison needs of one listed host.
struct HostSnapshot
{
    QString address;
    QString mac;
    QString vendor;
    QString type;
    QString subtype;
    QString ports;
    bool operator==(const HostSnapshot &) const = default;
};

// The hosts of every group of a list, in list order. Cells are found by caption, so a report
// with its columns in another order, or short hand-edited rows, read the same way.
QList<HostSnapshot> SnapshotOf(const HostListModel &list);
// The same for rows of a report read from a file: `captions` names each cell of a row in turn.
QList<HostSnapshot> SnapshotOf(const QStringList &captions, const QList<QStringList> &rows);

struct HostChange
{
    enum Kind { New, Gone, Moved, Changed };
    Kind kind = New;
    HostSnapshot before; // empty for New
    HostSnapshot after;  // empty for Gone
    // For Moved and Changed: the captions of the cells that differ ("Device IP" for a move,
    // "MAC OUI", "Device Type", "Sub Type", "Ports").
    QStringList fields;
    bool operator==(const HostChange &) const = default;
};

// What changed from `before` to `after`. A host is the same host when both sides know its MAC
// and the MACs are equal (it may have moved to another address); otherwise when the addresses
// are equal. The result lists new hosts, then gone, moved and changed ones, each in address
// order. A vendor is compared only when both sides know the MAC.
QList<HostChange> CompareHosts(const QList<HostSnapshot> &before, const QList<HostSnapshot> &after);

// The changes as lines of text, one a host, for the clipboard; "No changes" when there are none.
QString ChangesAsText(const QList<HostChange> &changes);

} // namespace hostlist
