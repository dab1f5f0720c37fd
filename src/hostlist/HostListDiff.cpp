/*
 * Turns host lists into snapshots, pairs two snapshots into changes and writes those changes as
 * text. CompareHosts pairs hosts in three passes of falling certainty (same MAC and address, then
 * same MAC, then same address where a MAC is unknown). The passes share two used-flag vectors, so
 * a row paired in one pass is skipped by the later ones. Rows still unpaired become New or Gone,
 * and the whole list is sorted by kind, then address.
 */
#include "hostlist/HostListDiff.h"

#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "net/HardwareAddress.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace hostlist;

namespace {

// The MAC text a failed lookup leaves: it names no device.
bool KnownMac(const QString &mac)
{
    return !mac.isEmpty() && mac != QLatin1String(net::NoMacText);
}

// Position -1 (caption absent) gives an empty cell, and QList::value gives an empty string past
// the end of a short row.
QString CellOf(const QStringList &row, int position)
{
    return position >= 0 ? row.value(position) : QString();
}

// Positions follow HostSnapshot field order. Only address and MAC are normalised: both are trimmed
// and the MAC is upper-cased, so "aa-bb" and " AA-BB" match. The other cells are compared as read.
HostSnapshot Snapshot(const QStringList &row, const int cells[6])
{
    return HostSnapshot{CellOf(row, cells[0]).trimmed(), CellOf(row, cells[1]).trimmed().toUpper(),
                        CellOf(row, cells[2]),           CellOf(row, cells[3]),
                        CellOf(row, cells[4]),           CellOf(row, cells[5])};
}

// An empty result means the pair is the same host, unchanged. Vendors are compared only when both
// MACs are known, since only then does the vendor text describe a device.
QStringList Differences(const HostSnapshot &a, const HostSnapshot &b)
{
    QStringList fields;
    if (a.address != b.address)
        fields.append(Column::DeviceIp);
    if (KnownMac(a.mac) && KnownMac(b.mac) && a.vendor != b.vendor)
        fields.append(Column::MacOui);
    if (a.type != b.type)
        fields.append(Column::DeviceType);
    if (a.subtype != b.subtype)
        fields.append(Column::SubType);
    if (a.ports != b.ports)
        fields.append(Column::Ports);
    return fields;
}

// Gone changes have only a before side, so their old address is ordered; every other kind uses its
// new one.
bool AddressLess(const HostChange &x, const HostChange &y)
{
    const QString &a = x.kind == HostChange::Gone ? x.before.address : x.after.address;
    const QString &b = y.kind == HostChange::Gone ? y.before.address : y.after.address;
    return IPListCustomCompare(a, b) < 0;
}

// Empty parts are skipped, so a host known only by address prints as just its address.
QString Describe(const HostSnapshot &h)
{
    QStringList parts{h.address};
    if (!h.mac.isEmpty())
        parts.append(h.mac);
    if (!h.vendor.isEmpty())
        parts.append(h.vendor);
    if (!h.type.isEmpty())
        parts.append(h.subtype.isEmpty() ? h.type : h.type + QStringLiteral(" / ") + h.subtype);
    return parts.join(QStringLiteral(", "));
}

} // namespace

QList<HostSnapshot> hostlist::SnapshotOf(const QStringList &captions, const QList<QStringList> &rows)
{
    const int cells[6] = {int(captions.lastIndexOf(Column::DeviceIp)), int(captions.lastIndexOf(Column::Mac)),
                          int(captions.lastIndexOf(Column::MacOui)),   int(captions.lastIndexOf(Column::DeviceType)),
                          int(captions.lastIndexOf(Column::SubType)),  int(captions.lastIndexOf(Column::Ports))};
    QList<HostSnapshot> hosts;
    for (const QStringList &row : rows) {
        HostSnapshot h = Snapshot(row, cells);
        // Rows without an address, such as blank lines, never take part in a comparison.
        if (!h.address.isEmpty())
            hosts.append(h);
    }
    return hosts;
}

QList<HostSnapshot> hostlist::SnapshotOf(const HostListModel &list)
{
    // Column p holds cell p - 1; "Default" (position 0) holds none.
    QStringList captions;
    // Starting at 1 skips Default, so captions[k] names cell k of each row.
    for (int p = 1; p < list.columnTotal(); ++p)
        captions.append(list.ColumnCaption(p));
    QList<QStringList> rows;
    for (int g = 0; g < list.groupCount(); ++g)
        rows += list.group(g).rows;
    return SnapshotOf(captions, rows);
}

QList<HostChange> hostlist::CompareHosts(const QList<HostSnapshot> &before, const QList<HostSnapshot> &after)
{
    QList<HostChange> changes;
    std::vector<bool> beforeUsed(size_t(before.size()), false);
    std::vector<bool> afterUsed(size_t(after.size()), false);

    // Both sides are marked used even when nothing differs, so an unchanged host is reported
    // neither as New nor as Gone. A different address makes the change Moved.
    auto pair = [&](qsizetype i, qsizetype j) {
        beforeUsed[size_t(i)] = afterUsed[size_t(j)] = true;
        const QStringList fields = Differences(before[i], after[j]);
        if (fields.isEmpty())
            return;
        const bool moved = before[i].address != after[j].address;
        changes.append({moved ? HostChange::Moved : HostChange::Changed, before[i], after[j], fields});
    };

    // 1. Same MAC at the same address first, so a device listed twice (one MAC answering for
    //    several addresses) pairs each address with itself.
    // 2. Then the same MAC anywhere: the device moved.
    // Each key's rows are taken in list order from a cursor that only moves forward past rows
    // already paired: one MAC answering for a whole range (a router answering ARP for it) costs
    // one pass, not one per row.
    const auto pairBy = [&](const std::function<QString(const HostSnapshot &)> &keyOf) {
        // Hosts whose MAC is unknown are never keyed, so two failed lookups are not paired by the
        // text they share.
        QHash<QString, std::pair<std::vector<qsizetype>, size_t>> byKey; // rows, cursor
        for (qsizetype j = 0; j < after.size(); ++j) {
            if (!afterUsed[size_t(j)] && KnownMac(after[j].mac))
                byKey[keyOf(after[j])].first.push_back(j);
        }
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (beforeUsed[size_t(i)] || !KnownMac(before[i].mac))
                continue;
            const auto it = byKey.find(keyOf(before[i]));
            if (it == byKey.end())
                continue;
            auto &[rows, cursor] = it.value();
            // Example: one MAC has after rows 3, 4 and 5. The first before host takes 3; the next
            // finds 3 used, moves the cursor once and takes 4.
            while (cursor < rows.size() && afterUsed[size_t(rows[cursor])])
                ++cursor;
            if (cursor < rows.size())
                pair(i, rows[cursor]);
        }
    };
    pairBy([](const HostSnapshot &h) -> QString { return h.mac + QLatin1Char('\n') + h.address; });
    pairBy([](const HostSnapshot &h) -> QString { return h.mac; });
    // 3. By address where at least one side does not know the MAC; two different known MACs at one
    //    address are two devices: one gone, one new.
    QMultiHash<QString, qsizetype> byAddress;
    // QMultiHash::find yields a key's most recent insert first. Filling from the last row down
    // therefore makes each before host take the earliest free after row at its address.
    for (qsizetype j = after.size() - 1; j >= 0; --j) {
        if (!afterUsed[size_t(j)])
            byAddress.insert(after[j].address, j);
    }
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (beforeUsed[size_t(i)])
            continue;
        for (auto it = byAddress.find(before[i].address); it != byAddress.end() && it.key() == before[i].address;
             ++it) {
            const qsizetype j = it.value();
            // Two known MACs still unpaired at this point differ, so those hosts stay apart as one
            // Gone and one New.
            if (afterUsed[size_t(j)] || (KnownMac(before[i].mac) && KnownMac(after[j].mac)))
                continue;
            pair(i, j);
            break;
        }
    }
    for (qsizetype j = 0; j < after.size(); ++j) {
        if (!afterUsed[size_t(j)])
            changes.append({HostChange::New, {}, after[j], {}});
    }
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!beforeUsed[size_t(i)])
            changes.append({HostChange::Gone, before[i], {}, {}});
    }
    // Kinds sort in enum order; the stable sort keeps pairing order where addresses compare equal.
    std::stable_sort(changes.begin(), changes.end(), [](const HostChange &x, const HostChange &y) {
        if (x.kind != y.kind)
            return x.kind < y.kind;
        return AddressLess(x, y);
    });
    return changes;
}

QString hostlist::ChangesAsText(const QList<HostChange> &changes)
{
    if (changes.isEmpty())
        return QCoreApplication::translate("HostListDiff", "No changes");
    QStringList lines;
    for (const HostChange &c : changes) {
        switch (c.kind) {
        case HostChange::New:
            lines.append(QCoreApplication::translate("HostListDiff", "New: %1").arg(Describe(c.after)));
            break;
        case HostChange::Gone:
            lines.append(QCoreApplication::translate("HostListDiff", "Gone: %1").arg(Describe(c.before)));
            break;
        case HostChange::Moved:
            // A Moved line names only the two addresses and the MAC, even when other fields
            // changed too.
            lines.append(QCoreApplication::translate("HostListDiff", "Moved: %1 -> %2 (%3)")
                             .arg(c.before.address, c.after.address, c.after.mac));
            break;
        case HostChange::Changed: {
            QStringList what;
            const auto field = [&](const QString &caption, const QString &a, const QString &b) {
                if (c.fields.contains(caption))
                    what.append(QStringLiteral("%1: \"%2\" -> \"%3\"").arg(caption, a, b));
            };
            field(Column::MacOui, c.before.vendor, c.after.vendor);
            field(Column::DeviceType, c.before.type, c.after.type);
            field(Column::SubType, c.before.subtype, c.after.subtype);
            field(Column::Ports, c.before.ports, c.after.ports);
            lines.append(QCoreApplication::translate("HostListDiff", "Changed: %1, %2")
                             .arg(c.after.address, what.join(QStringLiteral(", "))));
            break;
        }
        }
    }
    return lines.join(QLatin1Char('\n'));
}
