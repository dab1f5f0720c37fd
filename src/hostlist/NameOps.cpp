#include "hostlist/NameOps.h"

#include "hostlist/Columns.h"
#include "hostlist/HostList.h"

#include <algorithm>

using namespace hostlist;

namespace {

bool HoldsName(const QList<names::FoundName> &names, const QString &name)
{
    return std::any_of(names.cbegin(), names.cend(),
                       [&name](const names::FoundName &n) { return n.name.compare(name, Qt::CaseInsensitive) == 0; });
}

QList<names::FoundName> OfSource(const QList<names::FoundName> &names, bool dns)
{
    QList<names::FoundName> out;
    for (const names::FoundName &n : names)
        if ((n.source == names::NameSource::Dns) == dns)
            out << n;
    return out;
}

// The rows of the first group that hold `address`, through the list's index by address.
QList<int> RowsOf(const HostListModel &list, const QString &address)
{
    QList<int> rows;
    for (const auto &[g, i] : list.rowsOf(address))
        if (g == 0)
            rows << i;
    return rows;
}

} // namespace

DeviceNamesApplied hostlist::ApplyDeviceNames(HostListModel &list, const QList<names::HostNames> &hosts)
{
    struct Change
    {
        QString address;
        DeviceNames names;
        QList<int> rows;
    };
    QList<Change> changes;
    DeviceNamesApplied applied;
    for (const names::HostNames &host : hosts) {
        const QList<int> rows = RowsOf(list, host.address);
        if (rows.isEmpty())
            continue;
        const DeviceNames *before = list.deviceNames(host.address);
        const QList<names::FoundName> known = before ? before->names : QList<names::FoundName>();
        QList<names::FoundName> names = OfSource(known, true);
        for (int i : rows) {
            const QString shown = list.cell(0, i, Column::Dns); // throws for a row without the cell
            if (!shown.isEmpty() && !HoldsName(known, shown) && !HoldsName(names, shown))
                names << names::FoundName{shown, names::NameSource::Dns};
        }
        const QList<names::FoundName> given = names::OrderedNames(host.names);
        names << (given.isEmpty() ? OfSource(known, false) : given);
        Change change{host.address, {names::OrderedNames(names), names::SuggestDeviceType(host.evidence())}, rows};
        if (!given.isEmpty())
            ++applied.named;
        if (change.names.suggestion)
            ++applied.suggested;
        if (!before && change.names.names.isEmpty() && !change.names.suggestion)
            continue;
        changes << change;
    }
    if (changes.isEmpty())
        return applied;
    HostListUpdate batch(list);
    for (const Change &c : changes) {
        list.setDeviceNames(c.address, c.names);
        if (c.names.names.isEmpty())
            continue;
        // The first is a DNS name when there is one: a name in the cell is never replaced by a
        // device's, only by a better one than the device name an earlier exchange wrote.
        for (int i : c.rows)
            list.setCell(0, i, Column::Dns, c.names.names.first().name);
    }
    return applied;
}

void hostlist::NoteReverseName(HostListModel &list, const QString &address, const QString &name)
{
    const DeviceNames *before = list.deviceNames(address);
    if (!before || name.isEmpty())
        return;
    DeviceNames after = *before;
    after.names = OfSource(before->names, false);
    after.names.prepend(names::FoundName{name, names::NameSource::Dns});
    list.setDeviceNames(address, after);
}

bool hostlist::ConfirmSuggestedType(HostListModel &list, int g, int i)
{
    const std::optional<names::TypeSuggestion> suggestion = list.shownSuggestion(g, i);
    if (!suggestion)
        return false;
    // Read before writing: a row without a "Sub Type" cell throws here and keeps its type empty.
    const QString subtype = list.cell(g, i, Column::SubType);
    HostListUpdate batch(list);
    list.setCell(g, i, Column::DeviceType, suggestion->type);
    if (subtype.isEmpty())
        list.setCell(g, i, Column::SubType, suggestion->subtype);
    return true;
}
