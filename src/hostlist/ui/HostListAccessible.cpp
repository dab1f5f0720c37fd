/*
 * Exposes the host list view to assistive technology as a table whose header cells come first,
 * followed by the cells of each row on screen. A factory hands out an AccessibleHostList for
 * objects whose class name is HostListView. That list creates HeaderCell and Cell children on
 * demand and numbers them from the view's current header order, hidden sections and expanded rows,
 * recomputing the numbering on every call. Only the child interfaces are kept, registered with
 * QAccessible and stored by child number. hostListAccessibleChild turns a model index into the
 * same numbering.
 */
#include "hostlist/ui/HostListAccessible.h"

#include "hostlist/ui/HostListView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

using namespace hostlist;

namespace {

// --- what the user sees ------------------------------------------------------------------------

// Logical columns that are shown, in their on-screen order.
QList<int> shownColumns(const QTreeView *view)
{
    QList<int> columns;
    const QHeaderView *header = view->header();
    // Walking visual positions makes the result follow any drag-reordering: if logical column 3
    // was dragged to the front, the list starts with 3.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            columns.append(logical);
    }
    return columns;
}

// Rows on screen from top to bottom, as column-0 indexes: the rows of folded groups and hidden
// rows are left out, as the view leaves them out.
QList<QModelIndex> shownRows(const QTreeView *view)
{
    QList<QModelIndex> rows;
    const QAbstractItemModel *model = view->model();
    if (!model)
        return rows;
    const QModelIndex root = view->rootIndex();
    QModelIndex row;
    // Finds only the first top-level row the view does not hide; the loop ends as soon as `row`
    // becomes valid, and an empty model leaves it invalid.
    for (int r = 0; r < model->rowCount(root) && !row.isValid(); ++r) {
        if (!view->isRowHidden(r, root))
            row = model->index(r, 0, root);
    }
    // indexBelow follows the view's own order: it descends only into expanded groups, skips hidden
    // rows and returns an invalid index after the last row, which ends the walk.
    for (; row.isValid(); row = view->indexBelow(row))
        rows.append(row);
    return rows;
}

QString headerText(const QTreeView *view, int section)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return {};
    // The accessible caption wins; the displayed caption is the fallback when the model gives
    // none.
    QString text = model->headerData(section, Qt::Horizontal, Qt::AccessibleTextRole).toString();
    if (text.isEmpty())
        text = model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    return text;
}

QRect toGlobal(const QWidget *widget, const QRect &rect)
{
    // An invalid rect, such as the visual rect of an index the view does not show, stays invalid
    // instead of becoming a zero-sized rect at a mapped point.
    return rect.isValid() ? QRect(widget->mapToGlobal(rect.topLeft()), rect.size()) : QRect();
}

// --- children ----------------------------------------------------------------------------------

class HeaderCell : public QAccessibleInterface
{
public:
    // The QPointer turns to null if the view is destroyed, which makes isValid false and every
    // query return empty.
    HeaderCell(QTreeView *view, int section) : m_view(view), m_section(section) {}

    int section() const { return m_section; }

    bool isValid() const override
    {
        // The section must still exist and be shown; a column hidden after this cell was handed
        // out makes the cell invalid.
        return m_view && m_view->model() && m_section < m_view->header()->count() && !m_view->isColumnHidden(m_section);
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    // The parent is the view's own accessible interface, which is the AccessibleHostList the
    // factory made for it.
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        return isValid() && t == QAccessible::Name ? headerText(m_view, m_section) : QString();
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }
    QAccessible::State state() const override { return {}; }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QHeaderView *header = m_view->header();
        // sectionViewportPosition is relative to the header's viewport and already includes
        // horizontal scrolling, so mapping through the viewport gives screen coordinates.
        const QRect local(header->sectionViewportPosition(m_section), 0, header->sectionSize(m_section),
                          header->height());
        return toGlobal(header->viewport(), local);
    }

private:
    QPointer<QTreeView> m_view;
    int m_section;
};

class Cell : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    Cell(QTreeView *view, const QModelIndex &index) : m_view(view), m_index(index) {}

    QModelIndex index() const { return m_index; }

    bool isValid() const override
    {
        // The persistent index follows its row through moves. A reset or a different model on the
        // view invalidates the cell, and so does hiding its column.
        return m_view && m_index.isValid() && m_index.model() == m_view->model() &&
               !m_view->isColumnHidden(m_index.column());
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        switch (t) {
        case QAccessible::Name: {
            QString text = m_index.data(Qt::AccessibleTextRole).toString();
            return text.isEmpty() ? m_index.data(Qt::DisplayRole).toString() : text;
        }
        case QAccessible::Description:
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::TreeItem; }
    QAccessible::State state() const override
    {
        QAccessible::State st;
        if (!isValid())
            return st;
        // A cell scrolled out of the view, or one whose row is folded away, has a rect that misses
        // the view's area and is reported invisible.
        if (!toGlobal(m_view, m_view->rect()).intersects(rect()))
            st.invisible = true;
        if (const QItemSelectionModel *selection = m_view->selectionModel()) {
            st.selected = selection->isSelected(m_index);
            st.focused = selection->currentIndex() == m_index;
        }
        // Selectable cells are also reported focusable, since the current index moves over the
        // same items.
        if (m_index.flags() & Qt::ItemIsSelectable) {
            st.selectable = true;
            st.focusable = true;
        }
        // Group rows fold: every shown cell of the row says so, whichever column has the focus.
        const QModelIndex first = QModelIndex(m_index).siblingAtColumn(0);
        // Children hang off column 0 in the tree, so the row's first cell decides whether the row
        // is a group and whether it is unfolded.
        if (m_view->model()->hasChildren(first)) {
            st.expandable = true;
            st.expanded = m_view->isExpanded(first);
        }
        return st;
    }
    QRect rect() const override
    {
        return isValid() ? toGlobal(m_view->viewport(), m_view->visualRect(m_index)) : QRect();
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the table-cell interface is offered; every other type gets nullptr.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface *>(this) : nullptr;
    }

    // QAccessibleTableCellInterface
    bool isSelected() const override
    {
        return isValid() && m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index);
    }
    QList<QAccessibleInterface *> columnHeaderCells() const override
    {
        QAccessibleInterface *list = parent();
        // Header cells hold child numbers 0 to C-1, so the cell's position among shown columns is
        // its header's child number. An invalid cell gives -1, for which child() returns nullptr.
        QAccessibleInterface *header = list ? list->child(columnIndex()) : nullptr;
        return header ? QList<QAccessibleInterface *>{header} : QList<QAccessibleInterface *>{};
    }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    // This is the position among shown columns, not the logical column: logical column 4 shown
    // second gives 1.
    int columnIndex() const override { return isValid() ? int(shownColumns(m_view).indexOf(m_index.column())) : -1; }
    int rowIndex() const override
    {
        // A row that is not on screen, such as one inside a folded group, gives -1.
        return isValid() ? int(shownRows(m_view).indexOf(QModelIndex(m_index).siblingAtColumn(0))) : -1;
    }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    QPointer<QTreeView> m_view;
    QPersistentModelIndex m_index;
};

// --- the list ----------------------------------------------------------------------------------

class AccessibleHostList : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    // The list announces itself as a tree, and also as a table through interface_cast.
    explicit AccessibleHostList(QTreeView *view) : QAccessibleWidget(view, QAccessible::Tree) {}

    // The child interfaces were registered with QAccessible by this list and are deleted here.
    ~AccessibleHostList() override { dropChildren(); }

    // The factory builds this list only for a HostListView, which this cast treats as a QTreeView.
    QTreeView *view() const { return static_cast<QTreeView *>(widget()); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Child numbers: header cells 0 .. C-1, then the cells of shown row r at (r + 1) * C + c.
    int childCount() const override
    {
        const qsizetype columns = shownColumns(view()).size();
        // With 3 shown columns and 4 shown rows there are (4 + 1) * 3 = 15 children: headers 0 to
        // 2 and cells 3 to 14. With no shown column there are none, whatever the rows.
        return columns == 0 ? 0 : int((shownRows(view()).size() + 1) * columns);
    }

    QAccessibleInterface *child(int number) const override
    {
        const QList<int> columns = shownColumns(view());
        if (number < 0 || columns.isEmpty())
            return nullptr;
        const int c = number % int(columns.size());
        // For child 7 with 3 columns: c = 7 % 3 = 1 and r = 7 / 3 - 1 = 1, the second shown column
        // of the second shown row. Child 2 gives r = -1, a header.
        const int r = number / int(columns.size()) - 1;
        if (r < 0)
            return headerChild(number, columns.at(c));
        const QList<QModelIndex> rows = shownRows(view());
        if (r >= rows.size())
            return nullptr;
        // The row's column-0 index is moved to the logical column that sits at on-screen position
        // c.
        return cellChild(number, rows.at(r).siblingAtColumn(columns.at(c)));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // A child belonging to another view's list, or one that has gone stale, is rejected.
        if (!child || !child->isValid() || child->parent() != this)
            return -1;
        // The role tells the two child classes apart, which is what makes the static casts below
        // hold.
        if (child->role() == QAccessible::ColumnHeader)
            return int(shownColumns(view()).indexOf(static_cast<const HeaderCell *>(child)->section()));
        if (child->role() == QAccessible::TreeItem)
            return hostListAccessibleChild(view(), static_cast<const Cell *>(child)->index());
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        const QPoint global(x, y);
        const QHeaderView *header = view()->header();
        const QList<int> columns = shownColumns(view());
        // Points over the header map to a header cell. logicalIndexAt takes coordinates relative
        // to the header viewport, and a hidden or missing section gives no child.
        if (header->isVisible() && toGlobal(header, header->rect()).contains(global)) {
            const int section = header->logicalIndexAt(header->viewport()->mapFromGlobal(global));
            const qsizetype c = columns.indexOf(section);
            return c < 0 ? nullptr : child(int(c));
        }
        // Any other point goes through indexAt. A point on empty space or on a hidden cell maps to
        // -1 and gives no child.
        const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(global));
        const int number = hostListAccessibleChild(view(), index);
        return number < 0 ? nullptr : child(number);
    }

    QAccessibleInterface *focusChild() const override
    {
        // There is no focus child unless the view itself has keyboard focus; otherwise it is the
        // cell at the current index, if that cell is shown.
        if (!view()->hasFocus())
            return nullptr;
        const int number = hostListAccessibleChild(view(), view()->currentIndex());
        return number < 0 ? nullptr : child(number);
    }

    // QAccessibleTableInterface: rows and columns count only what is shown.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override
    {
        const int columns = columnCount();
        // A row past the end is caught by child(). Row 0, column 2 with 3 columns gives child (0 +
        // 1) * 3 + 2 = 5.
        if (row < 0 || column < 0 || column >= columns)
            return nullptr;
        return child((row + 1) * columns + column);
    }
    int columnCount() const override { return int(shownColumns(view()).size()); }
    int rowCount() const override { return int(shownRows(view()).size()); }
    QString columnDescription(int column) const override
    {
        const QList<int> columns = shownColumns(view());
        return column >= 0 && column < columns.size() ? headerText(view(), columns.at(column)) : QString();
    }
    QString rowDescription(int) const override { return {}; }

    QList<QAccessibleInterface *> selectedCells() const override
    {
        QList<QAccessibleInterface *> cells;
        if (!view()->selectionModel())
            return cells;
        // Selected indexes in hidden columns or folded rows map to -1 and are left out.
        const QModelIndexList selected = view()->selectionModel()->selectedIndexes();
        for (const QModelIndex &index : selected) {
            const int number = hostListAccessibleChild(view(), index);
            if (number >= 0)
                cells.append(child(number));
        }
        return cells;
    }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    QList<int> selectedRows() const override
    {
        QList<int> result;
        const QItemSelectionModel *selection = view()->selectionModel();
        if (!selection)
            return result;
        const QList<QModelIndex> rows = shownRows(view());
        for (int r = 0; r < rows.size(); ++r) {
            // Grouped rows need their own parent for the check. The result holds on-screen row
            // positions, not model rows.
            if (selection->isRowSelected(rows.at(r).row(), rows.at(r).parent()))
                result.append(r);
        }
        return result;
    }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    // The list selects whole rows, one at a time.
    QList<int> selectedColumns() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    bool isColumnSelected(int) const override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    bool selectRow(int row) override
    {
        const QList<QModelIndex> rows = shownRows(view());
        if (row < 0 || row >= rows.size() || !view()->selectionModel() ||
            !(rows.at(row).flags() & Qt::ItemIsSelectable))
            return false;
        // ClearAndSelect with Rows replaces any earlier selection with the whole row.
        view()->selectionModel()->select(rows.at(row), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
    // With one row selectable at a time the user cannot select none: neither can this.
    bool unselectRow(int) override { return false; }

    void modelChange(QAccessibleTableModelChangeEvent *event) override
    {
        // Cells follow their rows (persistent indexes) and are checked against their place on every
        // lookup; only a reset leaves nothing worth keeping.
        if (event->modelChangeType() == QAccessibleTableModelChangeEvent::ModelReset)
            dropChildren();
    }

private:
    // One interface per child number, replaced when the number has come to mean another cell
    // (rows moved, a group folded, a column hidden).
    QAccessibleInterface *headerChild(int number, int section) const
    {
        if (QAccessibleInterface *known = cached(number)) {
            // A cached interface for this number that now stands for another section is deleted
            // before a new one takes the number.
            if (known->role() == QAccessible::ColumnHeader && static_cast<HeaderCell *>(known)->section() == section)
                return known;
            forget(number);
        }
        return remember(number, new HeaderCell(view(), section));
    }

    QAccessibleInterface *cellChild(int number, const QModelIndex &index) const
    {
        if (QAccessibleInterface *known = cached(number)) {
            // The persistent index is compared with the index the number now means; a row that
            // moved leaves a different cell under this number.
            if (known->role() == QAccessible::TreeItem && static_cast<Cell *>(known)->index() == index)
                return known;
            forget(number);
        }
        return remember(number, new Cell(view(), index));
    }

    QAccessibleInterface *cached(int number) const
    {
        const auto it = m_children.constFind(number);
        // A number not yet cached gives nullptr, so the caller creates and registers a new
        // interface.
        return it == m_children.constEnd() ? nullptr : QAccessible::accessibleInterface(it.value());
    }

    QAccessibleInterface *remember(int number, QAccessibleInterface *iface) const
    {
        // Registration gives the interface an Id that QAccessible resolves later; the map keeps
        // only the Id.
        m_children.insert(number, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }

    void forget(int number) const
    {
        const auto it = m_children.find(number);
        if (it == m_children.end())
            return;
        // The Id is deleted through QAccessible before its entry leaves the map, so no Id is left
        // behind.
        QAccessible::deleteAccessibleInterface(it.value());
        m_children.erase(it);
    }

    void dropChildren() const
    {
        for (const QAccessible::Id id : std::as_const(m_children))
            QAccessible::deleteAccessibleInterface(id);
        // The map is cleared after every Id is deleted, so a later forget() or destructor call
        // cannot delete one again.
        m_children.clear();
    }

    // Mutable because the const child() lookups create and replace interfaces lazily.
    mutable QHash<int, QAccessible::Id> m_children;
};

QAccessibleInterface *hostListFactory(const QString &className, QObject *object)
{
    // The match is by class name, and the cast relies on that name.
    if (className == QLatin1String("HostListView") && object && object->isWidgetType())
        return new AccessibleHostList(static_cast<HostListView *>(object));
    return nullptr;
}

} // namespace

void hostlist::installHostListAccessibility()
{
    // A function-local static runs its initializer once, so repeated calls install the factory
    // only once.
    static const bool installed = [] {
        QAccessible::installFactory(hostListFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

int hostlist::hostListAccessibleChild(const QTreeView *view, const QModelIndex &index)
{
    // Gives -1 for a null view, an invalid index, or an index from a model other than the view's.
    if (!view || !index.isValid() || index.model() != view->model())
        return -1;
    const QList<int> columns = shownColumns(view);
    const qsizetype c = columns.indexOf(index.column());
    if (c < 0)
        return -1;
    const qsizetype r = shownRows(view).indexOf(index.siblingAtColumn(0));
    // Uses the numbering of AccessibleHostList::child: a cell at column position 1 of 3 in
    // on-screen row 2 gives (2 + 1) * 3 + 1 = 10.
    return r < 0 ? -1 : int((r + 1) * columns.size() + c);
}
