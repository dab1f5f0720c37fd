#pragma once
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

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

    // Hiding the last shown column is refused (returns false): a list without columns shows nothing.
    bool setColumnWanted(int column, bool wanted);
    bool isColumnWanted(int column) const;
    bool isColumnShown(int column) const;
    int shownColumnCount() const;

    // The width every column is created with.
    static constexpr int DesignColumnWidth = 50;

    // A column's width, also while it is hidden (the width it shows with again).
    int columnWidth(int column) const;
    // A width given (the settings file, a test): the column keeps it. The design width counts as
    // none given, since it is what every column had before anyone sized it.
    void setColumnWidth(int column, int width);
    // Whether the user (by dragging its edge) or a given width sized the column. Columns nobody
    // sized fit their contents whenever the list changes.
    bool isColumnSized(int column) const;
    // "Fit columns to contents": every column fits now and follows its contents from here on.
    void fitColumnsToContents();
    // The width to store for a column: a column nobody sized that has not yet seen a host row
    // stores the design width, so the next start still fits it to the first scan.
    int storedColumnWidth(int column) const;

Q_SIGNALS:
    void groupColumnChanged(int column);
    void noteChanged(bool on, int column);
    // Which columns are wanted changed.
    void columnsChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();
    void scheduleFit();
    void fitUnsizedColumns();
    int contentWidth(int column) const;
    void setWidthByProgram(int column, int width);

    HostListView *m_view;
    HostListModel *m_hostList;
    HostListGrouping *m_grouping;
    QHash<int, bool> m_unwanted;  // columns someone asked to hide
    QHash<int, int> m_widths;     // last width each column had while shown (or was given)
    QSet<int> m_sized;            // columns the user or a given width sized
    QSet<int> m_fittedToRows;     // unsized columns fitted while the list had host rows
    bool m_headerPressed = false; // a drag or double click on the header is the user's
    bool m_byProgram = false;
    bool m_fitPending = false;
};
