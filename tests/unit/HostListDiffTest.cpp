/*
 * Checks the comparison of two host lists: CompareHosts pairs the HostSnapshot entries of a before
 * list and an after list and returns HostChange records, and ChangesAsText renders them, so most
 * cases compare rendered text. The table shows hosts paired by MAC when both sides carry one and
 * by address otherwise. A pair at different addresses is reported as Moved, differing fields as
 * Changed, and unpaired hosts as New and then Gone, each in numeric address order. SnapshotOf
 * builds the snapshots either from captions with raw rows or from a HostListModel.
 */
#include "hostlist/HostListDiff.h"

#include "hostlist/HostList.h"

#include <gtest/gtest.h>

#include "QtPrinters.h"

using namespace hostlist;

namespace {

// Builds a snapshot from Latin-1 literals, with the MAC, vendor, type and ports defaulting to
// empty; the fifth field is a null QString in every case, so it never differs between the two
// sides.
HostSnapshot H(const char *ip, const char *mac = "", const char *vendor = "", const char *type = "",
               const char *ports = "")
{
    return HostSnapshot{QString::fromLatin1(ip),
                        QString::fromLatin1(mac),
                        QString::fromLatin1(vendor),
                        QString::fromLatin1(type),
                        QString(),
                        QString::fromLatin1(ports)};
}

// Two MACs that differ only in their last byte, standing for two distinct known devices.
const char *A = "00-11-22-33-44-55";
const char *B = "00-11-22-33-44-66";

struct Case
{
    const char *name;
    QList<HostSnapshot> before;
    QList<HostSnapshot> after;
    QString text; // ChangesAsText of the result
};

TEST(HostListDiff, Cases)
{
    const Case cases[] = {
        {"empty lists", {}, {}, QStringLiteral("No changes")},
        {"unchanged",
         {H("192.0.2.1", A), H("192.0.2.2")},
         {H("192.0.2.2"), H("192.0.2.1", A)},
         QStringLiteral("No changes")},
        {"new and gone, in address order",
         {H("192.0.2.10"), H("192.0.2.3")},
         {H("192.0.2.9"), H("192.0.2.4")},
         QStringLiteral("New: 192.0.2.4\nNew: 192.0.2.9\nGone: 192.0.2.3\nGone: 192.0.2.10")},
        {"moved: same MAC at another address",
         {H("192.0.2.5", A)},
         {H("192.0.2.7", A)},
         QStringLiteral("Moved: 192.0.2.5 -> 192.0.2.7 (00-11-22-33-44-55)")},
        {"two known MACs at one address are two devices",
         {H("192.0.2.5", A)},
         {H("192.0.2.5", B)},
         QStringLiteral("New: 192.0.2.5, 00-11-22-33-44-66\nGone: 192.0.2.5, 00-11-22-33-44-55")},
        {"MAC on one side only: matched by address, vendor not compared",
         {H("192.0.2.5", "", "", "Router")},
         {H("192.0.2.5", A, "Cisco", "Router")},
         QStringLiteral("No changes")},
        {"changed type and ports",
         {H("192.0.2.5", A, "Cisco", "Router", "80")},
         {H("192.0.2.5", A, "Cisco", "Switch", "22,80")},
         QStringLiteral("Changed: 192.0.2.5, Device Type: \"Router\" -> \"Switch\", Ports: \"80\" -> \"22,80\"")},
        {"changed vendor when both know the MAC",
         {H("192.0.2.5", A, "Old Name")},
         {H("192.0.2.5", A, "New Name")},
         QStringLiteral("Changed: 192.0.2.5, MAC OUI: \"Old Name\" -> \"New Name\"")},
        {"duplicate MAC answering for two addresses pairs each with itself",
         {H("192.0.2.1", A), H("192.0.2.2", A)},
         {H("192.0.2.2", A), H("192.0.2.1", A)},
         QStringLiteral("No changes")},
        {"duplicate MAC, one address gone",
         {H("192.0.2.1", A), H("192.0.2.2", A)},
         {H("192.0.2.2", A)},
         QStringLiteral("Gone: 192.0.2.1, 00-11-22-33-44-55")},
        {"failed lookup MAC is no key",
         {H("192.0.2.1", "00-00-00-00-00-00")},
         {H("192.0.2.2", "00-00-00-00-00-00")},
         QStringLiteral("New: 192.0.2.2, 00-00-00-00-00-00\nGone: 192.0.2.1, 00-00-00-00-00-00")},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE names the failing case, because every case shares the one EXPECT_EQ below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChangesAsText(CompareHosts(c.before, c.after)), c.text);
    }
}

TEST(HostListDiff, MovedHostCarriesItsOtherChanges)
{
    // The same MAC at a new address with a new type gives one Moved record whose fields name both
    // differing columns but not the equal vendor.
    const QList<HostChange> changes = CompareHosts({H("192.0.2.5", A, "Cisco", "Router")},
                                                   {H("192.0.2.7", A, "Cisco", "Switch")});
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0].kind, HostChange::Moved);
    EXPECT_EQ(changes[0].fields, (QStringList{QStringLiteral("Device IP"), QStringLiteral("Device Type")}));
}

// A report's rows carry their own column order, and hand-edited rows may be short.
TEST(HostListDiff, SnapshotFindsCellsByCaption)
{
    const QStringList captions = {QStringLiteral("MAC"), QStringLiteral("Device IP"), QStringLiteral("Ports")};
    // Cells are found by their caption's position, so a MAC-first layout works. The second row
    // ends before "Ports" and reads it as empty; the third has no address and is dropped.
    const QList<HostSnapshot> hosts = SnapshotOf(
        captions, {{QStringLiteral("00-11-22-33-44-55"), QStringLiteral("192.0.2.9"), QStringLiteral("80")},
                   {QString(), QStringLiteral("192.0.2.3")},
                   {QStringLiteral("aa-bb-cc-dd-ee-ff")}}); // no address: not a host
    ASSERT_EQ(hosts.size(), 2);
    EXPECT_EQ(hosts[0], H("192.0.2.9", A, "", "", "80"));
    EXPECT_EQ(hosts[1], H("192.0.2.3"));

    HostListModel list;
    list.addGroup(QStringLiteral("Device IP"));
    const int row = list.appendRow(0);
    list.appendCells(0, row, QStringList(kHostRowCells, QString()));
    list.setCell(0, row, QStringLiteral("Device IP"), QStringLiteral("192.0.2.1"));
    list.setCell(0, row, QStringLiteral("MAC"), QStringLiteral("00-11-22-33-44-55"));
    list.setCell(0, row, QStringLiteral("Device Type"), QStringLiteral("Printer"));
    // The model overload reads the same snapshot from the model's rows, whose cells are set here
    // by caption.
    EXPECT_EQ(SnapshotOf(list), QList<HostSnapshot>{H("192.0.2.1", A, "", "Printer")});
}

} // namespace
