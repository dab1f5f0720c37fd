/*
 * Drives TStatisticsForm against a HostListModel filled by addHosts, and reads the result back
 * through listed, which flattens the tree into caption lines and row lines. The form counts hosts
 * by device type, MAC vendor and ports only when it goes from hidden to shown. Each test therefore
 * arranges the model and options first, calls show(), and hides again before the next change.
 * Errors raised while counting go to a replacement error box presenter, which is set to nullptr
 * again right after show().
 */
#include "summaries/ui/StatisticsUnit.h"

#include "common/ui/ErrorBox.h"
#include "common/ui/Ribbon.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "settings/Options.h"
#include "summaries/ui/StatisticsChart.h"

#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "Hints.h"
#include "QtPrinters.h"
#include "TestText.h"

#include <gtest/gtest.h>

using namespace common;
using namespace hostlist;
using namespace settings;
using namespace summaries;

namespace {

// One host to add. Both fields default to an empty string, so a host without a vendor gets an
// empty vendor cell, and that empty vendor is counted as an entry of its own.
struct Host
{
    const char *type = "";
    const char *vendor = "";
};

void addHosts(HostListModel &model, const QList<Host> &hosts)
{
    // Rows always go into group 0, so a group is created only when the model has none; an existing
    // group is reused.
    if (model.groupCount() == 0)
        model.addGroup(s("Device IP"));
    for (const Host &host : hosts) {
        const int i = model.appendRow(0);
        // Pads the new row to kHostRowCells empty cells, so the row has a cell for every column
        // before the two named ones are set.
        model.appendCells(0, i, QStringList(kHostRowCells, QString()));
        model.setCell(0, i, Column::DeviceType, s(host.type));
        model.setCell(0, i, Column::MacOui, s(host.vendor));
    }
}

// The list as text: one line per group ("caption:") and per row ("item|value|percent").
QStringList listed(const TStatisticsForm &form)
{
    QStringList lines;
    const QTreeWidget *list = form.StatisticsList;
    for (int g = 0; g < list->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = list->topLevelItem(g);
        // The caption comes from the hidden GroupColumn rather than ItemColumn, which can carry a
        // count suffix such as "Device Type (2)".
        lines.append(group->text(TStatisticsForm::GroupColumn) + QLatin1Char(':'));
        for (int i = 0; i < group->childCount(); ++i) {
            const QTreeWidgetItem *row = group->child(i);
            lines.append(row->text(TStatisticsForm::ItemColumn) + QLatin1Char('|') +
                         row->text(TStatisticsForm::ValueColumn) + QLatin1Char('|') +
                         row->text(TStatisticsForm::PercentColumn));
        }
    }
    return lines;
}

} // namespace

TEST(StatisticsUnit, EmptyGroupUntilThereIsSomethingToCount)
{
    HostListModel hosts;
    OptionsStore options;
    TStatisticsForm form(hosts, options);
    EXPECT_EQ(form.windowTitle(), s("Network Statistics"));

    const QTreeWidget *list = form.StatisticsList;
    EXPECT_EQ(list->objectName(), s("StatisticsList"));
    EXPECT_TRUE(list->isColumnHidden(TStatisticsForm::GroupColumn));
    const QTreeWidgetItem *header = list->headerItem();
    EXPECT_EQ(header->text(TStatisticsForm::ItemColumn), s("Item"));
    EXPECT_EQ(header->text(TStatisticsForm::ValueColumn), s("Value"));
    EXPECT_EQ(header->text(TStatisticsForm::PercentColumn), s("Percent"));
    EXPECT_EQ(list->columnWidth(TStatisticsForm::ItemColumn), 250);
    EXPECT_EQ(list->columnWidth(TStatisticsForm::ValueColumn), 100);
    // Before any show, the list already holds the single empty Statistics group.
    EXPECT_EQ(listed(form), lines({"Statistics:"}));

    // Nothing to count: the empty group stays, with no group and with an empty one.
    form.show();
    EXPECT_EQ(listed(form), lines({"Statistics:"}));
    form.hide();
    // An added but empty group still gives nothing to count; hide() comes first so that the next
    // show() counts afresh.
    hosts.addGroup(s("Device IP"));
    form.show();
    EXPECT_EQ(listed(form), lines({"Statistics:"}));
}

TEST(StatisticsUnit, RecomputesAtShowFromHiddenOnly)
{
    HostListModel hosts;
    addHosts(hosts, {{"Router", "Hon Hai Precision Ind. Co. Ltd"},
                     {"Printer", "Hon Hai Precision Ind. Co., Ltd."},
                     {"Router", ""}});
    OptionsStore options;
    TStatisticsForm form(hosts, options);

    // Worked percentages: 2 routers of 3 hosts round to 67% and 1 of 3 to 33%. The IP count row
    // has no percent. With vendor grouping off, the two vendor spellings and the empty vendor are
    // three rows of 33% each.
    form.show();
    // Percent: each row's share of the hosts counted.
    const QStringList first = lines({"IP:", "Number of IP's Found|3|", "Device Type:", "Router|2|67%", "Printer|1|33%",
                                     "MAC:", "Hon Hai Precision Ind. Co. Ltd|1|33%",
                                     "Hon Hai Precision Ind. Co., Ltd.|1|33%", "|1|33%", "Ports:", "Undefined|3|100%"});
    EXPECT_EQ(listed(form), first);
    // The visible group caption carries the number of distinct device types, 2, while listed shows
    // the hidden GroupColumn text.
    EXPECT_EQ(form.StatisticsList->topLevelItem(1)->text(TStatisticsForm::ItemColumn), s("Device Type (2)"));

    // While shown, neither another show nor the window's own button recomputes.
    addHosts(hosts, {{"NAS", ""}});
    // Vendor grouping is switched on here, but it must not show until the next hide and show.
    options.update([](QrvnOptions &o) { o.vendorGrouping = true; });
    form.show();
    QTest::mouseClick(form.AdvGlowButton1, Qt::LeftButton);
    EXPECT_EQ(listed(form), first);

    // Shown from hidden: the host list and the grouping options as they are now.
    form.hide();
    form.show();
    // With 4 hosts, 2 routers of 4 give 50%. Grouping merges the two vendor spellings into one
    // entry of 2 under the first spelling, and the NAS joins the earlier empty vendor for 2.
    EXPECT_EQ(listed(form),
              lines({"IP:", "Number of IP's Found|4|", "Device Type:", "Router|2|50%", "Printer|1|25%", "NAS|1|25%",
                     "MAC:", "Hon Hai Precision Ind. Co. Ltd|2|50%", "|2|50%", "Ports:", "Undefined|4|100%"}));

    // An emptied host list leaves the last statistics in place.
    const QStringList second = listed(form);
    form.hide();
    // With no hosts, the form keeps its previous rows instead of falling back to the empty
    // Statistics group.
    hosts.clear();
    form.show();
    EXPECT_EQ(listed(form), second);
}

TEST(StatisticsUnit, ChartShowsAndTellsTheCounts)
{
    HostListModel hosts;
    addHosts(hosts, {{"Router", "Acme"}, {"Printer", "Acme"}, {"Router", ""}});
    OptionsStore options;
    TStatisticsForm form(hosts, options);
    // Before the first show, the chart's accessible description says that nothing has been
    // counted.
    EXPECT_EQ(form.Chart->accessibleDescription(), s("No statistics yet."));

    form.show();
    // The description calls the empty vendor "(empty)", while the section's counts keep it as a
    // null QString; section 1 is the MAC OUI section.
    EXPECT_EQ(form.Chart->accessibleDescription(), s("Device Type: Router 2, Printer 1. MAC OUI: Acme 2, (empty) 1."));
    // Tab focus lets keyboard and screen reader users reach the chart.
    EXPECT_TRUE(form.Chart->focusPolicy() & Qt::TabFocus);
    ASSERT_EQ(form.Chart->sections().size(), 2);
    EXPECT_EQ(form.Chart->sections().at(1).counts, (QList<ItemCount>{{s("Acme"), 2}, {QString(), 1}}));
    // Painting every bar once must not fail.
    form.Chart->grab();
}

TEST(StatisticsUnit, ErrorLeavesTheListAsItWas)
{
    HostListModel hosts;
    hosts.addGroup(s("Device IP"));
    // The row has only two cells, so counting reads past its end and fails.
    hosts.appendCells(0, hosts.appendRow(0), {s("Up"), s("192.0.2.1")}); // a short report row
    OptionsStore options;
    TStatisticsForm form(hosts, options);
    QStringList errors;
    // The replacement presenter collects messages instead of showing a box.
    SetErrorBoxPresenter([&](QWidget *, const QString &message) { errors.append(message); });
    form.show();
    SetErrorBoxPresenter(nullptr);
    EXPECT_EQ(errors, lines({"List index out of bounds (5)"}));
    // The failed count leaves the initial empty group untouched.
    EXPECT_EQ(listed(form), lines({"Statistics:"}));
}

TEST(StatisticsUnit, BringToFrontHintShowsForTheHintTime)
{
    HostListModel hosts;
    OptionsStore options;
    TStatisticsForm form(hosts, options);
    form.show();
    // Waits until the window is exposed, so that hovering over the button reaches a visible
    // widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The timers hintTimers reports for a hover at the button's centre must include one with the
    // HintHideTime interval.
    EXPECT_TRUE(hintTimers(form.AdvGlowButton1, form.AdvGlowButton1->rect().center()).contains(HintHideTime));
    EXPECT_EQ(QToolTip::text(), s("Brings this window to the front"));
}
