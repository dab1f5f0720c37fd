#pragma once
#include <QAbstractItemModel>
#include <QList>
#include <QStringList>

// A host row is an ordered list of text cells; the column at position p (1..10) owns cell p - 1.
using HostRow = QStringList;

struct HostGroup
{
    QString caption;
    QList<HostRow> rows;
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
int IPListCustomCompare(const QString &v1, const QString &v2);

// The host list: groups of whole rows, the column table, and the list operations every
// scan, report and menu works through. Rows are never split or rebuilt by the display;
// grouping by another column is done by a proxy over this model.
//
// Tree layout for views: top-level items are groups (column 0 shows the caption), their
// children are host rows (column p shows cell p - 1, column 0 the group caption).
class HostListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit HostListModel(QObject *parent = nullptr);

    // Columns: removes every column, then adds one per entry, in order.
    void setColumns(const QList<ColumnDef> &columns);
    int columnTotal() const;
    int ColumnIndex(const QString &caption) const;   // last match, -1 for none; case-sensitive
    bool ColumnExists(const QString &caption) const;
    QString ColumnCaption(int position) const;      // empty outside 0..count-1
    int headerImage(int position) const;            // -1 outside the range

    // List operations. Positions outside a group's range throw QrvnError("Index out of bounds");
    // cell positions beyond a row's last cell throw QrvnError("List index out of bounds (%d)").
    void clear();
    int addGroup(const QString &caption);           // returns the new group's position
    int groupCount() const;
    const HostGroup &group(int g) const;
    int groupRowCount(int g) const;
    int appendRow(int g);                           // new row with no cells; returns its position
    int insertRowAtTop(int g);                      // new row with no cells at position 0
    const HostRow &row(int g, int i) const;
    void deleteRow(int g, int i);
    void appendCells(int g, int i, const QStringList &cells);
    QString cell(int g, int i, const QString &caption) const;
    void setCell(int g, int i, const QString &caption, const QString &value);
    void PadHostRows();                             // rows of group 0 with <= 12 cells get 13
    void beginUpdate();                             // batch changes: views refresh once at endUpdate
    void endUpdate();
    void setSortColumn(int position, Qt::SortOrder order = Qt::AscendingOrder); // -1: unsorted
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;

    // The "Device IP" cells of group 0 joined without separator (empty with no group).
    QString deviceIpSequence() const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Roles beyond Qt's: which group a row belongs to, and whether an index is a group item.
    enum Roles { IsGroupRole = Qt::UserRole + 1, GroupRowCountRole, HeaderImageRole };

private:
    // implementation chooses its own members
    struct Private;
    QList<ColumnDef> m_columns;
    QList<HostGroup> m_groups;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_updateDepth = 0;
};
