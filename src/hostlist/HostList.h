#pragma once
#include "names/NameRules.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

namespace hostlist {

// A host row is an ordered list of text cells; the column at position p (1..10) owns cell p - 1.
using HostRow = QStringList;

struct HostGroup
{
    QString caption;
    QList<HostRow> rows;
};

// What a host said about itself, kept beside the rows under its address (the cells stay as they
// are, so reports, CSV and sorting see only the cells).
struct DeviceNames
{
    // Every name found, in OrderedNames' order: when the "DNS" cell holds one of them, it is the
    // first (a name already in the cell, from a lookup or a report, counts as a DNS name).
    QList<names::FoundName> names;
    // The type its announcements suggest; shown in an empty "Device Type" cell, never written.
    std::optional<names::TypeSuggestion> suggestion;

    bool operator==(const DeviceNames &) const = default;
};

struct ColumnDef
{
    QString caption;
    int headerImage = -1; // index in the main window's small icon list, -1 for none
};

// The column table: "Default", "Status", "Device IP", "DNS", "Time", "TTL", "Device Type",
// "Sub Type", "Ports", "MAC", "MAC OUI" with their header images.
const QList<ColumnDef> &StandardColumns();

// Rows the program builds carry this many cells (three beyond the last column stay empty).
inline constexpr int kHostRowCells = 13;

// "Device IP" order of two cell texts: -1 when v1 sorts first, otherwise 1 (never 0).
// Only the last octet counts: up to 4 characters after the last "." (or from the start when
// there is no "."), read as a decimal integer. Texts whose piece is not a number (an empty
// cell, a hand-edited report) sort after every numeric one, among themselves by text without
// regard to case.
int IPListCustomCompare(const QString &v1, const QString &v2);

} // namespace hostlist

// The host list: groups of whole rows, the column table, and the list operations every
// scan, report and menu works through. Rows are never split or rebuilt by the display;
// grouping by another column is done by a proxy over this model.
//
// Tree layout for views: top-level items are groups (column 0 shows the caption), their
// children are host rows (column p shows cell p - 1, column 0 the group caption).
//
// A failing operation throws QrvnError and leaves the list as it was.
class HostListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // Starts with the standard columns and no group.
    explicit HostListModel(QObject *parent = nullptr);

    // Columns: removes every column, then adds one per entry, in order.
    void setColumns(const QList<hostlist::ColumnDef> &columns);
    int columnTotal() const;
    int ColumnIndex(const QString &caption) const; // last match, -1 for none; case-sensitive
    bool ColumnExists(const QString &caption) const;
    QString ColumnCaption(int position) const; // empty outside 0..count-1
    int headerImage(int position) const;       // -1 outside the range

    // List operations. Group and row positions outside their range throw
    // QrvnError("Index out of bounds"); cell positions beyond a row's last cell throw
    // QrvnError("List index out of bounds (<position>)").
    void clear();
    int addGroup(const QString &caption); // returns the new group's position
    int groupCount() const;
    const hostlist::HostGroup &group(int g) const;
    int groupRowCount(int g) const;
    int appendRow(int g);        // new row with no cells; returns its position
    int insertRowAtTop(int g);   // new row with no cells at position 0
    int insertRow(int g, int i); // new row with no cells at position i (0..count)
    const hostlist::HostRow &row(int g, int i) const;
    void deleteRow(int g, int i);
    void appendCells(int g, int i, const QStringList &cells);
    // Cell of a row by column caption: cell ColumnIndex(caption) - 1.
    QString cell(int g, int i, const QString &caption) const;
    void setCell(int g, int i, const QString &caption, const QString &value);
    void PadHostRows(); // rows of group 0 with <= 12 cells get 13
    void beginUpdate(); // batch changes: views refresh once at endUpdate
    void endUpdate();   // (nests; each beginUpdate needs one endUpdate)
    bool isUpdating() const;
    // Sorts the rows of each group by the column at that position, now (rows added later are not
    // placed by it). -1, or any position outside the columns, means unsorted: nothing moves.
    // The sort column lasts only while the rows stand in its order: a change that breaks the
    // order (a row added out of place, a sorted cell rewritten, a rebuilt list) makes it -1 again,
    // checked after each change and, inside a batch, once at its end. Removing rows keeps it.
    void setSortColumn(int position, Qt::SortOrder order = Qt::AscendingOrder);
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // What the host at `address` said about itself; null when nothing. clear() forgets all, and
    // deleteRow() the entry of an address no row lists any more. Setting it repaints the rows of
    // that address: the "DNS" cell's hint, a suggested type in an empty "Device Type" cell.
    const hostlist::DeviceNames *deviceNames(const QString &address) const;
    void setDeviceNames(const QString &address, const hostlist::DeviceNames &names);
    // The suggestion a row shows: its host's, while the "Device Type" cell is empty.
    std::optional<names::TypeSuggestion> shownSuggestion(int g, int i) const;

    // The (group, row) of every row whose "Device IP" is `address`, in list order; none for the
    // empty text. An index by address answers it (names arrive one by one for lists of 65,536
    // rows); it is built again on first use after rows move or a "Device IP" cell changes.
    QList<QPair<int, int>> rowsOf(const QString &address) const;

    // The "Device IP" cells of group 0 joined without separator (empty with no group).
    QString deviceIpSequence() const;

    // A group's caption with its row count, as group header rows show it: "Device IP (12)".
    QString groupTitle(int g) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Roles beyond Qt's. IsGroupRole: whether an index is a group item; GroupRowCountRole: a
    // group's row count; HeaderImageRole (headerData): the column's header image number;
    // GroupTitleRole: groupTitle() of a group item; SuggestedRole: the cell shows a suggested
    // type or subtype, not its own text (drawn as a suggestion).
    //
    // A host's cells with DeviceNames: the "DNS" cell's tool tip is its text, where it came from
    // and the other names found; its accessible description the same without the text. An empty
    // "Device Type" cell shows the suggestion as "Printer?", read as "Printer (suggested)" (and
    // an empty "Sub Type" beside it the subtype likewise).
    enum Roles { IsGroupRole = Qt::UserRole + 1, GroupRowCountRole, HeaderImageRole, GroupTitleRole, SuggestedRole };

Q_SIGNALS:
    // After every setSortColumn()/sort(), also inside a batch; and with column -1 when a change
    // has broken the order (after the batch's own refresh when inside one).
    void sortChanged(int column, Qt::SortOrder order);

private:
    void checkGroup(int g) const;
    void checkRow(int g, int i) const;
    int checkedCellPosition(int g, int i, const QString &caption) const;
    bool beginChange(); // true when fine-grained signals are due
    void emitGroupChanged(int g);
    void emitRowChanged(int g, int firstRow, int lastRow);
    void sortRows();
    bool sortsBefore(const QString &a, const QString &b) const;
    QString sortKey(const hostlist::HostRow &row) const;
    bool groupInOrder(int g, int first, int last) const;
    void keepSortTrue(int g, int row); // after a change; -1 for every group or row
    QVariant deviceNamesData(int g, int i, const QString &caption, int role) const;

    QList<hostlist::ColumnDef> m_columns;
    QList<hostlist::HostGroup> m_groups;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_updateDepth = 0;
    bool m_resetPending = false;
    QHash<QString, hostlist::DeviceNames> m_deviceNames; // by address
    void forgetAddressIndex();
    mutable QMultiHash<QString, QPair<int, int>> m_rowsByAddress; // rowsOf's index
    mutable bool m_addressIndexBuilt = false;
};

// Keeps a batch open for one scope, so a thrown error still ends it.
class HostListUpdate
{
public:
    explicit HostListUpdate(HostListModel &model) : m_model(model) { m_model.beginUpdate(); }
    ~HostListUpdate() { m_model.endUpdate(); }
    HostListUpdate(const HostListUpdate &) = delete;
    HostListUpdate &operator=(const HostListUpdate &) = delete;

private:
    HostListModel &m_model;
};
