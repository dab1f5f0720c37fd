#pragma once

class QModelIndex;
class QTreeView;

namespace hostlist {

// The host list as assistive technology sees it: a tree table of the columns the user sees, in the
// order the user sees them, and of the rows that are shown (the rows of a folded group are not).
// Hidden columns (the grouping column "Default", columns switched off in the options) are not
// announced at all. Children: one header cell per shown column, then the cells of each shown row.
//
// Installs the interface for HostListView; called by its constructor, once is enough.
void installHostListAccessibility();

// Child number of a cell in the view's accessible tree, -1 when the cell is not shown (hidden
// column, folded row). Focus and selection announcements use it.
int hostListAccessibleChild(const QTreeView *view, const QModelIndex &index);

} // namespace hostlist
