#include "hostlist/ui/HostListView.h"

#include "hostlist/ui/HostListAccessible.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

using namespace hostlist;

namespace {

constexpr int kGroupRowHeight = 34;
constexpr int kColumnWidth = 50;
constexpr int kArrowZone = 20; // the fold arrow at the left of a group row
constexpr int kNoteMargin = 4;

bool isGroup(const QModelIndex &index)
{
    return index.isValid() && index.data(HostListModel::IsGroupRole).toBool();
}

// Shows each section's header image from the window's icon list; the core model knows only
// the image numbers.
class HostListHeader : public QHeaderView
{
public:
    explicit HostListHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}

    void setIcons(const QList<QIcon> &icons)
    {
        m_icons = icons;
        viewport()->update();
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override
    {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        if (!model())
            return;
        const QVariant image = model()->headerData(logicalIndex, orientation(), HostListModel::HeaderImageRole);
        const int number = image.isValid() ? image.toInt() : -1;
        if (number >= 0 && number < m_icons.size())
            option->icon = m_icons.at(number);
    }

    // The header image is ours, not the model's decoration: the size the section needs counts it.
    QSize sectionSizeFromContents(int logicalIndex) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
        if (!model())
            return size;
        const QVariant image = model()->headerData(logicalIndex, orientation(), HostListModel::HeaderImageRole);
        const int number = image.isValid() ? image.toInt() : -1;
        if (number >= 0 && number < m_icons.size() && !m_icons.at(number).isNull())
            size.rwidth() += style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this) +
                             style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        return size;
    }

private:
    QList<QIcon> m_icons;
};

// Group rows: fold arrow and bold "caption (count)" across the row, 34 px high.
// Host rows: the cell text, on the upper half when the note line is on.
class HostListDelegate : public QStyledItemDelegate
{
public:
    explicit HostListDelegate(HostListView *view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (isGroup(index))
            size.setHeight(kGroupRowHeight);
        else if (m_view->isNoteLineVisible())
            size.setHeight(size.height() * 2);
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();

        if (isGroup(index)) {
            const QRect full = opt.rect;
            opt.text = index.data(HostListModel::GroupTitleRole).toString();
            opt.font.setBold(true);
            opt.fontMetrics = QFontMetrics(opt.font);
            opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
            opt.rect.setLeft(full.left() + kArrowZone);
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
            // The caption is drawn here: the plain "Windows" style draws no text for a row spanned
            // over a hidden first column.
            const bool selected = opt.state & QStyle::State_Selected;
            painter->save();
            painter->setFont(opt.font);
            painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
            const QRect textRect = opt.rect.adjusted(4, 0, -4, 0);
            painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                              opt.fontMetrics.elidedText(opt.text, Qt::ElideRight, textRect.width()));
            painter->restore();

            QStyleOption arrow;
            arrow.initFrom(widget ? widget : m_view);
            arrow.rect = QRect(full.left(), full.top(), kArrowZone, full.height());
            arrow.state = QStyle::State_Children | QStyle::State_Item;
            if (m_view->isExpanded(index.siblingAtColumn(0)))
                arrow.state |= QStyle::State_Open;
            style->drawPrimitive(QStyle::PE_IndicatorBranch, &arrow, painter, widget);
            return;
        }

        if (index.data(HostListModel::SuggestedRole).toBool()) {
            // A suggested type reads as a suggestion: dimmed and slanted (its text ends in "?").
            opt.palette.setColor(QPalette::Text, opt.palette.color(QPalette::PlaceholderText));
            opt.font.setItalic(true);
            opt.fontMetrics = QFontMetrics(opt.font);
        }
        if (m_view->isNoteLineVisible()) {
            // Highlight the whole row; the text keeps to the upper line, the view draws the note.
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);
            opt.rect.setHeight(opt.rect.height() / 2);
        }
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

private:
    HostListView *m_view;
};

} // namespace

HostListView::HostListView(QWidget *parent) : QTreeView(parent)
{
    installHostListAccessibility();
    setAccessibleName(tr("Host list"));

    auto *headerView = new HostListHeader(this);
    setHeader(headerView);
    // Sorting is ours (never at start-up, per group only), so the view's own sorting stays off;
    // enabling or disabling it would also reset clickability.
    headerView->setSectionsClickable(true);
    headerView->setSectionsMovable(false);
    headerView->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    headerView->setStretchLastSection(false);
    headerView->setMinimumSectionSize(10);
    headerView->setDefaultSectionSize(kColumnWidth);
    headerView->setSortIndicatorShown(false);
    headerView->setHighlightSections(false);
    connect(headerView, &QHeaderView::sectionClicked, this, &HostListView::onHeaderClicked);

    setItemDelegate(new HostListDelegate(this));
    // Host rows use the full width of their columns; group rows draw their own fold arrow.
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setUniformRowHeights(false);
    // Group rows are taller than host rows: pixel scrolling keeps the scroll bar true to the content.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    keepSelectionColours();

    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (isGroup(index))
            m_collapsedGroups.insert(index.siblingAtColumn(0).data().toString());
    });
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (isGroup(index))
            m_collapsedGroups.remove(index.siblingAtColumn(0).data().toString());
    });
}

void HostListView::setHostModel(HostListModel *model)
{
    setModel(model);
}

HostListModel *HostListView::hostModel() const
{
    return m_model;
}

void HostListView::setModel(QAbstractItemModel *model)
{
    if (model == this->model())
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_modelConnections))
        disconnect(c);
    m_modelConnections.clear();
    m_collapsedGroups.clear();

    QTreeView::setModel(model);
    m_groupingColumnPending = true;
    if (model) {
        // The view's own model: a proxy resets or inserts groups after its source has.
        m_modelConnections << connect(model, &QAbstractItemModel::modelReset, this, &HostListView::layOutAll);
        // A regrouping proxy may bring new groups with a change of layout.
        m_modelConnections << connect(model, &QAbstractItemModel::layoutChanged, this, &HostListView::layOutAll);
    }
    bindHostModel();
    if (model)
        layOutAll();
}

void HostListView::layOutAll()
{
    // The grouping column: its values are the group captions. A proxy may get its source, and
    // with it the columns, only after it is shown.
    if (m_groupingColumnPending && header()->count() > 0) {
        setColumnHidden(0, true);
        m_groupingColumnPending = false;
    }
    applyGroupLayout(0, model()->rowCount(rootIndex()) - 1);
}

// Finds the host list below the proxies, again whenever one of them changes its source.
void HostListView::bindHostModel()
{
    for (const QMetaObject::Connection &c : std::as_const(m_chainConnections))
        disconnect(c);
    m_chainConnections.clear();

    HostListModel *host = nullptr;
    for (QAbstractItemModel *m = model(); m && !host;) {
        host = qobject_cast<HostListModel *>(m);
        auto *proxy = qobject_cast<QAbstractProxyModel *>(m);
        if (!proxy)
            break;
        m_chainConnections << connect(proxy, &QAbstractProxyModel::sourceModelChanged, this,
                                      &HostListView::bindHostModel);
        m = proxy->sourceModel();
    }
    m_model = host;
    if (!host) {
        showSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    m_chainConnections << connect(host, &HostListModel::sortChanged, this, &HostListView::showSortIndicator);
    showSortIndicator(host->sortColumn(), host->sortOrder());
}

QModelIndex HostListView::toHostIndex(const QModelIndex &viewIndex) const
{
    QModelIndex index = viewIndex;
    while (index.isValid() && index.model() != m_model) {
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(index.model());
        if (!proxy)
            return {};
        index = proxy->mapToSource(index);
    }
    return index;
}

QModelIndex HostListView::fromHostIndex(const QModelIndex &hostIndex) const
{
    if (!m_model || !hostIndex.isValid() || hostIndex.model() != m_model)
        return {};
    QList<const QAbstractProxyModel *> chain; // from the view's model down to the host list
    for (const QAbstractItemModel *m = model(); m && m != m_model;) {
        const auto *proxy = qobject_cast<const QAbstractProxyModel *>(m);
        if (!proxy)
            return {};
        chain.prepend(proxy);
        m = proxy->sourceModel();
    }
    QModelIndex index = hostIndex;
    for (const QAbstractProxyModel *proxy : std::as_const(chain)) {
        index = proxy->mapFromSource(index);
        if (!index.isValid())
            return {};
    }
    return index;
}

void HostListView::setHeaderIcons(const QList<QIcon> &smallIcons)
{
    static_cast<HostListHeader *>(header())->setIcons(smallIcons);
}

int HostListView::currentRowInGroup() const
{
    const QModelIndex current = toHostIndex(currentIndex());
    return current.isValid() && current.parent().isValid() ? current.row() : -1;
}

int HostListView::currentGroup() const
{
    const QModelIndex current = toHostIndex(currentIndex());
    if (!current.isValid())
        return -1;
    return current.parent().isValid() ? current.parent().row() : current.row();
}

void HostListView::setNoteColumn(int column)
{
    if (column == m_noteColumn)
        return;
    m_noteColumn = column;
    viewport()->update();
}

int HostListView::noteColumn() const
{
    return m_noteColumn;
}

void HostListView::setNoteLineVisible(bool visible)
{
    if (visible == m_noteLineVisible)
        return;
    m_noteLineVisible = visible;
    scheduleDelayedItemsLayout(); // host rows change height
    viewport()->update();
}

bool HostListView::isNoteLineVisible() const
{
    return m_noteLineVisible;
}

void HostListView::keyboardSearch(const QString &search)
{
    if (!m_model || !model() || search.isEmpty())
        return;
    const int ipColumn = m_model->ColumnIndex(QStringLiteral("Device IP"));
    if (ipColumn < 1)
        return;
    const QString key = search.left(1);

    // Host rows in display order; the search starts after the current one and wraps around.
    const QAbstractItemModel *shown = model();
    QList<QModelIndex> rows;
    int start = 0;
    const QModelIndex current = currentIndex().siblingAtColumn(0);
    for (int g = 0; g < shown->rowCount(rootIndex()); ++g) {
        const QModelIndex groupIndex = shown->index(g, 0, rootIndex());
        if (groupIndex == current)
            start = int(rows.size());
        for (int i = 0; i < shown->rowCount(groupIndex); ++i) {
            const QModelIndex rowIndex = shown->index(i, 0, groupIndex);
            rows.append(rowIndex);
            if (rowIndex == current)
                start = int(rows.size());
        }
    }
    for (int k = 0; k < rows.size(); ++k) {
        const QModelIndex &candidate = rows.at((start + k) % rows.size());
        const QModelIndex host = toHostIndex(candidate);
        if (!host.isValid() || !host.parent().isValid())
            continue;
        if (host.siblingAtColumn(ipColumn).data().toString().startsWith(key, Qt::CaseInsensitive)) {
            const int column = currentIndex().isValid() && !isColumnHidden(currentIndex().column())
                                   ? currentIndex().column()
                                   : fromHostIndex(host.siblingAtColumn(ipColumn)).column();
            const QModelIndex target = candidate.siblingAtColumn(column);
            setCurrentIndex(target);
            scrollTo(target); // also unfolds its group
            return;
        }
    }
}

void HostListView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept(); // the window behind has no menu for the list
    QModelIndex index;
    QPoint globalPos = event->globalPos();
    if (event->reason() == QContextMenuEvent::Mouse) {
        index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    } else {
        index = currentIndex();
        globalPos = viewport()->mapToGlobal(visualRect(index).bottomLeft());
    }
    const QModelIndex host = toHostIndex(index);
    if (!host.isValid() || !host.parent().isValid())
        return; // a group row, or a row the host list does not hold
    if (currentIndex() != index)
        setCurrentIndex(index);
    Q_EMIT hostRowRightClicked(host.parent().row(), host.row(), host.column(), globalPos);
}

void HostListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && isGroup(index)) {
        const int left = columnViewportPosition(firstVisibleColumn());
        if (event->position().x() - left < kArrowZone) {
            const QModelIndex groupIndex = index.siblingAtColumn(0);
            setExpanded(groupIndex, !isExpanded(groupIndex));
            event->accept();
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void HostListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (isGroup(index)) {
        drawGroupRow(painter, option, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
    if (!m_noteLineVisible || !m_model || m_noteColumn < 0 || m_noteColumn >= m_model->columnTotal())
        return;
    const QModelIndex host = toHostIndex(index);
    if (!host.isValid())
        return;
    const QString note = host.siblingAtColumn(m_noteColumn).data().toString();
    if (note.isEmpty())
        return;
    const int left = columnViewportPosition(firstVisibleColumn()) + kNoteMargin;
    const int right = header()->length() - header()->offset() - kNoteMargin;
    const int half = option.rect.height() / 2;
    const QRect noteRect(left, option.rect.top() + half, right - left, option.rect.height() - half);
    painter->save();
    painter->setFont(option.font);
    // Blue, except where that would vanish into the selection colour.
    const bool selected = selectionModel() && selectionModel()->isRowSelected(index.row(), index.parent());
    painter->setPen(selected ? option.palette.color(QPalette::Active, QPalette::HighlightedText) : QColor(Qt::blue));
    painter->drawText(noteRect, Qt::AlignLeft | Qt::AlignVCenter,
                      option.fontMetrics.elidedText(note, Qt::ElideRight, noteRect.width()));
    painter->restore();
}

// The tree draws a spanned row through column 0, which is hidden here: draw it across the
// visible columns instead.
void HostListView::drawGroupRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int first = firstVisibleColumn();
    const QModelIndex cell = index.siblingAtColumn(first);
    if (!cell.isValid())
        return;
    QStyleOptionViewItem opt = option;
    const int left = columnViewportPosition(first);
    opt.rect = QRect(left, option.rect.top(), header()->length() - header()->offset() - left, option.rect.height());
    opt.viewItemPosition = QStyleOptionViewItem::OnlyOne;
    opt.palette.setCurrentColorGroup(opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive);
    const QModelIndex current = currentIndex();
    if (hasFocus() && current.isValid() && !current.parent().isValid() && current.row() == index.row())
        opt.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &opt, painter, this);
    itemDelegateForIndex(cell)->paint(painter, opt, cell);
}

void HostListView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QTreeView::rowsInserted(parent, start, end);
    if (parent == rootIndex())
        applyGroupLayout(start, end);
}

void HostListView::changeEvent(QEvent *event)
{
    QTreeView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        keepSelectionColours();
}

void HostListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Not QTreeView's: it announces the cell by its model column, which the accessible tree (shown
    // columns only) does not have; announce() below says it right.
    QAbstractItemView::currentChanged(current, previous); // NOLINT(bugprone-parent-virtual-call)
    // The focus frame spans the row.
    for (const QModelIndex &index : {previous, current}) {
        if (!index.isValid())
            continue;
        const QRect cell = visualRect(index.siblingAtColumn(firstVisibleColumn()));
        viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
    }
    announce(QAccessible::Focus, current);
}

void HostListView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // Not QTreeView's, for the same reason as in currentChanged.
    QAbstractItemView::selectionChanged(selected, deselected); // NOLINT(bugprone-parent-virtual-call)
    // A whole row is one selection; its first shown cell stands for it.
    const auto shownCell = [this](const QItemSelection &selection) {
        for (const QModelIndex &index : selection.indexes()) {
            if (!isColumnHidden(index.column()))
                return index;
        }
        return QModelIndex();
    };
    announce(QAccessible::SelectionAdd, shownCell(selected));
    announce(QAccessible::SelectionRemove, shownCell(deselected));
}

void HostListView::announce(QAccessible::Event type, const QModelIndex &index)
{
    if (!QAccessible::isActive() || !index.isValid())
        return;
    const int child = hostListAccessibleChild(this, index);
    if (child < 0)
        return;
    QAccessibleEvent event(this, type);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void HostListView::onHeaderClicked(int section)
{
    if (!m_model)
        return;
    const bool again = m_model->sortColumn() == section && m_model->sortOrder() == Qt::AscendingOrder;
    m_model->setSortColumn(section, again ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void HostListView::showSortIndicator(int column, Qt::SortOrder order)
{
    header()->setSortIndicatorShown(column >= 0);
    if (column >= 0)
        header()->setSortIndicator(column, order);
}

void HostListView::applyGroupLayout(int firstGroup, int lastGroup)
{
    for (int g = firstGroup; g <= lastGroup; ++g) {
        const QModelIndex groupIndex = model()->index(g, 0, rootIndex());
        if (!isGroup(groupIndex))
            continue;
        setFirstColumnSpanned(g, rootIndex(), true);
        setExpanded(groupIndex, !m_collapsedGroups.contains(groupIndex.data().toString()));
    }
}

void HostListView::keepSelectionColours()
{
    QPalette p = palette();
    const QColor highlight = p.color(QPalette::Active, QPalette::Highlight);
    const QColor text = p.color(QPalette::Active, QPalette::HighlightedText);
    if (p.color(QPalette::Inactive, QPalette::Highlight) == highlight &&
        p.color(QPalette::Inactive, QPalette::HighlightedText) == text)
        return;
    p.setColor(QPalette::Inactive, QPalette::Highlight, highlight);
    p.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    setPalette(p);
}

int HostListView::firstVisibleColumn() const
{
    const QHeaderView *h = header();
    for (int visual = 0; visual < h->count(); ++visual) {
        const int logical = h->logicalIndex(visual);
        if (!h->isSectionHidden(logical))
            return logical;
    }
    return 0;
}
