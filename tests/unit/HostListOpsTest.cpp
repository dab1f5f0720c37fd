/*
 * Exercises the per-row operations on a HostListModel: writing a device type or subtype from a
 * menu caption, clearing the type, reading cells and classification, and applying a MacLibrary or
 * a vendor table by MAC. Each test builds one "Device IP" group through addRows and compares its
 * rows through rowsOf. A bad group or row index, or a cell beyond a short row, throws QrvnError,
 * which errorOf turns into its message, and the tests check that the rows are left as they were.
 */
#include "hostlist/HostListOps.h"

#include "common/QrvnError.h"
#include "devices/MacLibrary.h"
#include "hostlist/Columns.h"

#include <functional>
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace hostlist;

namespace {

// A scanned row: 13 cells with the address, DNS name and MAC set.
HostRow hostRow(const QString &address, const QString &mac, const QString &type = {}, const QString &subType = {})
{
    // Cell n holds model column n+1, because model column 0 shows the group caption: "Device IP"
    // is column 2 and so cell 1.
    HostRow row(kHostRowCells);
    row[1] = address;   // "Device IP"
    row[2] = s("host"); // "DNS"
    row[5] = type;      // "Device Type"
    row[6] = subType;   // "Sub Type"
    row[8] = mac;       // "MAC"
    return row;
}

void addRows(HostListModel &model, const QList<HostRow> &rows)
{
    const int g = model.addGroup(s("Device IP"));
    for (const HostRow &cells : rows) {
        const int i = model.appendRow(g);
        model.appendCells(g, i, cells);
    }
}

// Returns the whole rows of the only group, so a test sees every cell, including cells appended to
// short rows.
QList<HostRow> rowsOf(const HostListModel &model)
{
    return model.group(0).rows;
}

// Only QrvnError is caught. "<no error>" makes an operation that does not throw show up as a
// mismatch of messages.
QString errorOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const QrvnError &e) {
        return e.message();
    }
    return s("<no error>");
}

// A full row gets the caption written into its Device Type cell (Written), and "Remove" deletes
// the row (Removed). A row of zero or one cell gets the caption appended (Appended), and "Remove"
// on such a row returns Nothing and leaves it.
TEST(HostListOpsTest, TypeClickOnRowsOfEveryLength)
{
    const struct
    {
        const char *what;
        HostRow row;
        const char *caption;
        DeviceTypeClick outcome;
        QList<HostRow> after;
    } cases[] = {
        {"type replaces the cell",
         hostRow(s("10.0.0.1"), {}, s("Printer")),
         "Computer",
         DeviceTypeClick::Written,
         {hostRow(s("10.0.0.1"), {}, s("Computer"))}},
        {"type without icon",
         hostRow(s("10.0.0.1"), {}),
         "Other",
         DeviceTypeClick::Written,
         {hostRow(s("10.0.0.1"), {}, s("Other"))}},
        {"type keeps the subtype",
         hostRow(s("10.0.0.1"), {}, s("Computer"), s("PC")),
         "Router",
         DeviceTypeClick::Written,
         {hostRow(s("10.0.0.1"), {}, s("Router"), s("PC"))}},
        {"Remove deletes the row", hostRow(s("10.0.0.1"), {}), "Remove", DeviceTypeClick::Removed, {}},
        {"one-cell row gets the caption appended",
         {s("x")},
         "Router",
         DeviceTypeClick::Appended,
         {{s("x"), s("Router")}}},
        {"empty row gets the caption appended", {}, "Computer", DeviceTypeClick::Appended, {{s("Computer")}}},
        {"Remove on a one-cell row does nothing", {s("x")}, "Remove", DeviceTypeClick::Nothing, {{s("x")}}},
    };
    for (const auto &c : cases) {
        // Each case gets a fresh model, since Removed leaves the group empty.
        HostListModel model;
        addRows(model, {c.row});
        EXPECT_EQ(ApplyDeviceType(model, 0, 0, s(c.caption)), c.outcome) << c.what;
        EXPECT_EQ(rowsOf(model), c.after) << c.what;
    }
}

TEST(HostListOpsTest, SubTypeClickWritesSubTypeOrAppendsToShortRows)
{
    HostListModel model;
    addRows(model, {hostRow(s("10.0.0.1"), {}, s("Computer")), {s("x")}});
    // Row 0 is full and gets "Laptop" in its Sub Type cell beside its type; row 1 has one cell and
    // gets it appended.
    ApplySubType(model, 0, 0, s("Laptop"));
    ApplySubType(model, 0, 1, s("Laptop"));
    EXPECT_EQ(rowsOf(model),
              (QList<HostRow>{hostRow(s("10.0.0.1"), {}, s("Computer"), s("Laptop")), {s("x"), s("Laptop")}}));
}

// Row 2 and group 1 do not exist and give the plain message. Row 1 has two cells, so "List index
// out of bounds (n)" names the cell that was tried: 5 is the Device Type cell, 2 is model column 3
// less one, and 8 is the MAC cell. A two-cell row throws where the zero-cell and one-cell rows of
// the type-click test took an append.
TEST(HostListOpsTest, MissingRowOrCellThrowsAndLeavesTheListAsItWas)
{
    HostListModel model;
    addRows(model, {hostRow(s("10.0.0.1"), s("00-1A-2B-3C-4D-5E"), s("Printer")), {s("10.0.0.2"), s("short")}});
    const QList<HostRow> before = rowsOf(model);
    MacLibrary library;
    library.setEntries({{s("short"), s("Router"), QString()}});
    const struct
    {
        const char *what;
        std::function<void()> op;
        const char *error;
    } cases[] = {
        {"type", [&] { ApplyDeviceType(model, 0, 2, s("Router")); }, "Index out of bounds"},
        {"Remove", [&] { ApplyDeviceType(model, 0, 2, s("Remove")); }, "Index out of bounds"},
        {"subtype", [&] { ApplySubType(model, 0, 2, s("PC")); }, "Index out of bounds"},
        {"clean", [&] { CleanDeviceType(model, 0, 2); }, "Index out of bounds"},
        {"remove row", [&] { RemoveHostRow(model, 0, 2); }, "Index out of bounds"},
        {"copy", [&] { HostCellText(model, 0, 2, 3); }, "Index out of bounds"},
        {"classification", [&] { ReadHostClassification(model, 0, 2); }, "Index out of bounds"},
        {"missing group", [&] { ApplyDeviceType(model, 1, 0, s("Router")); }, "Index out of bounds"},
        {"type into a two-cell row", [&] { ApplyDeviceType(model, 0, 1, s("Router")); },
         "List index out of bounds (5)"},
        {"copy beyond the row", [&] { HostCellText(model, 0, 1, 3); }, "List index out of bounds (2)"},
        {"library on a short row", [&] { ApplyMacLibraryToRow(model, 0, 1, library); }, "List index out of bounds (8)"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(errorOf(c.op), s(c.error)) << c.what;
        // Every failure must leave all rows as they were, including the full row 0.
        EXPECT_EQ(rowsOf(model), before) << c.what;
    }
}

TEST(HostListOpsTest, CleanTypeAndCellTextByModelColumn)
{
    HostListModel model;
    addRows(model, {hostRow(s("10.0.0.1"), s("00-1A-2B-3C-4D-5E"), s("Printer"), s("Laser"))});
    EXPECT_TRUE(IsClassifiableRow(model, 0, 0));
    // Clearing empties Device Type only; Sub Type keeps "Laser".
    CleanDeviceType(model, 0, 0);
    EXPECT_EQ(model.cell(0, 0, Column::DeviceType), QString());
    EXPECT_EQ(model.cell(0, 0, Column::SubType), s("Laser"));

    // HostCellText takes a model column position, as ColumnIndex gives it, not a cell index.
    EXPECT_EQ(HostCellText(model, 0, 0, model.ColumnIndex(Column::Dns)), s("host"));
    EXPECT_EQ(HostCellText(model, 0, 0, model.ColumnIndex(Column::Mac)), s("00-1A-2B-3C-4D-5E"));
    const HostClassification host = ReadHostClassification(model, 0, 0);
    EXPECT_EQ(host.mac, s("00-1A-2B-3C-4D-5E"));
    EXPECT_EQ(host.deviceType, QString());
    EXPECT_EQ(host.subType, s("Laser"));

    HostListModel shortRows;
    addRows(shortRows, {{s("x")}});
    EXPECT_FALSE(IsClassifiableRow(shortRows, 0, 0));
}

TEST(HostListOpsTest, LibraryAppliedByMacTheLastEntryWinning)
{
    const QString macA = s("00-1A-2B-3C-4D-5E");
    const QString macB = s("00-1A-2B-3C-4D-5F");
    const QString macC = s("00-1A-2B-3C-4D-60");
    HostListModel model;
    addRows(model, {hostRow(s("10.0.0.1"), macA, s("Other")), hostRow(s("10.0.0.2"), macB, s("Printer"), s("x")),
                    hostRow(s("10.0.0.3"), macC, s("Media"), s("TV"))});
    MacLibrary library;
    // There are two entries for macA, and the later Server/Web wins over Computer/Laptop. The
    // entry holding only macB has no type or subtype and empties both cells of its row.
    library.setEntries({{macA, s("Computer"), s("Laptop")}, {macB}, {macA, s("Server"), s("Web"), s("Server")}});

    // The result is 2, the rows whose MAC has an entry; macC has none, and its row is untouched.
    EXPECT_EQ(ApplyMacLibrary(model, 0, library), 2);
    EXPECT_EQ(rowsOf(model), (QList<HostRow>{hostRow(s("10.0.0.1"), macA, s("Server"), s("Web")),
                                             hostRow(s("10.0.0.2"), macB), // a MAC-only entry empties both
                                             hostRow(s("10.0.0.3"), macC, s("Media"), s("TV"))}));
}

TEST(HostListOpsTest, LibraryOnAGroupWithAShortRowChangesNoRow)
{
    const QString mac = s("00-1A-2B-3C-4D-5E");
    HostListModel model;
    // The second row ends before the "MAC" cell (a damaged report).
    addRows(model,
            {hostRow(s("10.0.0.1"), mac), {QString(), s("10.0.0.2"), QString(), QString(), QString(), QString()}});
    MacLibrary library;
    library.setEntries({{mac, s("Router"), QString()}});
    const QList<HostRow> before = rowsOf(model);
    // The short row fails at cell 8. Row 0 keeps its empty type even though its MAC matches an
    // entry, so the failure leaves no row changed.
    EXPECT_EQ(errorOf([&] { ApplyMacLibrary(model, 0, library); }), s("List index out of bounds (8)"));
    EXPECT_EQ(rowsOf(model), before);
}

TEST(HostListOpsTest, VendorWrittenOnMatchAndKeptOtherwise)
{
    HostListModel model;
    HostRow known = hostRow(s("10.0.0.1"), s("00-1A-2B-3C-4D-5E"));
    HostRow unknown = hostRow(s("10.0.0.2"), s("AA-BB-CC-00-00-01"));
    unknown[9] = s("From a report");
    addRows(model, {known, unknown});
    // Both lines match the prefix 00-1A-2B and the later one wins. The text after the prefix and
    // one separator is kept as it stands, so "00-1A-2B  Acme Two" gives " Acme Two" with its
    // second space.
    const QStringList oui = {s("00-1A-2B Acme"), s("00-1A-2B  Acme Two")};
    EXPECT_TRUE(ApplyVendor(model, 0, 0, oui));
    // No line matches AA-BB-CC, so the result is false and the vendor cell from the report stays.
    EXPECT_FALSE(ApplyVendor(model, 0, 1, oui));
    EXPECT_EQ(model.cell(0, 0, Column::MacOui), s(" Acme Two"));
    EXPECT_EQ(model.cell(0, 1, Column::MacOui), s("From a report"));
}

} // namespace
