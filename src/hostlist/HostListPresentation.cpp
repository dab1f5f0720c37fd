/*
 * Sits between the host model and the view, owning the grouping proxy the view actually displays,
 * and decides which columns are hidden and how wide they come back. Visibility is computed in
 * isColumnShown from the column range, the grouping column and m_unwanted. applyColumns reapplies
 * it to every column after each change and after each model reset. m_widths remembers widths from
 * header resizes and setColumnWidth, so a hidden column still reports, and regains, its width. The
 * note line's state lives in the view; this class only checks it and emits noteChanged.
 */
#include "hostlist/HostListPresentation.h"

#include "hostlist/HostList.h"
#include "hostlist/HostListGrouping.h"
#include "hostlist/HostListView.h"

#include <QHeaderView>

HostListPresentation::HostListPresentation(HostListView *view, HostListModel *hostList, QObject *parent)
    : QObject(parent), m_view(view), m_hostList(hostList), m_grouping(new HostListGrouping(this))
{
    m_grouping->setObjectName(QStringLiteral("HostListGrouping"));
    m_grouping->setSourceModel(hostList);
    // The view gets the grouping proxy, not the host model, so every index the view holds is a
    // grouping index.
    m_view->setModel(m_grouping);
    connect(m_view->header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (size > 0)
            m_widths.insert(column, size); // hiding a section reports 0: the width it had stays
    });
    // A rebuilt host list (new columns, a batch of changes) gets its columns shown as chosen.
    connect(m_grouping, &QAbstractItemModel::modelReset, this, &HostListPresentation::applyColumns);
    // Needed once here: the reset connection covers only later rebuilds.
    applyColumns();
}

bool HostListPresentation::setGroupColumn(int column)
{
    if (!m_grouping->setGroupColumn(column))
        return false;
    // The sort column is cleared (-1) and applyColumns runs because the old grouping column
    // becomes shown again and the new one hidden: going from 3 to 5 reveals 3 (if wanted) and
    // hides 5.
    noteOff();
    m_hostList->setSortColumn(-1);
    applyColumns();
    Q_EMIT groupColumnChanged(column);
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
    // Choosing the column already shown emits nothing.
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

void HostListPresentation::setColumnWanted(int column, bool wanted)
{
    if (column < 0)
        return;
    if (wanted)
        m_unwanted.remove(column);
    else
        m_unwanted.insert(column, true);
    applyColumns();
}

bool HostListPresentation::isColumnWanted(int column) const
{
    return !m_unwanted.contains(column);
}

bool HostListPresentation::isColumnShown(int column) const
{
    // Column 0 is never shown, and neither is a column outside the model's current range.
    return column > 0 && column < m_hostList->columnTotal() && column != groupColumn() && isColumnWanted(column);
}

int HostListPresentation::columnWidth(int column) const
{
    if (!m_view->isColumnHidden(column))
        return m_view->columnWidth(column);
    // A hidden column reports its remembered width, or the header's default when it never had one.
    return m_widths.value(column, m_view->header()->defaultSectionSize());
}

void HostListPresentation::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_hostList->columnTotal() || width <= 0)
        return;
    m_widths.insert(column, width);
    if (!m_view->isColumnHidden(column))
        m_view->setColumnWidth(column, width);
}

void HostListPresentation::applyColumns()
{
    for (int column = 0; column < m_hostList->columnTotal(); ++column) {
        const bool shown = isColumnShown(column);
        // Columns already in the right state are skipped, so a visible column's width is never
        // reset.
        if (shown == !m_view->isColumnHidden(column))
            continue;
        m_view->setColumnHidden(column, !shown);
        // A column shown again comes back at the width it had.
        if (shown && m_widths.contains(column))
            m_view->setColumnWidth(column, m_widths.value(column));
    }
}
