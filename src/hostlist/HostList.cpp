/*
 * Keeps groups of host rows, each row a list of text cells found by column caption, and shows them
 * to views as a two-level tree of group items and host rows. Every change goes through
 * beginChange: outside a beginUpdate/endUpdate batch it sends fine-grained insert, remove and
 * dataChanged signals; inside one it opens a single model reset that the outermost endUpdate
 * closes. After each change keepSortTrue checks whether the rows still stand in the sort column's
 * order and drops the sort column when they do not. A lazily built multi-hash from "Device IP"
 * text to (group, row) answers rowsOf and is thrown away whenever rows shift or an address cell
 * changes. Per-address DeviceNames sit beside the rows and only change what data() returns for the
 * "DNS", "Device Type" and "Sub Type" cells.
 */
#include "hostlist/HostList.h"

#include "common/QrvnError.h"
#include "common/SmallIcons.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <vector>

using namespace hostlist;

namespace {

// internalId of a group item; a host row of group g carries g + 1.
constexpr quintptr kGroupId = 0;

// Built once and shared, so the many caption comparisons below do not build a new string each
// call; its text must match the "Device IP" entry of StandardColumns.
const QString &deviceIpCaption()
{
    static const QString caption = QStringLiteral("Device IP");
    return caption;
}

// The number that ends an address: up to 4 characters after the last "." (from the start when
// there is none), read as a decimal integer: leading spaces, an optional sign, then digits only.
std::optional<int> lastOctetNumber(const QString &text)
{
    const QStringView piece = QStringView(text).mid(text.lastIndexOf(u'.') + 1, 4);
    qsizetype p = 0;
    while (p < piece.size() && piece[p] == u' ')
        ++p;
    bool negative = false;
    if (p < piece.size() && (piece[p] == u'+' || piece[p] == u'-')) {
        negative = piece[p] == u'-';
        ++p;
    }
    // Nothing left after spaces and sign: an empty piece (text ending in "."), " " or "-" alone is
    // not a number.
    if (p == piece.size())
        return std::nullopt;
    int value = 0; // at most 4 digits: no overflow
    for (; p < piece.size(); ++p) {
        const char16_t c = piece[p].unicode();
        // Any other character, a trailing space included, rejects the whole piece: "1a" gives no
        // number.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    // "-5" reads as -5, so it sorts before "0".
    return negative ? -value : value;
}

// [[noreturn]] lets the check helpers end without a return on the failing path.
[[noreturn]] void throwIndexOutOfBounds()
{
    throw QrvnError(QStringLiteral("Index out of bounds"));
}

[[noreturn]] void throwListIndexOutOfBounds(int position)
{
    throw QrvnError(QStringLiteral("List index out of bounds (%1)").arg(position));
}

} // namespace

// The positions here are the column positions; headerImage is the SmallIcon value, None where the
// header has no image.
const QList<ColumnDef> &hostlist::StandardColumns()
{
    static const QList<ColumnDef> columns = {
        {QStringLiteral("Default"), SmallIcon::None},
        {QStringLiteral("Status"), SmallIcon::Status},
        {QStringLiteral("Device IP"), SmallIcon::DeviceIp},
        {QStringLiteral("DNS"), SmallIcon::None},
        {QStringLiteral("Time"), SmallIcon::Time},
        {QStringLiteral("TTL"), SmallIcon::Time},
        {QStringLiteral("Device Type"), SmallIcon::DeviceType},
        {QStringLiteral("Sub Type"), SmallIcon::DeviceType},
        {QStringLiteral("Ports"), SmallIcon::Ports},
        {QStringLiteral("MAC"), SmallIcon::Mac},
        {QStringLiteral("MAC OUI"), SmallIcon::Mac},
    };
    return columns;
}

int hostlist::IPListCustomCompare(const QString &v1, const QString &v2)
{
    const std::optional<int> a = lastOctetNumber(v1);
    const std::optional<int> b = lastOctetNumber(v2);
    bool first;
    if (a && b)
        first = *a < *b;
    else if (a || b)
        first = a.has_value(); // numbers before anything that is not one
    else
        first = QString::compare(v1, v2, Qt::CaseInsensitive) < 0;
    // Equal keys give 1 in both directions, so callers that test "< 0" see neither as first and a
    // stable sort keeps their order.
    return first ? -1 : 1;
}

HostListModel::HostListModel(QObject *parent) : QAbstractItemModel(parent), m_columns(StandardColumns())
{
}

// --- columns ---------------------------------------------------------------------------------

void HostListModel::setColumns(const QList<ColumnDef> &columns)
{
    // The column count changes, so views get a reset; inside a batch the pending reset already
    // covers it.
    const bool signal = beginChange();
    if (signal)
        beginResetModel();
    m_columns = columns;
    // The "Device IP" column may now sit at another position, so the index built for the old one
    // is stale.
    forgetAddressIndex();
    if (m_sortColumn >= m_columns.size())
        m_sortColumn = -1;
    if (signal)
        endResetModel();
    // Both -1: every group is checked, since the caption at the sort position may differ and order
    // by a new key.
    keepSortTrue(-1, -1); // another caption may stand at the sort position now
}

int HostListModel::columnTotal() const
{
    return int(m_columns.size());
}

int HostListModel::ColumnIndex(const QString &caption) const
{
    // Searching from the end makes a duplicated caption resolve to its last column.
    for (int p = int(m_columns.size()) - 1; p >= 0; --p) {
        if (m_columns.at(p).caption == caption)
            return p;
    }
    return -1;
}

bool HostListModel::ColumnExists(const QString &caption) const
{
    return ColumnIndex(caption) >= 0;
}

QString HostListModel::ColumnCaption(int position) const
{
    return position >= 0 && position < m_columns.size() ? m_columns.at(position).caption : QString();
}

int HostListModel::headerImage(int position) const
{
    return position >= 0 && position < m_columns.size() ? m_columns.at(position).headerImage : -1;
}

// --- list operations ---------------------------------------------------------------------------

void HostListModel::checkGroup(int g) const
{
    // Shared by every operation taking a group position; throws before anything is touched, so a
    // failing call changes nothing.
    if (g < 0 || g >= m_groups.size())
        throwIndexOutOfBounds();
}

void HostListModel::checkRow(int g, int i) const
{
    checkGroup(g);
    if (i < 0 || i >= m_groups.at(g).rows.size())
        throwIndexOutOfBounds();
}

int HostListModel::checkedCellPosition(int g, int i, const QString &caption) const
{
    checkRow(g, i);
    // Column p owns cell p - 1, so "Device IP" at column 2 is cell 1; column 0 and unknown
    // captions give -1 and throw with that number.
    const int position = ColumnIndex(caption) - 1;
    if (position < 0 || position >= m_groups.at(g).rows.at(i).size())
        throwListIndexOutOfBounds(position);
    return position;
}

// Outside a batch returns true; inside one, only the first change opens the reset, later ones just
// return false.
bool HostListModel::beginChange()
{
    if (m_updateDepth == 0)
        return true;
    // Inside a batch views hear nothing until endUpdate(), which ends this reset.
    if (!m_resetPending) {
        m_resetPending = true;
        beginResetModel();
    }
    return false;
}

void HostListModel::emitGroupChanged(int g)
{
    // Repaints the group item, whose title carries the row count; skipped with no columns, where
    // the last column would be -1.
    if (!m_columns.isEmpty())
        Q_EMIT dataChanged(index(g, 0), index(g, columnTotal() - 1));
}

void HostListModel::emitRowChanged(int g, int firstRow, int lastRow)
{
    if (m_columns.isEmpty())
        return;
    // Host rows are children of column 0 of their group item.
    const QModelIndex parent = index(g, 0);
    Q_EMIT dataChanged(index(firstRow, 0, parent), index(lastRow, columnTotal() - 1, parent));
}

void HostListModel::clear()
{
    // Names and the address index are dropped even when no group exists; the early return below
    // only spares views an empty reset.
    m_deviceNames.clear();
    forgetAddressIndex();
    if (m_groups.isEmpty())
        return;
    const bool signal = beginChange();
    if (signal)
        beginResetModel();
    m_groups.clear();
    if (signal)
        endResetModel();
}

int HostListModel::addGroup(const QString &caption)
{
    const int g = groupCount();
    const bool signal = beginChange();
    if (signal)
        beginInsertRows({}, g, g);
    // A new group starts with no rows.
    m_groups.append(HostGroup{caption, {}});
    if (signal)
        endInsertRows();
    return g;
}

int HostListModel::groupCount() const
{
    return int(m_groups.size());
}

const HostGroup &HostListModel::group(int g) const
{
    checkGroup(g);
    return m_groups.at(g);
}

int HostListModel::groupRowCount(int g) const
{
    checkGroup(g);
    return int(m_groups.at(g).rows.size());
}

int HostListModel::appendRow(int g)
{
    checkGroup(g);
    const int i = groupRowCount(g);
    const bool signal = beginChange();
    if (signal)
        beginInsertRows(index(g, 0), i, i);
    // The new row has no cells, hence no address, so the address index stays valid.
    m_groups[g].rows.append(HostRow());
    if (signal) {
        endInsertRows();
        emitGroupChanged(g);
    }
    // Only the new row's neighbours are checked: an empty key placed out of order drops the sort
    // column.
    keepSortTrue(g, i);
    return i;
}

int HostListModel::insertRowAtTop(int g)
{
    return insertRow(g, 0);
}

int HostListModel::insertRow(int g, int i)
{
    checkGroup(g);
    if (i < 0 || i > groupRowCount(g))
        throwIndexOutOfBounds();
    const bool signal = beginChange();
    if (signal)
        beginInsertRows(index(g, 0), i, i);
    m_groups[g].rows.insert(i, HostRow());
    // Rows after position i move down one, so stored positions are stale.
    forgetAddressIndex();
    if (signal) {
        endInsertRows();
        emitGroupChanged(g);
    }
    keepSortTrue(g, i);
    return i;
}

const HostRow &HostListModel::row(int g, int i) const
{
    checkRow(g, i);
    return m_groups.at(g).rows.at(i);
}

void HostListModel::deleteRow(int g, int i)
{
    checkRow(g, i);
    // The address is read before removal so its DeviceNames entry can be judged afterwards.
    const int ipPosition = ColumnIndex(deviceIpCaption()) - 1;
    const QString address = ipPosition >= 0 ? m_groups.at(g).rows.at(i).value(ipPosition) : QString();
    const bool signal = beginChange();
    if (signal)
        beginRemoveRows(index(g, 0), i, i);
    m_groups[g].rows.removeAt(i);
    forgetAddressIndex();
    if (signal) {
        endRemoveRows();
        emitGroupChanged(g);
    }
    // rowsOf rebuilds the index without the removed row; the entry goes only when no other row
    // still lists the address. No sort check follows: removing a row never breaks an order.
    if (m_deviceNames.contains(address) && rowsOf(address).isEmpty())
        m_deviceNames.remove(address);
}

QList<QPair<int, int>> HostListModel::rowsOf(const QString &address) const
{
    const int ipPosition = ColumnIndex(deviceIpCaption()) - 1;
    if (ipPosition < 0 || address.isEmpty())
        return {};
    // Built on the first query after forgetAddressIndex; the members are mutable so this const
    // method can fill them. Rows too short to have the cell, or with it empty, are left out.
    if (!m_addressIndexBuilt) {
        m_rowsByAddress.clear();
        for (int g = 0; g < m_groups.size(); ++g) {
            const QList<HostRow> &rows = m_groups.at(g).rows;
            for (int i = 0; i < rows.size(); ++i) {
                if (ipPosition < rows.at(i).size() && !rows.at(i).at(ipPosition).isEmpty())
                    m_rowsByAddress.insert(rows.at(i).at(ipPosition), {g, i});
            }
        }
        m_addressIndexBuilt = true;
    }
    QList<QPair<int, int>> found = m_rowsByAddress.values(address);
    // A multi-hash returns values in no list order; sorting the pairs by group then row restores
    // it.
    std::sort(found.begin(), found.end());
    return found;
}

void HostListModel::forgetAddressIndex()
{
    // Cheap when already forgotten, so every change can call it.
    if (!m_addressIndexBuilt)
        return;
    m_addressIndexBuilt = false;
    m_rowsByAddress.clear();
}

const DeviceNames *HostListModel::deviceNames(const QString &address) const
{
    const auto it = m_deviceNames.constFind(address);
    return it == m_deviceNames.cend() ? nullptr : &it.value();
}

void HostListModel::setDeviceNames(const QString &address, const DeviceNames &names)
{
    // An unchanged value does nothing. QHash::value gives a default DeviceNames for an absent
    // address, so storing an equal default is skipped too.
    if (address.isEmpty() || m_deviceNames.value(address) == names)
        return;
    m_deviceNames.insert(address, names);
    // Inside a batch the pending reset repaints everything at its end, so no per-row signal is
    // sent.
    if (!beginChange())
        return;
    for (const auto &[g, i] : rowsOf(address))
        emitRowChanged(g, i, i);
}

std::optional<names::TypeSuggestion> HostListModel::shownSuggestion(int g, int i) const
{
    checkRow(g, i);
    const HostRow &r = m_groups.at(g).rows.at(i);
    const int ipPosition = ColumnIndex(deviceIpCaption()) - 1;
    const int typePosition = ColumnIndex(QStringLiteral("Device Type")) - 1;
    // A suggestion shows only while the row has a "Device Type" cell and it is empty; a row too
    // short for that cell shows none.
    if (ipPosition < 0 || typePosition < 0 || typePosition >= r.size() || !r.at(typePosition).isEmpty())
        return std::nullopt;
    const DeviceNames *names = deviceNames(r.value(ipPosition));
    return names ? names->suggestion : std::nullopt;
}

QVariant HostListModel::deviceNamesData(int g, int i, const QString &caption, int role) const
{
    // An invalid result tells data() to fall back to the cell's own text.
    const HostRow &r = m_groups.at(g).rows.at(i);
    const int ipPosition = ColumnIndex(deviceIpCaption()) - 1;
    const DeviceNames *names = ipPosition >= 0 ? deviceNames(r.value(ipPosition)) : nullptr;
    if (!names)
        return {};
    if (caption == QLatin1String("DNS")) {
        if (role != Qt::ToolTipRole && role != Qt::AccessibleDescriptionRole)
            return {};
        const QString shown = r.value(ColumnIndex(caption) - 1);
        QStringList lines;
        for (const names::FoundName &n : names->names) {
            // Only the first name can become the "From" line, and only when it equals the shown
            // text without regard to case; every other name is an "Also" line.
            if (lines.isEmpty() && !shown.isEmpty() && n.name.compare(shown, Qt::CaseInsensitive) == 0)
                lines.prepend(tr("From %1").arg(names::NameSourceText(n.source)));
            else
                lines.append(tr("Also %1: %2").arg(names::NameSourceText(n.source), n.name));
        }
        if (lines.isEmpty())
            return {};
        // The tool tip replaces data()'s own, so it starts with the cell text; the accessible
        // description leaves it out because the text is read anyway.
        if (role == Qt::ToolTipRole && !shown.isEmpty())
            lines.prepend(shown);
        return lines.join(u'\n');
    }
    const bool typeColumn = caption == QLatin1String("Device Type");
    if (!typeColumn && caption != QLatin1String("Sub Type"))
        return {};
    const std::optional<names::TypeSuggestion> suggestion = shownSuggestion(g, i);
    if (!suggestion)
        return {};
    const QString text = typeColumn ? suggestion->type : suggestion->subtype;
    // The subtype is hidden once "Sub Type" has text of its own, and both cells stop showing once
    // "Device Type" is filled, since shownSuggestion returns nothing then.
    if (text.isEmpty() || !r.value(ColumnIndex(caption) - 1).isEmpty())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // The "?" marks a suggested "Printer" as "Printer?".
        return QString(text + u'?');
    case Qt::AccessibleTextRole:
        return tr("%1 (suggested)").arg(text);
    case Qt::ToolTipRole:
        return tr("%1 (suggested by %2)").arg(text, suggestion->reason);
    case Qt::AccessibleDescriptionRole:
        return tr("Suggested by %1; confirm it in the host menu").arg(suggestion->reason);
    case SuggestedRole:
        return true;
    default:
        return {};
    }
}

void HostListModel::appendCells(int g, int i, const QStringList &cells)
{
    checkRow(g, i);
    if (cells.isEmpty())
        return;
    const bool signal = beginChange();
    // The appended cells may fill the "Device IP" position, so the address index is forgotten.
    m_groups[g].rows[i].append(cells);
    forgetAddressIndex();
    if (signal)
        emitRowChanged(g, i, i);
    keepSortTrue(g, i);
}

QString HostListModel::cell(int g, int i, const QString &caption) const
{
    const int position = checkedCellPosition(g, i, caption);
    return m_groups.at(g).rows.at(i).at(position);
}

void HostListModel::setCell(int g, int i, const QString &caption, const QString &value)
{
    const int position = checkedCellPosition(g, i, caption);
    // A reference into the row: compared first, so an unchanged value opens no batch reset and
    // sends no signal.
    QString &target = m_groups[g].rows[i][position];
    if (target == value)
        return;
    const bool signal = beginChange();
    target = value;
    // Only the address cell can change what rowsOf finds.
    if (position == ColumnIndex(deviceIpCaption()) - 1)
        forgetAddressIndex();
    if (signal)
        emitRowChanged(g, i, i);
    keepSortTrue(g, i);
}

void HostListModel::PadHostRows()
{
    if (m_groups.isEmpty())
        return;
    // Only group 0 is padded.
    QList<HostRow> &rows = m_groups[0].rows;
    int first = -1;
    // One dataChanged covers first..last, which may include rows that were already full.
    int last = -1;
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).size() < kHostRowCells) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return;
    const bool signal = beginChange();
    for (int i = first; i <= last; ++i) {
        HostRow &r = rows[i];
        while (r.size() < kHostRowCells)
            r.append(QString());
    }
    if (signal)
        emitRowChanged(0, first, last);
    // Group 0 only, whole; g = 0 with row -1 checks every row of that group.
    keepSortTrue(0, -1);
}

void HostListModel::beginUpdate()
{
    ++m_updateDepth;
}

void HostListModel::endUpdate()
{
    // A call without a matching beginUpdate is ignored, so the depth never goes negative.
    if (m_updateDepth == 0)
        return;
    // Only the outermost end closes the reset, and only when a change opened one; the sort check
    // waits until then, after views have refreshed.
    if (--m_updateDepth == 0 && m_resetPending) {
        m_resetPending = false;
        endResetModel();
        keepSortTrue(-1, -1);
    }
}

bool HostListModel::isUpdating() const
{
    return m_updateDepth > 0;
}

// --- sort --------------------------------------------------------------------------------------

void HostListModel::setSortColumn(int position, Qt::SortOrder order)
{
    // Any position outside the columns becomes -1.
    m_sortColumn = position >= 0 && position < m_columns.size() ? position : -1;
    m_sortOrder = order;
    // Column 0 shows the group caption, the same for every row of a group: nothing to move.
    if (m_sortColumn > 0)
        sortRows();
    // Sent even when nothing moved and inside a batch, so a header can follow the setting.
    Q_EMIT sortChanged(m_sortColumn, m_sortOrder);
}

int HostListModel::sortColumn() const
{
    return m_sortColumn;
}

Qt::SortOrder HostListModel::sortOrder() const
{
    return m_sortOrder;
}

void HostListModel::sort(int column, Qt::SortOrder order)
{
    // The path a view takes when its header is clicked.
    setSortColumn(column, order);
}

// Strict "before" only, so equal keys keep their order in both directions.
bool HostListModel::sortsBefore(const QString &a, const QString &b) const
{
    // Descending swaps the operands instead of negating the result, so equal keys still count as
    // not before and keep their order.
    const QString &first = m_sortOrder == Qt::DescendingOrder ? b : a;
    const QString &second = m_sortOrder == Qt::DescendingOrder ? a : b;
    // Callers only come here with a sort column above 0, so at() is in range.
    if (m_columns.at(m_sortColumn).caption == deviceIpCaption())
        return IPListCustomCompare(first, second) < 0;
    return QString::compare(first, second, Qt::CaseInsensitive) < 0;
}

QString HostListModel::sortKey(const HostRow &row) const
{
    const int cellPosition = m_sortColumn - 1;
    // Rows too short for the sort cell sort as empty text.
    return cellPosition < row.size() ? row.at(cellPosition) : QString();
}

// Whether rows first..last of group g (clamped) stand in the sort order.
bool HostListModel::groupInOrder(int g, int first, int last) const
{
    const QList<HostRow> &rows = m_groups.at(g).rows;
    // Clamping lets keepSortTrue pass row - 1 and row + 1 for the first and last rows.
    first = std::max(first, 0);
    last = std::min(last, int(rows.size()) - 1);
    for (int i = first + 1; i <= last; ++i) {
        if (sortsBefore(sortKey(rows.at(i)), sortKey(rows.at(i - 1))))
            return false;
    }
    return true;
}

// The header shows the sort column as an arrow: it must not claim an order the rows have lost.
void HostListModel::keepSortTrue(int g, int row)
{
    if (m_sortColumn <= 0 || m_updateDepth > 0)
        return; // unsorted, or a batch: checked once at its end
    bool inOrder = true;
    if (g >= 0 && row >= 0) {
        // Example: after row 5 changes, pairs (4, 5) and (5, 6) are compared.
        inOrder = groupInOrder(g, row - 1, row + 1); // one row changed: only its neighbours matter
    } else {
        const int firstGroup = g >= 0 ? g : 0;
        const int lastGroup = g >= 0 ? g : groupCount() - 1;
        for (int k = firstGroup; k <= lastGroup && inOrder; ++k)
            inOrder = groupInOrder(k, 0, groupRowCount(k) - 1);
    }
    if (inOrder)
        return;
    // The order is reported as ascending with no column, so a header stops showing a direction.
    m_sortColumn = -1;
    m_sortOrder = Qt::AscendingOrder;
    Q_EMIT sortChanged(m_sortColumn, m_sortOrder);
}

void HostListModel::sortRows()
{
    // New order per group: position k takes the row that stood at order[g][k].
    std::vector<std::vector<int>> orders(m_groups.size());
    bool moves = false;
    // Keys are read once per group, not at each comparison of the stable sort.
    for (int g = 0; g < m_groups.size(); ++g) {
        const QList<HostRow> &rows = m_groups.at(g).rows;
        QStringList keys;
        keys.reserve(rows.size());
        for (const HostRow &r : rows)
            keys.append(sortKey(r));
        const auto less = [&](int l, int r) { return sortsBefore(keys.at(l), keys.at(r)); };
        std::vector<int> &order = orders[g];
        order.resize(rows.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), less);
        for (int k = 0; k < int(order.size()) && !moves; ++k)
            moves = order[k] != k;
    }
    // Rows already in order send no layout signals.
    if (!moves)
        return;

    // Inside a batch the pending reset stands for the layout change, so no layout signals are
    // sent.
    const bool signal = beginChange();
    if (signal)
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<std::vector<int>> newPositions(m_groups.size());
    for (int g = 0; g < m_groups.size(); ++g) {
        const std::vector<int> &order = orders[g];
        QList<HostRow> &rows = m_groups[g].rows;
        QList<HostRow> sorted;
        sorted.reserve(rows.size());
        newPositions[g].resize(order.size());
        for (int k = 0; k < int(order.size()); ++k) {
            // Rows are moved out; the old list is replaced just after.
            sorted.append(std::move(rows[order[k]]));
            // Inverse of order, old to new: order [2, 0, 1] gives newPositions [1, 2, 0].
            newPositions[g][order[k]] = k;
        }
        rows = std::move(sorted);
    }
    // Every row may have a new position, so the address index is stale.
    forgetAddressIndex();
    if (signal) {
        const QModelIndexList from = persistentIndexList();
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex &idx : from) {
            // Group items keep their place; a host index keeps its internalId g + 1 and takes its
            // row's new position.
            if (idx.internalId() == kGroupId)
                to.append(idx);
            else
                to.append(createIndex(newPositions[idx.internalId() - 1][idx.row()], idx.column(), idx.internalId()));
        }
        changePersistentIndexList(from, to);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }
}

// --- text views --------------------------------------------------------------------------------

QString HostListModel::deviceIpSequence() const
{
    // Rows too short for the address cell add nothing.
    const int position = ColumnIndex(deviceIpCaption()) - 1;
    if (m_groups.isEmpty() || position < 0)
        return {};
    QString sequence;
    for (const HostRow &r : m_groups.first().rows) {
        if (position < r.size())
            sequence += r.at(position);
    }
    return sequence;
}

QString HostListModel::groupTitle(int g) const
{
    checkGroup(g);
    return QStringLiteral("%1 (%2)").arg(m_groups.at(g).caption).arg(m_groups.at(g).rows.size());
}

// --- QAbstractItemModel ------------------------------------------------------------------------

QModelIndex HostListModel::index(int row, int column, const QModelIndex &parent) const
{
    // A group item carries internalId 0 and a host row its group plus 1, so parent() can recover
    // the group from the id alone.
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, kGroupId);
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex HostListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == kGroupId)
        return {};
    // The parent is column 0 of the group, matching where index() hangs the children.
    return createIndex(int(child.internalId() - 1), 0, kGroupId);
}

int HostListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return groupCount();
    // Host rows, and group columns other than 0, have no children.
    if (parent.internalId() != kGroupId || parent.column() != 0 || parent.row() >= m_groups.size())
        return 0;
    return int(m_groups.at(parent.row()).rows.size());
}

int HostListModel::columnCount(const QModelIndex &) const
{
    return columnTotal();
}

QVariant HostListModel::data(const QModelIndex &index, int role) const
{
    // Indexes of another model, such as a proxy's, are refused rather than read by their ids.
    if (!index.isValid() || index.model() != this)
        return {};
    if (index.internalId() == kGroupId) {
        if (index.row() >= m_groups.size())
            return {};
        const HostGroup &grp = m_groups.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? QVariant(grp.caption) : QVariant();
        case Qt::AccessibleTextRole:
        case GroupTitleRole:
            return groupTitle(index.row());
        case IsGroupRole:
            return true;
        case GroupRowCountRole:
            return int(grp.rows.size());
        default:
            return {};
        }
    }

    const int g = int(index.internalId() - 1);
    // A stale index past the current rows returns nothing instead of throwing.
    if (g >= m_groups.size() || index.row() >= m_groups.at(g).rows.size())
        return {};
    const HostRow &r = m_groups.at(g).rows.at(index.row());
    const int position = index.column() - 1;
    // Only columns that own a cell, and only while some names are stored; a valid answer overrides
    // the cell's text for that role.
    if (position >= 0 && index.column() < m_columns.size() && !m_deviceNames.isEmpty()) {
        const QVariant own = deviceNamesData(g, index.row(), m_columns.at(index.column()).caption, role);
        if (own.isValid())
            return own;
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: { // columns start narrow: the tip shows a cut text whole
        // Column 0 of a host row shows its group caption; cells beyond the row's end read as
        // empty.
        const QString text = position < 0 ? m_groups.at(g).caption : position < r.size() ? r.at(position) : QString();
        if (role == Qt::ToolTipRole && text.isEmpty())
            return {};
        return text;
    }
    case IsGroupRole:
        return false;
    default:
        return {};
    }
}

Qt::ItemFlags HostListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Group items cannot be selected, so selections hold host rows only.
    if (index.internalId() == kGroupId)
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QVariant HostListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the columns fall back to Qt's default.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return QAbstractItemModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_columns.at(section).caption;
    case HeaderImageRole:
        return m_columns.at(section).headerImage;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::InitialSortOrderRole:
        // The first click on a header sorts ascending.
        return int(Qt::AscendingOrder);
    default:
        return {};
    }
}
