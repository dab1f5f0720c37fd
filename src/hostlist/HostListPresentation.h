#pragma once
#include <QHash>
#include <QList>
#include <QObject>

class HostListGrouping;
class HostListModel;
class HostListView;

// How the host list is shown, without touching its rows: the grouping column, the note line and
// which columns are visible, with their widths.
//
// A column is shown when it is wanted (visible-columns entries, "Show Ports", "Show Subtypes"
// each say so for their column; every column is wanted at start) and is neither the "Default"
// column nor the column the list is grouped by.
class HostListPresentation : public QObject
{
    Q_OBJECT

public:
    HostListPresentation(HostListView *view, HostListModel *hostList, QObject *parent = nullptr);

    HostListGrouping *grouping() const { return m_grouping; }

    // Group By: nothing happens when `column` is the grouping in force or not a column;
    // otherwise the note line goes off, the sort column is cleared and the rows are regrouped.
    // Returns whether the grouping changed.
    bool setGroupColumn(int column);
    int groupColumn() const;

    // Column as Note: shows `column`'s cell under every row; noteOff() hides the line.
    void setNoteColumn(int column);
    void noteOff();
    bool isNoteOn() const;
    int noteColumn() const;

    void setColumnWanted(int column, bool wanted);
    bool isColumnWanted(int column) const;
    bool isColumnShown(int column) const;

    // A column's width, also while it is hidden (the width it shows with again).
    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);

Q_SIGNALS:
    void groupColumnChanged(int column);
    void noteChanged(bool on, int column);

private:
    void applyColumns();

    HostListView *m_view;
    HostListModel *m_hostList;
    HostListGrouping *m_grouping;
    QHash<int, bool> m_unwanted;  // columns someone asked to hide
    QHash<int, int> m_widths;     // last width each column had while shown (or was given)
};
