/*
 * Shows host statistics in a top-level window that holds a tree list and a chart. The constructor
 * builds the widgets and puts one empty placeholder group in the list. Each non-spontaneous show
 * runs FormShow, which computes the statistics inside common::RunCommand. It then rebuilds the
 * list group by group through addGroup and hands the device-type and vendor counts to the chart.
 * The list's contents persist between shows, and FormShow decides from them whether to replace the
 * placeholder or keep what is already shown.
 */
#include "summaries/ui/StatisticsUnit.h"

#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "settings/Options.h"
#include "summaries/Statistics.h"
#include "summaries/ui/StatisticsChart.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QShortcut>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace summaries;

// m_hosts and m_options are references kept for the window's lifetime, so both objects must
// outlive the form.
TStatisticsForm::TStatisticsForm(const HostListModel &hosts, const OptionsStore &options, QWidget *parent)
    : QWidget(parent, Qt::Window), m_hosts(hosts), m_options(options)
{
    setObjectName(QStringLiteral("StatisticsForm"));
    setWindowTitle(QStringLiteral("Network Statistics"));
    // Without this the window would count toward Qt's quit-on-last-window-closed rule, so closing
    // it could end the application.
    setAttribute(Qt::WA_QuitOnClose, false);

    StatisticsList = new QTreeWidget(this);
    StatisticsList->setObjectName(QStringLiteral("StatisticsList"));
    StatisticsList->setAccessibleName(tr("Statistics"));
    StatisticsList->setColumnCount(4);
    StatisticsList->setHeaderLabels(
        {tr("Group"), QStringLiteral("Item"), QStringLiteral("Value"), QStringLiteral("Percent")});
    // Every item still carries its group caption in this column (set by addGroup); the column is
    // only hidden from view.
    StatisticsList->hideColumn(GroupColumn);
    // The group column is hidden, so the tree's branches are drawn under "Item".
    StatisticsList->setTreePosition(ItemColumn);
    StatisticsList->setColumnWidth(ItemColumn, 250);
    StatisticsList->setColumnWidth(ValueColumn, 100);
    StatisticsList->setColumnWidth(PercentColumn, 70);
    StatisticsList->setRootIsDecorated(true);
    StatisticsList->setAlternatingRowColors(true);
    StatisticsList->setSelectionMode(QAbstractItemView::SingleSelection);
    StatisticsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Wide enough for "Item", "Value" and a short "Percent" without a scroll bar.
    StatisticsList->setMinimumWidth(250 + 100 + 90);
    // The placeholder is a group with zero children, shown as "caption (0)". FormShow recognises
    // this shape to tell a list that has never counted anything from one holding real groups.
    addGroup(EmptyStatisticsCaption(), {});

    Chart = new StatisticsChart(this);

    AdvGlowButton1 = new QToolButton(this);
    AdvGlowButton1->setObjectName(QStringLiteral("AdvGlowButton1"));
    AdvGlowButton1->setText(tr("Bring to Front"));
    AdvGlowButton1->setToolTip(tr("Brings this window to the front"));
    AdvGlowButton1->setToolTipDuration(common::HintHideTime);
    AdvGlowButton1->setAutoRaise(true);
    // A click goes to AdvGlowButton1Click. Because the window is already visible, no showEvent
    // follows, so the statistics are not recomputed.
    connect(AdvGlowButton1, &QToolButton::clicked, this, &TStatisticsForm::AdvGlowButton1Click);

    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(AdvGlowButton1);
    auto *content = new QHBoxLayout;
    // The stretch factors 3 and 2 give the list three fifths of the row's spare width and the
    // chart two fifths.
    content->addWidget(StatisticsList, 3);
    content->addWidget(Chart, 2);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->addLayout(bar);
    // Only the content row stretches, so the button bar keeps its natural height.
    layout->addLayout(content, 1);
    setTabOrder(StatisticsList, Chart);
    setTabOrder(Chart, AdvGlowButton1);
    resize(760, 440);
    // Esc closes (hides) the window, as it does a dialog.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WindowShortcut limits Esc to key presses while this window is active.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TStatisticsForm::showEvent(QShowEvent *event)
{
    // The base handler runs first, so the widget is fully shown before the recomputation.
    QWidget::showEvent(event);
    // A spontaneous show is the window system restoring a minimised window: not a show from
    // hidden.
    if (!event->spontaneous())
        FormShow();
}

void TStatisticsForm::FormShow()
{
    common::RunCommand(this, [this] {
        const settings::QrvnOptions &options = m_options.options();
        // The options are read at call time, so a change of vendor grouping takes effect on the
        // next show. An empty result means nothing was counted.
        const auto statistics = ComputeStatistics(m_hosts, options.vendorGrouping, options.vendorGroupingLevel);
        if (!statistics) {
            // The empty group of a window that has counted nothing yet is worded anew.
            if (StatisticsList->topLevelItemCount() == 1 && StatisticsList->topLevelItem(0)->childCount() == 0) {
                StatisticsList->clear();
                addGroup(EmptyStatisticsCaption(), {});
            }
            return;
        }
        // The list is cleared before refilling; without this, each show would append a second copy
        // of every group.
        StatisticsList->clear();
        for (const StatisticsGroup &group : StatisticsGroups(*statistics)) {
            QList<QStringList> rows;
            for (const StatisticsRow &row : group.rows)
                rows.append({row.item, row.value, row.percent});
            addGroup(group.caption, rows);
        }
        // Only these two counts go to the chart; the list gets every group.
        Chart->setSections({{QStringLiteral("Device Type"), statistics->deviceTypes},
                            {QStringLiteral("MAC OUI"), statistics->vendors}});
    });
}

void TStatisticsForm::AdvGlowButton1Click()
{
    // show() on a visible window sends no show event, so raise() and activateWindow() do the
    // actual work here.
    show();
    raise();
    activateWindow();
}

void TStatisticsForm::addGroup(const QString &caption, const QList<QStringList> &rows)
{
    auto *group = new QTreeWidgetItem(StatisticsList);
    group->setText(GroupColumn, caption);
    // For example, caption "Vendors" with 4 rows reads "Vendors (4)".
    group->setText(ItemColumn, QStringLiteral("%1 (%2)").arg(caption).arg(rows.size()));
    QFont bold = group->font(ItemColumn);
    bold.setBold(true);
    group->setFont(ItemColumn, bold);
    // With only the enabled flag, the group header cannot be selected, so the single selection can
    // land only on rows.
    group->setFlags(Qt::ItemIsEnabled);
    for (const QStringList &fields : rows) {
        auto *item = new QTreeWidgetItem(group);
        item->setText(GroupColumn, caption);
        // QStringList::value returns an empty string for a missing index, so a short field list
        // leaves blank cells instead of failing.
        item->setText(ItemColumn, fields.value(0));
        item->setText(ValueColumn, fields.value(1));
        item->setText(PercentColumn, fields.value(2));
        item->setTextAlignment(ValueColumn, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(PercentColumn, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Groups open expanded, so every row is visible without a click.
    group->setExpanded(true);
}
