#pragma once
#include <QWidget>

class HostListModel;
class OptionsStore;
class QToolButton;
class QTreeWidget;
class StatisticsChart;

// The statistics window: created at start-up, shown by "Statistics", hidden (not destroyed) when
// closed. Each show from hidden recomputes the statistics of the host list's first group, with
// the vendor grouping options as they are at that moment; a show while visible changes nothing.
class TStatisticsForm : public QWidget
{
    Q_OBJECT

public:
    // The list's columns: the hidden group column, then "Item", "Value", "Percent".
    enum ListColumn { GroupColumn, ItemColumn, ValueColumn, PercentColumn };

    TStatisticsForm(const HostListModel &hosts, const OptionsStore &options, QWidget *parent = nullptr);

    // The computation on show. With no host row the list keeps what it showed; an error
    // (a row without one of the counted cells) goes to the error box and changes nothing.
    void FormShow();

    // Brings the window to the front; it is already shown, so nothing is recomputed.
    void AdvGlowButton1Click();

    // Top-level items are groups (caption in the group column, "caption (rows)" under "Item"),
    // their children the rows.
    QTreeWidget *StatisticsList = nullptr;
    StatisticsChart *Chart = nullptr;
    QToolButton *AdvGlowButton1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addGroup(const QString &caption, const QList<QStringList> &rows);

    const HostListModel &m_hosts;
    const OptionsStore &m_options;
};
