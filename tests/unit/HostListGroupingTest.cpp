#include "hostlist/HostListGrouping.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace hostlist;

namespace {

// The model tester reports what it finds as warnings: a test fails on any.
QStringList g_warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings.append(message);
}

struct WarningsFail
{
    QtMessageHandler previous = nullptr;
    WarningsFail()
    {
        g_warnings.clear();
        previous = qInstallMessageHandler(collectWarnings);
    }
    ~WarningsFail()
    {
        qInstallMessageHandler(previous);
        EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join(QLatin1Char('\n')).toStdString();
    }
};

constexpr int DeviceTypeColumn = 6;
constexpr int MacOuiColumn = 10;

struct Host
{
    const char *ip;
    const char *type;
    const char *vendor;
};

// One group "Device IP" with whole 13-cell rows.
void fill(HostListModel &model, const QList<Host> &hosts)
{
    const int g = model.addGroup(s("Device IP"));
    for (const Host &h : hosts) {
        const int i = model.appendRow(g);
        model.appendCells(g, i, QStringList(kHostRowCells, QString()));
        model.setCell(g, i, s("Device IP"), s(h.ip));
        model.setCell(g, i, s("Device Type"), s(h.type));
        model.setCell(g, i, s("MAC OUI"), s(h.vendor));
    }
}

// Each shown group as "caption: ip ip ...", through the model's own indexes.
QStringList shown(const HostListGrouping &grouping)
{
    QStringList result;
    for (int g = 0; g < grouping.rowCount(); ++g) {
        const QModelIndex group = grouping.index(g, 0);
        QString line = group.data().toString() + s(":");
        for (int r = 0; r < grouping.rowCount(group); ++r)
            line += s(" ") + grouping.index(r, 2, group).data().toString();
        result.append(line);
    }
    return result;
}

} // namespace

TEST(HostListGrouping, GroupsInOrderOfFirstAppearance)
{
    HostListModel model;
    fill(model, {{"192.0.2.1", "Router", "Acme"},
                 {"192.0.2.2", "Printer", "Inkco"},
                 {"192.0.2.3", "router", "ACME"},
                 {"192.0.2.4", "", "Acme"}});
    WarningsFail warnings;
    HostListGrouping grouping;
    QAbstractItemModelTester tester(&grouping, QAbstractItemModelTester::FailureReportingMode::Warning);
    grouping.setSourceModel(&model);
    EXPECT_EQ(shown(grouping), QStringList{s("Device IP: 192.0.2.1 192.0.2.2 192.0.2.3 192.0.2.4")});

    struct Case
    {
        int column;
        QStringList groups;
    };
    const QList<Case> cases = {
        // Matched without regard to case; the caption keeps the first value's case; an empty value
        // makes a group with an empty caption.
        {DeviceTypeColumn, {s("Router: 192.0.2.1 192.0.2.3"), s("Printer: 192.0.2.2"), s(": 192.0.2.4")}},
        {MacOuiColumn, {s("Acme: 192.0.2.1 192.0.2.3 192.0.2.4"), s("Inkco: 192.0.2.2")}},
        // Back to "Default": the host list's own groups.
        {0, {s("Device IP: 192.0.2.1 192.0.2.2 192.0.2.3 192.0.2.4")}},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(grouping.setGroupColumn(c.column)) << c.column;
        EXPECT_EQ(shown(grouping), c.groups) << c.column;
    }
    grouping.setGroupColumn(DeviceTypeColumn);
    const QModelIndex router = grouping.index(0, 0);
    EXPECT_TRUE(router.data(HostListModel::IsGroupRole).toBool());
    EXPECT_EQ(router.data(HostListModel::GroupTitleRole).toString(), s("Router (2)"));
    EXPECT_EQ(router.data(HostListModel::GroupRowCountRole).toInt(), 2);
    EXPECT_FALSE(grouping.index(0, 0, router).data(HostListModel::IsGroupRole).toBool());

    // The host list is untouched: one group, rows in their order.
    ASSERT_EQ(model.groupCount(), 1);
    EXPECT_EQ(model.cell(0, 2, s("Device Type")), s("router"));
}

TEST(HostListGrouping, SameOrUnknownColumnChangesNothing)
{
    HostListModel model;
    fill(model, {{"192.0.2.1", "Router", ""}});
    HostListGrouping grouping;
    grouping.setSourceModel(&model);
    EXPECT_FALSE(grouping.setGroupColumn(0));
    EXPECT_FALSE(grouping.setGroupColumn(-1));
    EXPECT_FALSE(grouping.setGroupColumn(model.columnTotal()));
    EXPECT_EQ(grouping.groupColumn(), 0);
    EXPECT_TRUE(grouping.setGroupColumn(DeviceTypeColumn));
    EXPECT_FALSE(grouping.setGroupColumn(DeviceTypeColumn));
}

// Every shown row is a whole host row: mapped back, it is the row in the host list with every cell.
TEST(HostListGrouping, RowsStayWholeAndMapToTheirHostRow)
{
    HostListModel model;
    fill(model, {{"192.0.2.1", "Router", "Acme"}, {"192.0.2.2", "Printer", "Inkco"}, {"192.0.2.3", "Router", "Acme"}});
    HostListGrouping grouping;
    grouping.setSourceModel(&model);
    for (int column : {0, DeviceTypeColumn, MacOuiColumn}) {
        grouping.setGroupColumn(column);
        int rows = 0;
        for (int g = 0; g < grouping.rowCount(); ++g) {
            const QModelIndex group = grouping.index(g, 0);
            for (int r = 0; r < grouping.rowCount(group); ++r, ++rows) {
                const QModelIndex host = grouping.mapToSource(grouping.index(r, 2, group));
                ASSERT_TRUE(host.isValid());
                EXPECT_EQ(host.parent().row(), 0);
                const HostRow &row = model.row(0, host.row());
                EXPECT_EQ(row.size(), kHostRowCells);
                for (int c = 1; c < model.columnTotal(); ++c)
                    EXPECT_EQ(grouping.index(r, c, group).data().toString(), row.at(c - 1)) << column << " " << c;
                EXPECT_EQ(grouping.mapFromSource(host), grouping.index(r, 2, group));
            }
        }
        EXPECT_EQ(rows, 3) << column;
    }
}

TEST(HostListGrouping, FollowsChangesOfTheHostList)
{
    HostListModel model;
    fill(model, {{"192.0.2.10", "Router", ""}, {"192.0.2.2", "Printer", ""}});
    WarningsFail warnings;
    HostListGrouping grouping;
    QAbstractItemModelTester tester(&grouping, QAbstractItemModelTester::FailureReportingMode::Warning);
    grouping.setSourceModel(&model);
    grouping.setGroupColumn(DeviceTypeColumn);

    // A classification moves the row into its new group; an open index follows the row.
    QPersistentModelIndex printer(grouping.index(0, 2, grouping.index(1, 0)));
    ASSERT_EQ(printer.data().toString(), s("192.0.2.2"));
    model.setCell(0, 1, s("Device Type"), s("Router"));
    EXPECT_EQ(shown(grouping), QStringList{s("Router: 192.0.2.10 192.0.2.2")});
    EXPECT_EQ(printer.data().toString(), s("192.0.2.2"));
    EXPECT_EQ(printer.parent().row(), 0);

    // A new row lands in its group.
    const int added = model.appendRow(0);
    model.appendCells(0, added, QStringList(kHostRowCells, QString()));
    model.setCell(0, added, s("Device IP"), s("192.0.2.7"));
    model.setCell(0, added, s("Device Type"), s("Switch"));
    EXPECT_EQ(shown(grouping), QStringList({s("Router: 192.0.2.10 192.0.2.2"), s("Switch: 192.0.2.7")}));

    // A sort of the host list orders the rows inside every group.
    model.setSortColumn(2);
    EXPECT_EQ(shown(grouping), QStringList({s("Router: 192.0.2.2 192.0.2.10"), s("Switch: 192.0.2.7")}));

    // Removing the first row: groups follow the first appearance of what is left.
    model.deleteRow(0, 0);
    EXPECT_EQ(shown(grouping), QStringList({s("Switch: 192.0.2.7"), s("Router: 192.0.2.10")}));
    model.clear();
    EXPECT_EQ(grouping.rowCount(), 0);
    fill(model, {{"192.0.2.5", "", ""}});
    EXPECT_EQ(shown(grouping), QStringList{s(": 192.0.2.5")});

    // Shown as it is, the host list's groups come through one by one.
    grouping.setGroupColumn(0);
    model.addGroup(s("Other"));
    EXPECT_EQ(shown(grouping), QStringList({s("Device IP: 192.0.2.5"), s("Other:")}));
}
