#pragma once
#include "hostlist/HostList.h"

#include <QAccessible>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTreeView>

// The grouped host list on screen: group header rows over the host rows of a HostListModel.
// Group rows are 34 px high, span the row and show their caption in bold with the row count;
// the grouping column ("Default") is hidden; a header click sorts the rows of each group (a second
// click on the same header reverses); typing a character selects the next row whose "Device IP"
// begins with it; the selection keeps its colour without focus.
//
// The view shows either the host list itself or any chain of QAbstractProxyModel over it (a sort,
// a display-only grouping): rows and groups are drawn as the top model orders them, while
// everything the view reports (right click, current row) is in the host list's own positions.
// Proxies may reorder and regroup rows; columns keep the host list's positions.
class HostListView : public QTreeView
{
    Q_OBJECT

public:
    explicit HostListView(QWidget *parent = nullptr);

    void setHostModel(HostListModel *model);
    // The host list at the bottom of the model chain, nullptr when there is none.
    HostListModel *hostModel() const;
    // The host list or a proxy chain over it; any other model is shown without the host-row features.
    void setModel(QAbstractItemModel *model) override;

    // Maps an index of this view's model to the host list and back, through every proxy between;
    // an invalid index where a proxy has no counterpart (a group only the proxy makes).
    QModelIndex toHostIndex(const QModelIndex &viewIndex) const;
    QModelIndex fromHostIndex(const QModelIndex &hostIndex) const;

    // Header image of each column (HeaderImageRole) taken from this list; -1 shows none.
    void setHeaderIcons(const QList<QIcon> &smallIcons);

    // Position of the current host row in its host-list group, -1 when the current item is not a
    // host row.
    int currentRowInGroup() const;
    // Host-list group of the current item (host row or group row), -1 with none.
    int currentGroup() const;

    // Note line: a second line under every host row showing one column's cell in blue.
    // Off at start; its column starts at 2 ("Device IP").
    void setNoteColumn(int column);
    int noteColumn() const;
    void setNoteLineVisible(bool visible);
    bool isNoteLineVisible() const;

    // Each key is looked up by itself: the next host row whose "Device IP" begins with it.
    void keyboardSearch(const QString &search) override;

Q_SIGNALS:
    // A right click (or the menu key) on a host row: the row's group and position in the host list
    // and the clicked host-list column, whatever proxy orders the display, and where a menu should
    // open. Nothing is reported for group rows.
    void hostRowRightClicked(int group, int rowInGroup, int column, const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void changeEvent(QEvent *event) override;
    // As QTreeView's, but announced with the accessible tree's child numbers, which leave out the
    // hidden columns.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

private:
    void drawGroupRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void onHeaderClicked(int section);
    void showSortIndicator(int column, Qt::SortOrder order);
    void layOutAll();
    void applyGroupLayout(int firstGroup, int lastGroup);
    void bindHostModel();
    void keepSelectionColours();
    int firstVisibleColumn() const;
    void announce(QAccessible::Event type, const QModelIndex &index);

    QPointer<HostListModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections; // to the view's own model
    QList<QMetaObject::Connection> m_chainConnections; // to the proxies below it and the host list
    QSet<QString> m_collapsedGroups;                   // by caption, so a rebuilt list keeps what the user folded
    bool m_groupingColumnPending = false;              // hidden once the model has columns
    int m_noteColumn = 2;
    bool m_noteLineVisible = false;
};
