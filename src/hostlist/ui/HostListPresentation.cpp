/*
 * Sits between HostListModel and HostListView: it installs a HostListGrouping proxy as the view's
 * model and decides column visibility, column widths and the note line. Visibility comes from
 * m_unwanted and the group column and is pushed to the view by applyColumns. Widths are recorded
 * in m_widths so that a hidden column comes back at its old width. A width changes through a
 * header drag, setColumnWidth or automatic fitting; m_headerPressed and m_byProgram tell these
 * apart so that fitting never marks a column as sized. Fits are coalesced through scheduleFit into
 * one queued pass after each batch of model changes.
 */
#include "hostlist/ui/HostListPresentation.h"

#include "hostlist/HostList.h"
#include "hostlist/HostListGrouping.h"
#include "hostlist/ui/HostListView.h"

#include <QEvent>
#include <QHeaderView>

HostListPresentation::HostListPresentation(HostListView *view, HostListModel *hostList, QObject *parent)
    : QObject(parent), m_view(view), m_hostList(hostList), m_grouping(new HostListGrouping(this))
{
    m_grouping->setObjectName(QStringLiteral("HostListGrouping"));
    m_grouping->setSourceModel(hostList);
    // The view shows the grouping proxy, not the host list itself.
    m_view->setModel(m_grouping);
    connect(m_view->header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (size <= 0)
            return; // hiding a section reports 0: the width it had stays
        m_widths.insert(column, size);
        // Only a resize made while the header is pressed and not by this class counts as the
        // user's; such a column stops following its contents.
        if (m_headerPressed && !m_byProgram) {
            m_sized.insert(column);
            m_fittedToRows.remove(column);
        }
    });
    // Presses on the header viewport drive m_headerPressed in eventFilter.
    m_view->header()->viewport()->installEventFilter(this);
    // Another theme or font changes what the contents need.
    m_view->installEventFilter(this);
    // A rebuilt host list (new columns, a batch of changes) gets its columns shown as chosen.
    connect(m_grouping, &QAbstractItemModel::modelReset, this, &HostListPresentation::applyColumns);
    // Columns nobody sized follow what the list holds.
    connect(m_grouping, &QAbstractItemModel::modelReset, this, &HostListPresentation::scheduleFit);
    connect(m_grouping, &QAbstractItemModel::layoutChanged, this, &HostListPresentation::scheduleFit);
    connect(m_grouping, &QAbstractItemModel::rowsInserted, this, &HostListPresentation::scheduleFit);
    connect(m_grouping, &QAbstractItemModel::dataChanged, this, &HostListPresentation::scheduleFit);
    // The sort arrow takes room from the caption: a sorted column widens to keep it readable.
    connect(m_hostList, &HostListModel::sortChanged, this, [this](int column) {
        // Column 0 is never shown, so it is never widened for the sort arrow.
        if (column > 0 && column < m_hostList->columnTotal() && !m_view->isColumnHidden(column)) {
            const int needed = m_view->header()->sectionSizeHint(column);
            if (m_view->columnWidth(column) < needed)
                setWidthByProgram(column, needed);
        }
        scheduleFit();
    });
    applyColumns();
}

bool HostListPresentation::eventFilter(QObject *watched, QEvent *event)
{
    // Events on the view only trigger a refit; every other watched event comes from the header
    // viewport.
    if (watched == m_view) {
        if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
            scheduleFit();
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_headerPressed = true;
        break;
    case QEvent::MouseButtonRelease:
        m_headerPressed = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool HostListPresentation::setGroupColumn(int column)
{
    if (!m_grouping->setGroupColumn(column))
        return false;
    noteOff();
    // The sort is cleared so the new groups start from model order.
    m_hostList->setSortColumn(-1);
    // Grouping by the only column shown would leave none: "Device IP" comes back.
    if (shownColumnCount() == 0) {
        const int address = m_hostList->ColumnIndex(QStringLiteral("Device IP"));
        // Brings back "Device IP" unless it is missing or is the new group column; then column 1
        // comes back, or column 2 when grouping by 1. Grouping by 4 while only 4 is shown makes
        // "Device IP" wanted again.
        m_unwanted.remove(address > 0 && address != column ? address : (column == 1 ? 2 : 1));
    }
    applyColumns();
    Q_EMIT groupColumnChanged(column);
    Q_EMIT columnsChanged();
    return true;
}

int HostListPresentation::groupColumn() const
{
    return m_grouping->groupColumn();
}

void HostListPresentation::setNoteColumn(int column)
{
    if (column < 0 || column >= m_hostList->columnTotal())
        return;
    // Asking for the note column already in force changes nothing and emits nothing.
    if (isNoteOn() && noteColumn() == column)
        return;
    m_view->setNoteColumn(column);
    m_view->setNoteLineVisible(true);
    Q_EMIT noteChanged(true, column);
}

void HostListPresentation::noteOff()
{
    if (!isNoteOn())
        return;
    m_view->setNoteLineVisible(false);
    Q_EMIT noteChanged(false, noteColumn());
}

bool HostListPresentation::isNoteOn() const
{
    return m_view->isNoteLineVisible();
}

int HostListPresentation::noteColumn() const
{
    return m_view->noteColumn();
}

bool HostListPresentation::setColumnWanted(int column, bool wanted)
{
    if (column < 0)
        return false;
    if (wanted == isColumnWanted(column)) {
        applyColumns(); // the view may have been told otherwise directly
        return true;
    }
    // Refused only when the column is currently shown and is the last one; hiding a column that is
    // already off screen is allowed.
    if (!wanted && isColumnShown(column) && shownColumnCount() == 1)
        return false;
    if (wanted)
        m_unwanted.remove(column);
    else
        m_unwanted.insert(column, true);
    applyColumns();
    Q_EMIT columnsChanged();
    return true;
}

int HostListPresentation::shownColumnCount() const
{
    int shown = 0;
    for (int column = 0; column < m_hostList->columnTotal(); ++column)
        shown += isColumnShown(column) ? 1 : 0;
    return shown;
}

bool HostListPresentation::isColumnWanted(int column) const
{
    return !m_unwanted.contains(column);
}

bool HostListPresentation::isColumnShown(int column) const
{
    // Column 0 and the group column are never shown, whatever is wanted.
    return column > 0 && column < m_hostList->columnTotal() && column != groupColumn() && isColumnWanted(column);
}

int HostListPresentation::columnWidth(int column) const
{
    if (!m_view->isColumnHidden(column))
        return m_view->columnWidth(column);
    // A hidden column reports its last recorded width, or the header default if it never had one.
    return m_widths.value(column, m_view->header()->defaultSectionSize());
}

void HostListPresentation::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_hostList->columnTotal() || width <= 0)
        return;
    // Being given the design width removes the column's sized mark, so it returns to fitting.
    if (width == DesignColumnWidth) {
        m_sized.remove(column);
        scheduleFit();
    } else {
        m_sized.insert(column);
        m_fittedToRows.remove(column);
    }
    m_widths.insert(column, width);
    // For a hidden column the width is only recorded; applyColumns applies it when the column is
    // shown.
    if (!m_view->isColumnHidden(column))
        setWidthByProgram(column, width);
}

bool HostListPresentation::isColumnSized(int column) const
{
    return m_sized.contains(column);
}

void HostListPresentation::fitColumnsToContents()
{
    m_sized.clear();
    fitUnsizedColumns();
}

int HostListPresentation::storedColumnWidth(int column) const
{
    if (!m_sized.contains(column) && !m_fittedToRows.contains(column))
        return DesignColumnWidth;
    return columnWidth(column);
}

void HostListPresentation::scheduleFit()
{
    // Calls made before the queued fit runs are merged into that one fit.
    if (m_fitPending)
        return;
    m_fitPending = true;
    // After the batch that changed the list, once: a sweep adds its rows one by one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fitPending = false;
            fitUnsizedColumns();
        },
        Qt::QueuedConnection);
}

int HostListPresentation::contentWidth(int column) const
{
    // QTreeView keeps its override protected; the item view's is public.
    const QAbstractItemView *items = m_view;
    // A column is as wide as the wider of its cells and its header caption.
    return qMax(items->sizeHintForColumn(column), m_view->header()->sectionSizeHint(column));
}

void HostListPresentation::fitUnsizedColumns()
{
    bool hasRows = false;
    // Checks whether any group holds at least one row.
    for (int g = 0; g < m_hostList->groupCount() && !hasRows; ++g)
        hasRows = m_hostList->groupRowCount(g) > 0;
    for (int column = 1; column < m_hostList->columnTotal(); ++column) {
        if (m_sized.contains(column) || m_view->isColumnHidden(column))
            continue;
        const int width = contentWidth(column);
        // A width of zero or the current width leaves the view untouched.
        if (width > 0 && width != m_view->columnWidth(column))
            setWidthByProgram(column, width);
        // A column is marked fitted only when rows exist, so an empty list still stores the design
        // width.
        if (hasRows)
            m_fittedToRows.insert(column);
    }
}

void HostListPresentation::setWidthByProgram(int column, int width)
{
    // The previous flag is restored rather than cleared, so nested programmatic resizes keep it
    // set.
    const bool before = std::exchange(m_byProgram, true);
    m_view->setColumnWidth(column, width);
    m_byProgram = before;
}

void HostListPresentation::applyColumns()
{
    for (int column = 0; column < m_hostList->columnTotal(); ++column) {
        const bool shown = isColumnShown(column);
        // Only columns whose state differs from the view's are touched.
        if (shown == !m_view->isColumnHidden(column))
            continue;
        // Showing a column fires sectionResized with its width; the flag keeps that from counting
        // as the user's.
        const bool before = std::exchange(m_byProgram, true);
        m_view->setColumnHidden(column, !shown);
        // A column shown again comes back at the width it had.
        if (shown && m_widths.contains(column))
            m_view->setColumnWidth(column, m_widths.value(column));
        m_byProgram = before;
    }
    scheduleFit();
}
