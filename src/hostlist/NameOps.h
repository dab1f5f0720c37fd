#pragma once
#include "names/NameQuery.h"

#include <QList>
#include <QString>

class HostListModel;

// Host-list operations of the names and types the devices give themselves. Rows are found by
// their "Device IP" in the first group (the list may have changed since the question went out).

namespace hostlist {

struct DeviceNamesApplied
{
    int named = 0;     // hosts listed that gave a name
    int suggested = 0; // hosts listed whose announcements suggest a type
};

// The answers of an exchange, as one batch. A listed host's DeviceNames become the names it gave
// with its DNS name before them (the name a lookup wrote, or a name already in the "DNS" cell
// that no device gave: from a lookup or a report) and the type its announcements suggest. Its
// "DNS" cell shows the best name: a DNS name stays, a name an earlier exchange wrote is replaced.
// A host that gave nothing this time keeps the names it gave before. Hosts no row lists are
// skipped. Every row is checked before any is written: a row without a "DNS" cell throws the
// model's "List index out of bounds (n)" and the list stays as it was.
DeviceNamesApplied ApplyDeviceNames(HostListModel &list, const QList<names::HostNames> &hosts);

// A reverse lookup's name, just written into the host's "DNS" cell, becomes the first of the
// host's DeviceNames (when it has any), so the hint says where the shown name came from.
void NoteReverseName(HostListModel &list, const QString &address, const QString &name);

// "Confirm suggested type": the suggestion the row shows (HostListModel::shownSuggestion) is
// written into "Device Type", and its subtype into an empty "Sub Type". False, and nothing
// changes, when the row shows none.
bool ConfirmSuggestedType(HostListModel &list, int g, int i);

} // namespace hostlist
