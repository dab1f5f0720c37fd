#pragma once
#include "hostlist/HostList.h"

#include <QAbstractProxyModel>
#include <QHash>
#include <QPair>

// Groups the host list for display only. With group column 0 ("Default") the host list's own
// groups are shown as they are. With another column, walking the host list's groups in order and
// each group's rows in order, every row goes into the group whose caption equals its value in
// that column, matched without regard to case; groups appear in the order their value is first
// met and keep that first value's letter case; an empty value makes a group with an empty
// caption. Rows keep their relative order.
//
// The host list itself never changes: every row stays whole, and an index of this model maps to
// the host list's own group and row, which every operation works on.
class HostListGrouping : public QAbstractProxyModel
{
    Q_OBJECT

public:
    explicit HostListGrouping(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    HostListModel *hostList() const;

    // Regroups by the column at this position; false (nothing changes) when it is the column in
    // force or outside the host list's columns.
    bool setGroupColumn(int column);
    int groupColumn() const { return m_groupColumn; }

    // The groups as shown, with their rows as (host-list group, row) pairs.
    int shownGroupCount() const { return int(m_groups.size()); }
    QString shownGroupCaption(int group) const;
    QList<QPair<int, int>> shownGroupRows(int group) const;

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;

private:
    struct Group
    {
        QString caption;
        QList<QPair<int, int>> rows; // host-list group and row
    };

    bool identity() const { return m_groupColumn == 0; }
    QList<Group> buildGroups() const;
    void rebuild();
    // Regroups in place: open indexes follow their host rows, and group rows their caption.
    void relayout();

    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsAboutToBeInserted(const QModelIndex &parent, int first, int last);
    void sourceRowsInserted();
    void sourceRowsAboutToBeRemoved(const QModelIndex &parent, int first, int last);
    void sourceRowsRemoved();
    void sourceLayoutAboutToBeChanged();
    void sourceLayoutChanged();
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    HostListModel *m_host = nullptr;
    QList<QMetaObject::Connection> m_connections;
    int m_groupColumn = 0;
    QList<Group> m_groups;
    QHash<QPair<int, int>, QPair<int, int>> m_shownAt; // host (group, row) -> shown (group, row)
    // Open indexes across a change of the host list's order.
    QModelIndexList m_layoutFrom;
    QList<QPersistentModelIndex> m_layoutHostRows;
    QStringList m_layoutGroupCaptions;
    bool m_resetting = false; // a structural change in grouped mode
};
