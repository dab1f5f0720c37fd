#pragma once
#include "hostlist/HostList.h"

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
class HostListView : public QTreeView
{
    Q_OBJECT

public:
    explicit HostListView(QWidget *parent = nullptr);

    void setHostModel(HostListModel *model);
    HostListModel *hostModel() const;
    void setModel(QAbstractItemModel *model) override; // a HostListModel, or nullptr

    // Header image of each column (HeaderImageRole) taken from this list; -1 shows none.
    void setHeaderIcons(const QList<QIcon> &smallIcons);

    // Position of the current host row in its group, -1 when the current item is not a host row.
    int currentRowInGroup() const;
    // Group of the current item (host row or group row), -1 with none.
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
    // A right click (or the menu key) on a host row: its position in its group, the clicked model
    // column and where a menu should open. Nothing is reported for group rows.
    void hostRowRightClicked(int rowInGroup, int column, const QPoint &globalPos);

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void changeEvent(QEvent *event) override;

private:
    void drawGroupRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void onHeaderClicked(int section);
    void showSortIndicator(int column, Qt::SortOrder order);
    void applyGroupLayout(int firstGroup, int lastGroup);
    void keepSelectionColours();
    int firstVisibleColumn() const;

    QPointer<HostListModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    QSet<QString> m_collapsedGroups; // by caption, so a rebuilt list keeps what the user folded
    int m_noteColumn = 2;
    bool m_noteLineVisible = false;
};
