/*
 * Presents the host list as a two-level tree of shown groups: either the host list's own groups,
 * or groups rebuilt from one column's values. rebuild fills m_groups, where each shown row is a
 * host-list (group, row) pair, and the reverse map m_shownAt. Every index mapping reads those two,
 * so both must be rebuilt whenever the host list or the group column changes. Internal ids mark
 * the level: 0 for a group row and g + 1 for a row under shown group g, so parent() needs no
 * lookup. The source* slots pass the host list's structural signals through in Default mode, and
 * reset or relayout in grouped mode.
 */
#include "hostlist/HostListGrouping.h"

using namespace hostlist;

namespace {

// internalId of a group item; a row of shown group g carries g + 1.
constexpr quintptr kGroupId = 0;

} // namespace

HostListGrouping::HostListGrouping(QObject *parent) : QAbstractProxyModel(parent)
{
}

void HostListGrouping::setSourceModel(QAbstractItemModel *source)
{
    beginResetModel();
    // Only the connections made here are cut, so any others made to the old source stay in place.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    // A model that is not a HostListModel leaves no source at all, and the methods then answer
    // empty.
    m_host = qobject_cast<HostListModel *>(source);
    QAbstractProxyModel::setSourceModel(m_host);
    if (m_host) {
        m_connections
            << connect(m_host, &QAbstractItemModel::modelAboutToBeReset, this, &HostListGrouping::sourceAboutToBeReset)
            << connect(m_host, &QAbstractItemModel::modelReset, this, &HostListGrouping::sourceReset)
            << connect(m_host, &QAbstractItemModel::rowsAboutToBeInserted, this,
                       &HostListGrouping::sourceRowsAboutToBeInserted)
            << connect(m_host, &QAbstractItemModel::rowsInserted, this, &HostListGrouping::sourceRowsInserted)
            << connect(m_host, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                       &HostListGrouping::sourceRowsAboutToBeRemoved)
            << connect(m_host, &QAbstractItemModel::rowsRemoved, this, &HostListGrouping::sourceRowsRemoved)
            << connect(m_host, &QAbstractItemModel::layoutAboutToBeChanged, this,
                       &HostListGrouping::sourceLayoutAboutToBeChanged)
            << connect(m_host, &QAbstractItemModel::layoutChanged, this, &HostListGrouping::sourceLayoutChanged)
            << connect(m_host, &QAbstractItemModel::dataChanged, this, &HostListGrouping::sourceDataChanged)
            << connect(m_host, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    }
    // A column kept from a former source may lie past this source's columns; it falls back to
    // Default.
    if (m_host && (m_groupColumn < 0 || m_groupColumn >= m_host->columnTotal()))
        m_groupColumn = 0;
    rebuild();
    endResetModel();
}

HostListModel *HostListGrouping::hostList() const
{
    return m_host;
}

bool HostListGrouping::setGroupColumn(int column)
{
    if (!m_host || column == m_groupColumn || column < 0 || column >= m_host->columnTotal())
        return false;
    m_groupColumn = column;
    relayout();
    return true;
}

QString HostListGrouping::shownGroupCaption(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).caption : QString();
}

QList<QPair<int, int>> HostListGrouping::shownGroupRows(int group) const
{
    return group >= 0 && group < m_groups.size() ? m_groups.at(group).rows : QList<QPair<int, int>>();
}

// --- grouping ----------------------------------------------------------------------------------

QList<HostListGrouping::Group> HostListGrouping::buildGroups() const
{
    QList<Group> groups;
    if (!m_host)
        return groups;
    // Default mode copies the host list's groups with their captions, one shown row per host row.
    if (identity()) {
        for (int g = 0; g < m_host->groupCount(); ++g) {
            Group shown{m_host->group(g).caption, {}};
            for (int i = 0; i < m_host->groupRowCount(g); ++i)
                shown.rows.append({g, i});
            groups.append(shown);
        }
        return groups;
    }
    QHash<QString, int> byValue; // case-folded value -> shown group
    // Column p reads cell p - 1, since column 0 is Default; a row too short for that cell counts
    // as empty. Example: the values "Printer", "printer" and "" give group "Printer" with two rows
    // and group "" with one.
    const int cell = m_groupColumn - 1;
    for (int g = 0; g < m_host->groupCount(); ++g) {
        const QList<HostRow> &rows = m_host->group(g).rows;
        for (int i = 0; i < rows.size(); ++i) {
            const QString value = cell < rows.at(i).size() ? rows.at(i).at(cell) : QString();
            const QString key = value.toCaseFolded();
            auto it = byValue.find(key);
            if (it == byValue.end()) {
                it = byValue.insert(key, int(groups.size()));
                groups.append(Group{value, {}});
            }
            groups[it.value()].rows.append({g, i});
        }
    }
    return groups;
}

void HostListGrouping::rebuild()
{
    // m_shownAt is the inverse of m_groups; mapFromSource depends on both being rebuilt together.
    m_groups = buildGroups();
    m_shownAt.clear();
    for (int g = 0; g < m_groups.size(); ++g) {
        const QList<QPair<int, int>> &rows = m_groups.at(g).rows;
        for (int r = 0; r < rows.size(); ++r)
            m_shownAt.insert(rows.at(r), {g, r});
    }
}

void HostListGrouping::relayout()
{
    // Running both halves at once lets regrouping reuse the persistent-index bookkeeping of a
    // host-list layout change.
    sourceLayoutAboutToBeChanged();
    sourceLayoutChanged();
}

// --- mapping -----------------------------------------------------------------------------------

QModelIndex HostListGrouping::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!m_host || !proxyIndex.isValid() || proxyIndex.model() != this)
        return {};
    // A group row maps to the host list's top-level group only in Default mode; a regrouped group
    // exists only here and has no source.
    if (proxyIndex.internalId() == kGroupId)
        return identity() ? m_host->index(proxyIndex.row(), proxyIndex.column()) : QModelIndex();
    const int g = int(proxyIndex.internalId() - 1);
    if (g >= m_groups.size() || proxyIndex.row() >= m_groups.at(g).rows.size())
        return {};
    const auto [hostGroup, hostRow] = m_groups.at(g).rows.at(proxyIndex.row());
    // A host row's source index sits under the index of its host-list group in column 0.
    return m_host->index(hostRow, proxyIndex.column(), m_host->index(hostGroup, 0));
}

QModelIndex HostListGrouping::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!m_host || !sourceIndex.isValid() || sourceIndex.model() != m_host)
        return {};
    // Top-level source rows are host-list groups, shown only in Default mode. Host rows are found
    // through m_shownAt, and one not listed there maps to nothing.
    if (!sourceIndex.parent().isValid())
        return identity() ? index(sourceIndex.row(), sourceIndex.column()) : QModelIndex();
    const auto it = m_shownAt.constFind({sourceIndex.parent().row(), sourceIndex.row()});
    if (it == m_shownAt.cend())
        return {};
    return index(it.value().second, sourceIndex.column(), index(it.value().first, 0));
}

QModelIndex HostListGrouping::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, kGroupId);
    // The child's id records its parent's row plus one, so 0 stays free for group rows.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex HostListGrouping::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kGroupId)
        return {};
    // Recovers the shown group from the id alone, always in column 0.
    return createIndex(int(child.internalId() - 1), 0, kGroupId);
}

QModelIndex HostListGrouping::sibling(int row, int column, const QModelIndex &index) const
{
    return this->index(row, column, parent(index));
}

int HostListGrouping::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_groups.size());
    // Only column 0 of a group row has children; host rows have none, which keeps the tree two
    // levels deep.
    if (parent.internalId() != kGroupId || parent.column() != 0 || parent.row() >= m_groups.size())
        return 0;
    return int(m_groups.at(parent.row()).rows.size());
}

int HostListGrouping::columnCount(const QModelIndex &) const
{
    return m_host ? m_host->columnTotal() : 0;
}

bool HostListGrouping::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant HostListGrouping::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this)
        return {};
    // Host rows, and group rows in Default mode, are answered by the host list itself through
    // mapToSource.
    if (index.internalId() != kGroupId || identity())
        return m_host ? m_host->data(mapToSource(index), role) : QVariant();
    if (index.row() >= m_groups.size())
        return {};
    const Group &group = m_groups.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? QVariant(group.caption) : QVariant();
    // Example: a caption "Printer" with two rows gives "Printer (2)"; an empty caption with one
    // row gives "(unknown) (1)".
    case Qt::AccessibleTextRole:
    case HostListModel::GroupTitleRole:
        // Rows without a value share a group whose caption stays empty; its title says so.
        return QStringLiteral("%1 (%2)")
            .arg(group.caption.isEmpty() ? tr("(unknown)") : group.caption)
            .arg(group.rows.size());
    case HostListModel::IsGroupRole:
        return true;
    case HostListModel::GroupRowCountRole:
        return int(group.rows.size());
    default:
        return {};
    }
}

Qt::ItemFlags HostListGrouping::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group rows in either mode are enabled but not selectable or editable; host rows take the
    // host list's flags.
    if (index.internalId() == kGroupId)
        return Qt::ItemIsEnabled;
    return m_host ? m_host->flags(mapToSource(index)) : Qt::NoItemFlags;
}

QVariant HostListGrouping::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_host ? m_host->headerData(section, orientation, role) : QVariant();
}

void HostListGrouping::sort(int column, Qt::SortOrder order)
{
    // Sorting is left to the host list, and this model follows it through the signals it forwards.
    if (m_host)
        m_host->sort(column, order);
}

// --- following the host list -------------------------------------------------------------------

void HostListGrouping::sourceAboutToBeReset()
{
    beginResetModel();
}

void HostListGrouping::sourceReset()
{
    rebuild();
    endResetModel();
}

// Shown as they are, the host list's groups change as it does; regrouped, a new or removed row
// can move every group, so the grouping starts afresh.
void HostListGrouping::sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last)
{
    if (identity()) {
        // In Default mode shown groups match host-list groups row for row, so an insertion under
        // host group g is announced under shown group g.
        beginInsertRows(parent.isValid() ? index(parent.row(), 0) : QModelIndex(), first, last);
    } else {
        // m_resetting records which begin call was made, so that the end handler calls the
        // matching endResetModel or endInsertRows.
        m_resetting = true;
        beginResetModel();
    }
}

void HostListGrouping::sourceRowsInserted()
{
    // Rebuilding before the end call lets views that ask for rows afterwards see the new groups.
    rebuild();
    if (m_resetting) {
        m_resetting = false;
        endResetModel();
    } else {
        endInsertRows();
    }
}

void HostListGrouping::sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last)
{
    if (identity()) {
        beginRemoveRows(parent.isValid() ? index(parent.row(), 0) : QModelIndex(), first, last);
    } else {
        m_resetting = true;
        beginResetModel();
    }
}

void HostListGrouping::sourceRowsRemoved()
{
    rebuild();
    if (m_resetting) {
        m_resetting = false;
        endResetModel();
    } else {
        endRemoveRows();
    }
}

void HostListGrouping::sourceLayoutAboutToBeChanged()
{
    Q_EMIT layoutAboutToBeChanged();
    // Each open index is saved with the host row it shows. That row is kept as a persistent index
    // of the host list, so it follows the reordering; group rows are also saved with their
    // caption.
    m_layoutFrom = persistentIndexList();
    m_layoutHostRows.clear();
    m_layoutGroupCaptions.clear();
    for (const QModelIndex &idx : std::as_const(m_layoutFrom)) {
        m_layoutHostRows.append(QPersistentModelIndex(mapToSource(idx)));
        m_layoutGroupCaptions.append(idx.internalId() == kGroupId ? shownGroupCaption(idx.row()) : QString());
    }
}

void HostListGrouping::sourceLayoutChanged()
{
    rebuild();
    QModelIndexList to;
    to.reserve(m_layoutFrom.size());
    for (int i = 0; i < m_layoutFrom.size(); ++i) {
        const QModelIndex &from = m_layoutFrom.at(i);
        const QPersistentModelIndex &host = m_layoutHostRows.at(i);
        QModelIndex moved;
        // An index with a host row, including a Default-mode group row, goes wherever that row is
        // shown now. A regrouped group row is found again by its caption, and an index matching
        // neither becomes invalid.
        if (host.isValid()) {
            moved = mapFromSource(host);
        } else if (from.internalId() == kGroupId) {
            // A group only the grouping makes follows its caption.
            for (int g = 0; g < m_groups.size() && !moved.isValid(); ++g) {
                if (m_groups.at(g).caption == m_layoutGroupCaptions.at(i))
                    moved = index(g, from.column());
            }
        }
        to.append(moved);
    }
    changePersistentIndexList(m_layoutFrom, to);
    // The saved lists are emptied so the next layout change starts fresh.
    m_layoutFrom.clear();
    m_layoutHostRows.clear();
    m_layoutGroupCaptions.clear();
    Q_EMIT layoutChanged();
}

void HostListGrouping::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                         const QList<int> &roles)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    const QModelIndex parent = topLeft.parent();
    if (!parent.isValid()) {
        // A host-list group's count changed: its header row shows it when shown as it is.
        if (identity()) {
            Q_EMIT dataChanged(index(topLeft.row(), topLeft.column()), index(bottomRight.row(), bottomRight.column()),
                               roles);
        }
        return;
    }
    // The relayout runs before the row signals below so those map rows to their new groups.
    // Example: with group column 3, a change over columns 2 to 4 regroups, while one over columns
    // 5 to 6 does not.
    if (!identity() && topLeft.column() <= m_groupColumn && m_groupColumn <= bottomRight.column()) {
        // A changed value in the grouping column can move rows between groups.
        relayout();
    }
    // One signal is sent per row, because adjacent host rows may be shown in different groups, or
    // apart within one group.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const QModelIndex first = mapFromSource(m_host->index(row, topLeft.column(), parent));
        const QModelIndex last = mapFromSource(m_host->index(row, bottomRight.column(), parent));
        if (first.isValid() && last.isValid())
            Q_EMIT dataChanged(first, last, roles);
    }
}
