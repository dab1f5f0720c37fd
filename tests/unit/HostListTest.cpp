/*
 * Tests HostListModel, a two-level item model whose top rows are groups with a caption and whose
 * child rows are hosts; a host row's cells start at column 1, because column 0 shows the group
 * caption, so cell i belongs to column i+1. The tests cover the standard column table and caption
 * lookup, padding of short rows, bounds errors that throw QrvnError with no change to data or
 * signals, and row insertion and deletion. They also cover the address index behind rowsOf,
 * IPListCustomCompare and per-group sorting, the rule that a sort column lasts only while the rows
 * stay in its order, batched updates ending in a single reset, and the item-model contract as
 * checked by QAbstractItemModelTester.
 */
#include "hostlist/HostList.h"

#include "common/QrvnError.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <functional>
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace hostlist;

// Readable failure output for texts and lists of texts.
namespace {

using Snapshot = QList<QPair<QString, QList<HostRow>>>;

// Collects group captions with their rows, compared whole before and after a failing call or a
// sort.
Snapshot snapshot(const HostListModel &model)
{
    Snapshot result;
    for (int g = 0; g < model.groupCount(); ++g)
        result.append({model.group(g).caption, model.group(g).rows});
    return result;
}

// One group "Device IP" whose rows hold the given "Device IP" cells (13 cells each).
void fillAddresses(HostListModel &model, const QStringList &addresses)
{
    // Uses group index 0 in a fresh model. Each row is filled to kHostRowCells before its address
    // is set, so setCell by caption stays in range.
    const int g = model.addGroup(s("Device IP"));
    for (const QString &address : addresses) {
        const int i = model.appendRow(g);
        model.appendCells(g, i, QStringList(kHostRowCells, QString()));
        model.setCell(g, i, s("Device IP"), address);
    }
}

// Reads one caption's cell in each row of group g; a row too short for that caption makes cell
// throw.
QStringList column(const HostListModel &model, int g, const QString &caption)
{
    QStringList values;
    for (int i = 0; i < model.groupRowCount(g); ++i)
        values.append(model.cell(g, i, caption));
    return values;
}

// Counts every signal by which a view would learn of a change.
struct ChangeCounter
{
    // The about-to signals cover inserts, removals, resets and layout changes, so a failing call
    // that even began such a change would raise count. The model is the context object, so the
    // connections end with it.
    explicit ChangeCounter(HostListModel &model)
    {
        const auto bump = [this] { ++count; };
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model, bump);
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeInserted, &model, bump);
        QObject::connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, &model, bump);
        QObject::connect(&model, &QAbstractItemModel::modelAboutToBeReset, &model, bump);
        QObject::connect(&model, &QAbstractItemModel::layoutAboutToBeChanged, &model, bump);
    }
    int count = 0;
};

TEST(HostListTest, StandardColumnTable)
{
    const QStringList captions = {s("Default"),     s("Status"),   s("Device IP"), s("DNS"), s("Time"),   s("TTL"),
                                  s("Device Type"), s("Sub Type"), s("Ports"),     s("MAC"), s("MAC OUI")};
    const QList<int> images = {-1, 24, 28, -1, 23, 23, 10, 10, 30, 32, 32};
    const HostListModel model;
    // The standard table has 11 columns; headerImage and HeaderImageRole must give the same image,
    // and the display role gives the caption.
    ASSERT_EQ(model.columnTotal(), 11);
    for (int p = 0; p < 11; ++p) {
        EXPECT_EQ(model.ColumnCaption(p), captions.at(p));
        EXPECT_EQ(model.headerImage(p), images.at(p)) << p;
        EXPECT_EQ(model.headerData(p, Qt::Horizontal, HostListModel::HeaderImageRole).toInt(), images.at(p));
        EXPECT_EQ(model.headerData(p, Qt::Horizontal).toString(), captions.at(p));
    }
}

TEST(HostListTest, ColumnHelpers)
{
    struct Case
    {
        QString caption;
        int index;
    };
    const HostListModel model;
    // Lookup is exact: case and a trailing space matter, and an unknown or empty caption gives -1.
    const Case cases[] = {
        {s("Device IP"), 2},  {s("MAC OUI"), 10},    {s("Default"), 0}, {s("Status"), 1},
        {s("device ip"), -1}, {s("Device IP "), -1}, {QString(), -1},   {s("MAC Address"), -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(model.ColumnIndex(c.caption), c.index) << c.caption.toStdString();
        EXPECT_EQ(model.ColumnExists(c.caption), c.index >= 0) << c.caption.toStdString();
    }

    // Positions outside 0 to 10 give an empty caption rather than an error.
    for (int position : {-1, 11, 100})
        EXPECT_EQ(model.ColumnCaption(position), QString()) << position;
    EXPECT_EQ(model.ColumnCaption(10), s("MAC OUI"));

    // With repeated captions the last one wins.
    HostListModel twice;
    twice.setColumns({{s("Default")}, {s("A")}, {s("B")}, {s("A")}});
    // Caption A sits at positions 1 and 3; the lookup keeps the last one, 3.
    EXPECT_EQ(twice.ColumnIndex(s("A")), 3);
    EXPECT_EQ(twice.columnTotal(), 4);
}

TEST(HostListTest, PadHostRowsPadsShortRowsOfFirstGroupOnly)
{
    HostListModel model;
    model.addGroup(s("Device IP"));
    model.addGroup(s("Other"));
    const QList<int> sizes = {0, 10, 12, 13, 15};
    // Rows of 0, 10, 12, 13 and 15 cells, all "x", go into group 0; group 1 gets one empty row.
    for (int n : sizes)
        model.appendCells(0, model.appendRow(0), QStringList(n, s("x")));
    model.appendRow(1);

    // Rows under 13 cells get empty cells after their own; rows of 13 and 15 cells stay as they
    // are, and group 1's empty row stays empty.
    model.PadHostRows();
    const QList<int> expected = {13, 13, 13, 13, 15};
    for (int i = 0; i < sizes.size(); ++i) {
        const HostRow &r = model.row(0, i);
        EXPECT_EQ(r.size(), expected.at(i)) << "row of " << sizes.at(i);
        EXPECT_EQ(r.count(s("x")), sizes.at(i)) << "kept cells first";
        EXPECT_TRUE(r.mid(sizes.at(i)).join(QString()).isEmpty());
    }
    EXPECT_EQ(model.row(1, 0).size(), 0);

    HostListModel empty;
    empty.PadHostRows(); // no group: nothing to do
    EXPECT_EQ(empty.groupCount(), 0);
}

TEST(HostListTest, FailingOperationsThrowAndChangeNothing)
{
    HostListModel model;
    model.addGroup(s("Device IP"));
    // A two-cell row can read "Device IP" but ends before every later column.
    model.appendCells(0, model.appendRow(0), {s("This PC"), s("10.0.0.1")});
    model.appendCells(0, model.appendRow(0), QStringList(kHostRowCells, QString()));
    const Snapshot before = snapshot(model);
    ChangeCounter changes(model);

    struct Case
    {
        const char *name;
        std::function<void()> call;
        QString message;
    };
    const QString index = s("Index out of bounds");
    // The number in "List index out of bounds (n)" is the column position less one. "MAC OUI" at
    // 10 gives 9, "DNS" at 3 gives 2, an unknown caption's -1 gives -2, and "Default" at 0 gives
    // -1, since column 0 has no cell.
    const Case cases[] = {
        {"row past end", [&] { model.row(0, 2); }, index},
        {"negative row", [&] { model.row(0, -1); }, index},
        {"delete past end", [&] { model.deleteRow(0, 2); }, index},
        {"missing group", [&] { model.appendRow(1); }, index},
        {"negative group", [&] { model.insertRowAtTop(-1); }, index},
        {"group past end", [&] { model.group(1); }, index},
        {"row count of missing group", [&] { model.groupRowCount(3); }, index},
        {"cells of missing row", [&] { model.appendCells(0, 5, {s("a")}); }, index},
        {"set cell of missing row", [&] { model.setCell(0, 7, s("MAC"), s("x")); }, index},
        {"cell beyond short row", [&] { model.cell(0, 0, s("MAC OUI")); }, s("List index out of bounds (9)")},
        {"set beyond short row", [&] { model.setCell(0, 0, s("DNS"), s("h")); }, s("List index out of bounds (2)")},
        {"unknown caption", [&] { model.cell(0, 1, s("Nope")); }, s("List index out of bounds (-2)")},
        {"grouping column has no cell", [&] { model.setCell(0, 1, s("Default"), s("x")); },
         s("List index out of bounds (-1)")},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            // This line is reached only when the call returned normally.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const QrvnError &e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
        }
        EXPECT_EQ(snapshot(model), before) << c.name;
    }
    // No failing call emitted any change signal.
    EXPECT_EQ(changes.count, 0);

    // A short row still reads and writes the cells it has.
    EXPECT_EQ(model.cell(0, 0, s("Device IP")), s("10.0.0.1"));
}

TEST(HostListTest, RowOperations)
{
    HostListModel model;
    const int g = model.addGroup(s("Device IP"));
    EXPECT_EQ(model.insertRowAtTop(g), 0); // empty group: the row is appended
    model.appendCells(g, 0, {s(""), s("10.0.0.5")});
    EXPECT_EQ(model.appendRow(g), 1);
    model.appendCells(g, 1, {s(""), s("10.0.0.6")});
    // A row inserted at the top shifts the others down and stays empty until its cells are
    // appended.
    EXPECT_EQ(model.insertRowAtTop(g), 0);
    EXPECT_TRUE(model.row(g, 0).isEmpty());
    model.appendCells(g, 0, {s(""), s("10.0.0.4")});
    EXPECT_EQ(column(model, g, s("Device IP")), (QStringList{s("10.0.0.4"), s("10.0.0.5"), s("10.0.0.6")}));
    // deviceIpSequence joins the address of each row in list order, with no separator.
    EXPECT_EQ(model.deviceIpSequence(), s("10.0.0.410.0.0.510.0.0.6"));

    model.deleteRow(g, 1);
    EXPECT_EQ(column(model, g, s("Device IP")), (QStringList{s("10.0.0.4"), s("10.0.0.6")}));
    model.clear();
    EXPECT_EQ(model.groupCount(), 0);
    // With no group left, the sequence is empty.
    EXPECT_EQ(model.deviceIpSequence(), QString());
}

// rowsOf answers from an index by address: every change that moves rows or rewrites a "Device IP"
// cell must show in the next answer, as a look through the rows would give it.
TEST(HostListTest, RowsOfFollowsEveryChangeThatMovesRowsOrRewritesAnAddress)
{
    // Gives the reference answer by a plain scan. The cell index is the Device IP column less one,
    // and an empty address or a missing column finds nothing.
    const auto lookThrough = [](const HostListModel &model, const QString &address) {
        QList<QPair<int, int>> found;
        const int ip = model.ColumnIndex(s("Device IP")) - 1;
        for (int g = 0; ip >= 0 && !address.isEmpty() && g < model.groupCount(); ++g)
            for (int i = 0; i < model.groupRowCount(g); ++i)
                if (model.row(g, i).value(ip) == address)
                    found.append({g, i});
        return found;
    };
    const QStringList addresses = {s("10.0.0.1"), s("10.0.0.2"), s("10.0.0.3"), s("10.0.0.9"), s("")};
    const struct
    {
        const char *what;
        std::function<void(HostListModel &)> change;
    } cases[] = {
        {"nothing", [](HostListModel &) {}},
        {"a row inserted at the top",
         [](HostListModel &m) {
             m.insertRowAtTop(0);
             m.appendCells(0, 0, QStringList(kHostRowCells, QString()));
         }},
        {"a row deleted", [](HostListModel &m) { m.deleteRow(0, 0); }},
        {"an address rewritten", [](HostListModel &m) { m.setCell(0, 1, s("Device IP"), s("10.0.0.9")); }},
        {"another cell rewritten", [](HostListModel &m) { m.setCell(0, 1, s("DNS"), s("10.0.0.9")); }},
        {"a short row given its address",
         [](HostListModel &m) {
             const int i = m.appendRow(0);
             m.appendCells(0, i, {s(""), s("10.0.0.1")});
         }},
        {"sorted", [](HostListModel &m) { m.setSortColumn(m.ColumnIndex(s("Device IP")), Qt::DescendingOrder); }},
        {"the columns moved",
         [](HostListModel &m) {
             // Swapping Device IP with DNS moves the caption to another cell index, so the answers
             // must follow the new position.
             QList<ColumnDef> columns = StandardColumns();
             columns.move(m.ColumnIndex(s("Device IP")), m.ColumnIndex(s("DNS")));
             m.setColumns(columns);
         }},
        {"cleared and filled again",
         [](HostListModel &m) {
             m.clear();
             fillAddresses(m, {s("10.0.0.3"), s("10.0.0.1")});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HostListModel model;
        fillAddresses(model, {s("10.0.0.1"), s("10.0.0.2"), s("10.0.0.3"), s("10.0.0.2")});
        fillAddresses(model, {s("10.0.0.2")});
        model.setCell(0, 2, s("DNS"), s("10.0.0.2")); // another column's text is no address
        for (const QString &address : addresses)
            EXPECT_EQ(model.rowsOf(address), lookThrough(model, address)) << qPrintable(address);
        // Each change runs after a first round of lookups, so anything built for those lookups
        // must be brought up to date.
        c.change(model);
        for (const QString &address : addresses)
            EXPECT_EQ(model.rowsOf(address), lookThrough(model, address)) << qPrintable(address);
    }
    HostListModel model;
    fillAddresses(model, {s("10.0.0.2"), s("10.0.0.1"), s("10.0.0.2")});
    EXPECT_EQ(model.rowsOf(s("10.0.0.2")), (QList<QPair<int, int>>{{0, 0}, {0, 2}})); // in list order
    EXPECT_EQ(model.rowsOf(s("")), (QList<QPair<int, int>>{}));
}

TEST(HostListTest, DeviceIpComparison)
{
    struct Case
    {
        QString v1;
        QString v2;
        int result;
    };
    // Only the text after the last "." counts, read as a number of up to four characters. Numbers
    // sort before other text, non-numbers compare as text without regard to case, and equal values
    // give 1, never 0. An empty value sorts after numbers but before text.
    const Case cases[] = {
        {s("10.0.0.2"), s("10.0.0.10"), -1},
        {s("10.0.0.10"), s("10.0.0.2"), 1},
        {s("10.0.0.10"), s("10.0.0.100"), -1},
        {s("10.0.0.9"), s("192.168.1.10"), -1}, // the network part does not count
        {s("192.168.1.9"), s("10.0.0.9"), 1},   // equal last octets: 1 both ways
        {s("10.0.0.9"), s("192.168.1.9"), 1},
        {s("10.0.0.7"), s("10.0.0.7"), 1},
        {s("7"), s("10.0.0.8"), -1},              // no ".": read from the start
        {s("10.0.0.1234"), s("10.0.0.12345"), 1}, // up to 4 characters: 1234 against 1234
        {s("10.0.0.1"), s("10.0.0.x"), -1},       // numbers before anything else
        {s("10.0.0.x"), s("10.0.0.1"), 1},
        {QString(), s("10.0.0.254"), 1},
        {s("10.0.0.254"), QString(), -1},
        {s("10.0.0."), s("10.0.0.3"), 1},
        {s("host-a"), s("HOST-B"), -1}, // neither a number: text without case
        {s("HOST-B"), s("host-a"), 1},
        {QString(), s("abc"), -1},
        {QString(), QString(), 1},
        {s("10.0.0.1 "), s("10.0.0.2"), 1}, // a trailing space makes it text
    };
    for (const Case &c : cases)
        EXPECT_EQ(IPListCustomCompare(c.v1, c.v2), c.result) << c.v1.toStdString() << " vs " << c.v2.toStdString();
}

TEST(HostListTest, SortsEachGroupByColumn)
{
    HostListModel model;
    // Ascending by address gives the numbers by value, then the empty cell, then the text
    // "10.0.0.x", matching IPListCustomCompare.
    fillAddresses(model, {s("10.0.0.100"), s("10.0.0.x"), s("10.0.0.2"), s(""), s("10.0.0.10")});
    model.addGroup(s("Second"));
    for (const char *type : {"router", "Printer", "Camera", "printer"}) {
        const int i = model.appendRow(1);
        model.appendCells(1, i, QStringList(kHostRowCells, QString()));
        model.setCell(1, i, s("Device Type"), s(type));
        model.setCell(1, i, s("Device IP"), s("10.0.0.1")); // equal: the address sorts move nothing here
    }

    model.setSortColumn(model.ColumnIndex(s("Device IP")));
    EXPECT_EQ(column(model, 0, s("Device IP")),
              (QStringList{s("10.0.0.2"), s("10.0.0.10"), s("10.0.0.100"), s(""), s("10.0.0.x")}));
    // sort is the item-model entry point and records the order as setSortColumn does; descending
    // reverses the whole sequence.
    model.sort(model.ColumnIndex(s("Device IP")), Qt::DescendingOrder);
    EXPECT_EQ(column(model, 0, s("Device IP")),
              (QStringList{s("10.0.0.x"), s(""), s("10.0.0.100"), s("10.0.0.10"), s("10.0.0.2")}));
    EXPECT_EQ(model.sortOrder(), Qt::DescendingOrder);

    // Text columns ignore case; equal texts keep their order in both directions.
    model.setSortColumn(model.ColumnIndex(s("Device Type")));
    EXPECT_EQ(column(model, 1, s("Device Type")), (QStringList{s("Camera"), s("Printer"), s("printer"), s("router")}));
    model.setSortColumn(model.ColumnIndex(s("Device Type")), Qt::DescendingOrder);
    EXPECT_EQ(column(model, 1, s("Device Type")), (QStringList{s("router"), s("Printer"), s("printer"), s("Camera")}));
    EXPECT_EQ(model.groupCount(), 2);
    EXPECT_EQ(model.group(1).caption, s("Second")); // groups stay where they are

    // Unsorted, and column 0 (the group caption): nothing moves.
    const Snapshot sorted = snapshot(model);
    for (int position : {-1, 0, 11}) {
        model.setSortColumn(position);
        EXPECT_EQ(snapshot(model), sorted) << position;
    }
    EXPECT_EQ(model.sortColumn(), -1); // 11 is no column
}

// The sort column stands for the order the rows are in: a change that breaks that order ends it
// (so the header's arrow goes and the next click sorts ascending), any other change keeps it.
TEST(HostListTest, SortColumnLastsWhileRowsStandInItsOrder)
{
    // Appends a full row with an address and a Time cell, the two columns the cases sort by.
    const auto appendHost = [](HostListModel &model, const QString &address, const QString &time) {
        const int i = model.appendRow(0);
        model.appendCells(0, i, QStringList(kHostRowCells, QString()));
        model.setCell(0, i, s("Device IP"), address);
        model.setCell(0, i, s("Time"), time);
    };
    // What a sweep does: the list emptied and refilled in address order, in one batch.
    const auto rebuild = [&](HostListModel &model, const QStringList &times) {
        // The clear and the refill run as one batch, and the cases judge the sort by the rows the
        // batch leaves: the same rows refilled in time order keep it.
        HostListUpdate batch(model);
        model.clear();
        model.addGroup(s("Device IP"));
        for (int n = 0; n < times.size(); ++n)
            appendHost(model, QStringLiteral("10.0.0.%1").arg(n + 1), times.at(n));
    };
    // A row merged in at the top, as a merging sweep adds it.
    const auto mergeAtTop = [](HostListModel &model, const QString &caption, const QString &value) {
        HostListUpdate batch(model);
        const int i = model.insertRowAtTop(0);
        model.appendCells(0, i, QStringList(kHostRowCells, QString()));
        model.setCell(0, i, caption, value);
    };
    using List = HostListModel;
    using Change = std::function<void(List &)>;
    struct Case
    {
        const char *name;
        const char *sortCaption;
        Qt::SortOrder order;
        bool keeps;
        Change change;
    };
    const Qt::SortOrder up = Qt::AscendingOrder;
    const Qt::SortOrder down = Qt::DescendingOrder;
    // The rows start as 10.0.0.1/"5", 10.0.0.2/"7", 10.0.0.3/"9", sorted by the case's column.
    const Case cases[] = {
        {"rebuild with unsorted times", "Time", up, false,
         [&](List &m) {
             // 7 before 5 breaks ascending Time order, so the sort ends.
             rebuild(m, {s("7"), s("5"), s("9")});
         }},
        {"rebuild in time order", "Time", up, true,
         [&](List &m) {
             // 3, 4, 8 stand in ascending order, so the sort lasts through a full rebuild.
             rebuild(m, {s("3"), s("4"), s("8")});
         }},
        {"rebuild against a descending sort", "Device IP", down, false,
         [&](List &m) {
             // The refilled addresses .1 and .2 ascend, which breaks the descending Device IP
             // sort.
             rebuild(m, {s("1"), s("2")});
         }},
        {"sorted cell rewritten out of place", "Time", up, false, [](List &m) { m.setCell(0, 1, s("Time"), s("1")); }},
        {"sorted cell rewritten in place", "Time", up, true, [](List &m) { m.setCell(0, 1, s("Time"), s("8")); }},
        {"other cell rewritten", "Time", up, true, [](List &m) { m.setCell(0, 0, s("MAC"), s("00-00-5E-00-53-01")); }},
        {"row deleted", "Time", up, true, [](List &m) { m.deleteRow(0, 1); }},
        {"row merged out of place", "Time", up, false, [&](List &m) { mergeAtTop(m, s("Time"), s("8")); }},
        {"row merged in place", "Device IP", down, true,
         [&](List &m) { mergeAtTop(m, s("Device IP"), s("10.0.0.40")); }},
        {"empty row below addresses", "Device IP", up, true, [](List &m) { m.appendRow(0); }},
        {"empty row below texts", "Time", up, false, [](List &m) { m.appendRow(0); }},
    };
    for (const Case &c : cases) {
        HostListModel model;
        model.addGroup(s("Device IP"));
        appendHost(model, s("10.0.0.1"), s("5"));
        appendHost(model, s("10.0.0.2"), s("7"));
        appendHost(model, s("10.0.0.3"), s("9"));
        const int sortColumn = model.ColumnIndex(s(c.sortCaption));
        model.setSortColumn(sortColumn, c.order);
        // The spy is created after the initial sort, so it counts only what the change emits.
        QSignalSpy sortChanges(&model, &HostListModel::sortChanged);

        c.change(model);
        EXPECT_EQ(model.sortColumn(), c.keeps ? sortColumn : -1) << c.name;
        ASSERT_EQ(sortChanges.count(), c.keeps ? 0 : 1) << c.name;
        if (!c.keeps) {
            // Ending the sort emits sortChanged once, with -1.
            EXPECT_EQ(sortChanges.at(0).at(0).toInt(), -1) << c.name;
            EXPECT_EQ(model.sortOrder(), Qt::AscendingOrder) << c.name;
        }
    }
}

TEST(HostListTest, BatchRefreshesViewsOnce)
{
    HostListModel model;
    fillAddresses(model, {s("10.0.0.1")});
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    // With nested begin/end pairs, only the outermost endUpdate refreshes views: one modelReset
    // instead of per-row inserts and data changes.
    model.beginUpdate();
    model.beginUpdate(); // nests
    for (int i = 2; i <= 254; ++i) {
        const int r = model.appendRow(0);
        model.appendCells(0, r, {QString(), QStringLiteral("10.0.0.%1").arg(i)});
        model.PadHostRows();
    }
    model.endUpdate();
    EXPECT_EQ(resets.count(), 0);
    model.endUpdate();
    model.endUpdate(); // unmatched: ignored
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(inserts.count(), 0);
    EXPECT_EQ(changes.count(), 0);
    // 253 rows are added to the one that fillAddresses made.
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 254);

    // A batch that changes nothing disturbs no view.
    model.beginUpdate();
    // The rows already have 13 cells, so padding changes nothing and the batch ends without a
    // reset.
    model.PadHostRows();
    model.endUpdate();
    EXPECT_EQ(resets.count(), 1);

    // An error inside a scoped batch still ends it.
    try {
        // The batch's destructor ends it while the exception from row 999 unwinds. The deleteRow
        // before it stays applied, taking 254 rows to 253, and the end brings the second reset.
        HostListUpdate update(model);
        model.deleteRow(0, 0);
        model.row(0, 999);
    } catch (const QrvnError &) {
    }
    EXPECT_FALSE(model.isUpdating());
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.groupRowCount(0), 253);
}

TEST(HostListTest, ItemModelContract)
{
    HostListModel model;
    QList<QString> problems;
    // The tester reports through qWarning in this mode; collect its messages.
    static QList<QString> *sink = nullptr;
    sink = &problems;
    // Only a captureless lambda converts to QtMessageHandler, hence the static sink pointer
    // instead of a capture.
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &msg) {
            if (type != QtDebugMsg && type != QtInfoMsg)
                sink->append(msg);
        });
    {
        // The tester lives in an inner scope, so it is destroyed and stops checking before the
        // previous handler is restored.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        fillAddresses(model, {s("10.0.0.30"), s("10.0.0.4")});
        model.addGroup(s("Second"));
        // Group 1's first row has two cells, caption then address.
        model.appendCells(1, model.appendRow(1), {s("Gateway"), s("10.0.0.1")});
        // An empty row at the top of group 1 pushes the gateway row to index 1.
        model.insertRowAtTop(1);
        model.PadHostRows();

        const QModelIndex group = model.index(1, 0);
        EXPECT_TRUE(group.data(HostListModel::IsGroupRole).toBool());
        EXPECT_EQ(group.data().toString(), s("Second"));
        EXPECT_EQ(group.data(HostListModel::GroupRowCountRole).toInt(), 2);
        // GroupTitleRole is the caption followed by the row count in parentheses.
        EXPECT_EQ(group.data(HostListModel::GroupTitleRole).toString(), s("Second (2)"));
        const QModelIndex gateway = model.index(1, 0, group);
        EXPECT_FALSE(gateway.data(HostListModel::IsGroupRole).toBool());
        EXPECT_EQ(gateway.data().toString(), s("Second")); // column 0 shows the group caption
        EXPECT_EQ(gateway.siblingAtColumn(1).data().toString(), s("Gateway"));
        EXPECT_EQ(gateway.siblingAtColumn(2).data().toString(), s("10.0.0.1"));
        // PadHostRows pads only group 0, so group 1's row 0 is still empty; data() gives an empty
        // value there, where cell() would throw.
        EXPECT_EQ(model.index(0, 10, group).data().toString(), QString()); // short row
        EXPECT_EQ(model.parent(gateway), group);

        // Persistent indexes follow their rows through a sort.
        const QPersistentModelIndex thirty = model.index(0, 2, model.index(0, 0));
        model.setSortColumn(2);
        EXPECT_EQ(thirty.row(), 1);
        EXPECT_EQ(thirty.data().toString(), s("10.0.0.30"));

        // The remaining calls run a delete, a batched append and sort, padding, a write, a column
        // reset and a clear under the tester, which warns on any signal or index that breaks the
        // item-model contract.
        model.deleteRow(1, 0);
        model.beginUpdate();
        model.appendRow(0);
        model.setSortColumn(2, Qt::DescendingOrder);
        model.endUpdate();
        model.PadHostRows();
        model.setCell(0, 0, s("MAC OUI"), s("Vendor"));
        model.setColumns(StandardColumns());
        model.clear();
    }
    qInstallMessageHandler(previous);
    sink = nullptr;
    // Any warning collected from the tester fails the test, with every message joined in the
    // output.
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
}

} // namespace
