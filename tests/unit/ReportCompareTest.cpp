/*
 * Tests the comparison of saved scan reports. ReadReportForComparison loads a file into a
 * ReportReading, and CompareReports turns two readings into an error, or a heading and changes
 * that ChangesAsText renders. NetworkOfReportName tells the gateway MAC and network from a save
 * name alone. ReportComparer lists the reports stored in one directory together with the list on
 * show, and offers as later choices only those that pair with the earlier one by network. Reports
 * are built in memory by Row and Report and written as .qrvn files into a temporary directory.
 */
#include "reports/ReportCompare.h"

#include "hostlist/HostList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace hostlist;
using namespace reports;

namespace {

// The leading "Default" names no cell. The caption test's line "Default;MAC;Device Type;Device
// IP;" heads a row whose first cell is the MAC.
const char *StandardCaptions = "Default;Status;Device IP;DNS;Time;TTL;Device Type;Sub Type;Ports;MAC;MAC OUI;";
const char *GatewayA = "C8-0E-14-4C-A1-01";
const char *GatewayB = "00-50-56-00-00-02";
const char *MacA = "00-11-22-33-44-01";
const char *MacB = "00-11-22-33-44-02";
const char *MacC = "00-11-22-33-44-03";

// One host row as a scan writes it: Status, Device IP, DNS, Time, TTL, Device Type, Sub Type,
// Ports, MAC, MAC OUI and three empty cells.
QByteArray Row(const char *ip, const char *mac, const char *type = "")
{
    return QByteArray(",") + ip + ",,1,128," + type + ",,," + mac + ",,,,";
}

QByteArray Report(const char *header, const QList<QByteArray> &rows, const char *captions = StandardCaptions,
                  const char *magic = "qRVN;1.4.0.0")
{
    // Each line ends in CRLF. The lines are the magic, the header (label;created;last updated;),
    // the captions, "Notes" and three empty lines, and then one line per host.
    QByteArray bytes = QByteArray(magic) + "\r\n" + header + "\r\n" + captions + "\r\nNotes\r\n\r\n\r\n\r\n";
    for (const QByteArray &r : rows)
        bytes += r + "\r\n";
    return bytes;
}

// Each test gets a fresh temporary directory, so stored report lists start empty.
class ReportCompare : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString put(const QString &name, const QByteArray &bytes) { return putIn(dir.path(), name, bytes); }
    // Static so that Cases can write into one subdirectory per case. ".qrvn" is appended to the
    // name, and a failed open is reported while the path is still returned.
    static QString putIn(const QString &directory, const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(directory).filePath(name + s(".qrvn"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }

    QTemporaryDir dir;
};

struct Case
{
    const char *name;
    QString earlierName;
    QByteArray earlier;
    QString laterName;
    QByteArray later;
    QString error;   // the start of the error, with <dir> for the directory; empty when compared
    QString changes; // ChangesAsText of the result
};

TEST_F(ReportCompare, Cases)
{
    // A name as "Save" writes it, gateway MAC then '-' then network, so this side's gateway and
    // network come from the name.
    const QString netA = s(GatewayA) + s("-192.0.2.0");
    // Free names such as "monday" tell nothing, so their network comes from their hosts. In the
    // first case, the later hosts in 192.0.2.x pair it with netA. A host is matched by IP and MAC:
    // same IP and MAC with another type is Changed, and same MAC at another IP is Moved.
    const QList<Case> cases = {
        {"same network, a free name on one side",
         netA,
         Report("Office;1/2/26;1/5/26;", {Row("192.0.2.1", MacA), Row("192.0.2.10", MacB)}),
         s("monday"),
         Report(";1/9/26;1/9/26;", {Row("192.0.2.1", MacA, "Router"), Row("192.0.2.20", MacC)}),
         {},
         s("New: 192.0.2.20, 00-11-22-33-44-03\nGone: 192.0.2.10, 00-11-22-33-44-02\n"
           "Changed: 192.0.2.1, Device Type: \"\" -> \"Router\"")},
        {"other network refused",
         netA,
         Report(";1/2/26;1/5/26;", {Row("192.0.2.1", MacA)}),
         s("lab"),
         Report(";1/9/26;1/9/26;", {Row("198.51.100.1", MacA)}),
         netA + s(" is of the network 192.0.2.0 and lab of 198.51.100.0: only reports of one network can be compared"),
         {}},
        {"one range behind two gateways refused",
         netA,
         Report(";1/2/26;1/5/26;", {Row("192.0.2.1", MacA)}),
         s(GatewayB) + s("-192.0.2.0"),
         Report(";1/9/26;1/9/26;", {Row("192.0.2.1", MacA)}),
         netA + s(" and ") + s(GatewayB) + s("-192.0.2.0 were saved behind other gateways (") + s(GatewayA) +
             s(" and ") + s(GatewayB) + s("): only reports of one network can be compared"),
         {}},
        {"malformed file",
         netA,
         QByteArray("qRVN;1.4.0.0\r\n;1/2/26;1/5/26;\r\n"),
         s("monday"),
         Report(";1/9/26;1/9/26;", {}),
         s("Cannot load <dir>/") + netA + s(".qrvn: a report has at least four lines"),
         {}},
        {"rejected magic",
         s("monday"),
         Report(";1/9/26;1/9/26;", {}),
         s("old"),
         Report(";1/2/26;1/5/26;", {Row("192.0.2.1", MacA)}, StandardCaptions, "Qrvn;1.0"),
         s("Cannot compare <dir>/old.qrvn: The selected report isnt compatible with this version of QRVN"),
         {}},
        {"an empty report of the network: every host is new",
         s("-192.0.2.0"),
         Report(";1/2/26;1/2/26;", {}),
         s("monday"),
         Report(";1/9/26;1/9/26;", {Row("192.0.2.1", MacA), Row("192.0.2.2", "")}),
         {},
         s("New: 192.0.2.1, 00-11-22-33-44-01\nNew: 192.0.2.2")},
        {"an empty report of no known network pairs with any",
         s("monday"),
         Report(";1/9/26;1/9/26;", {Row("198.51.100.7", MacA)}),
         s("blank"),
         Report(";1/2/26;1/2/26;", {}),
         {},
         s("Gone: 198.51.100.7, 00-11-22-33-44-01")},
        {"columns in another order are read by caption",
         s("monday"),
         Report(";1/9/26;1/9/26;", {Row("192.0.2.1", MacA)}),
         s("turned"),
         Report(";1/10/26;1/10/26;", {QByteArray("00-11-22-33-44-01,Printer,192.0.2.9")},
                "Default;MAC;Device Type;Device IP;"),
         {},
         s("Moved: 192.0.2.1 -> 192.0.2.9 (00-11-22-33-44-01)")},
        {"a column line without captions reads as the standard columns",
         s("monday"),
         Report(";1/9/26;1/9/26;", {Row("192.0.2.1", MacA)}),
         s("bare"),
         Report(";1/10/26;1/10/26;", {Row("192.0.2.1", MacB)}, ""),
         {},
         s("New: 192.0.2.1, 00-11-22-33-44-02\nGone: 192.0.2.1, 00-11-22-33-44-01")},
    };
    // Cases reuse names such as "monday" and netA, so each case writes into its own numbered
    // subdirectory.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Error texts name the file with its directory, which is why <dir> is replaced by this
        // path further down.
        const QString here = dir.filePath(QString::number(++n));
        ASSERT_TRUE(QDir().mkpath(here));
        const QString e = putIn(here, c.earlierName, c.earlier);
        const QString l = putIn(here, c.laterName, c.later);
        const ReportComparison r = CompareReports(ReadReportForComparison(e), ReadReportForComparison(l));
        if (c.error.isEmpty()) {
            EXPECT_EQ(r.error, QString());
            EXPECT_EQ(ChangesAsText(r.changes), c.changes);
        } else {
            // Only the start of the error is fixed, so startsWith lets any reason that follows
            // pass.
            const QString want = QString(c.error).replace(s("<dir>"), here);
            EXPECT_TRUE(r.error.startsWith(want)) << r.error.toStdString() << "\nwanted " << want.toStdString();
            // A refused comparison carries neither changes nor a heading, only the error.
            EXPECT_TRUE(r.changes.isEmpty());
            EXPECT_TRUE(r.heading.isEmpty());
        }
    }
}

TEST_F(ReportCompare, MissingFileSaysItCannotBeRead)
{
    // Only the later file is missing. The reason after "Cannot read <path>: " is left unchecked.
    const QString ok = put(s("monday"), Report(";1/9/26;1/9/26;", {}));
    const ReportComparison r = CompareReports(ReadReportForComparison(ok),
                                              ReadReportForComparison(dir.filePath(s("gone.qrvn"))));
    EXPECT_TRUE(r.error.startsWith(s("Cannot read ") + dir.filePath(s("gone.qrvn")) + s(": ")))
        << r.error.toStdString();
}

TEST_F(ReportCompare, HeadingNamesTheNetworkAndBothReports)
{
    const ReportReading earlier = ReadReportForComparison(
        put(s(GatewayA) + s("-192.0.2.0"), Report("Office;1/2/26;1/5/26;", {Row("192.0.2.1", MacA)})));
    // A hand-built report with just a name stands in for the list on show, and
    // ReportReading{later, {}} gives it an empty error. The Earlier line adds the quoted header
    // label and both dates from the file, while the Later line shows just the name.
    ComparedReport later;
    later.name = s("the list on show");
    EXPECT_EQ(CompareReports(earlier, ReportReading{later, {}}).heading,
              s("Network 192.0.2.0\nEarlier: C8-0E-14-4C-A1-01-192.0.2.0, \"Office\", created on 1/2/26, last "
                "updated 1/5/26\nLater: the list on show"));
}

TEST(ReportCompareNames, SaveNamesTellGatewayAndNetwork)
{
    const struct
    {
        const char *name, *gateway, *network;
    } cases[] = {
        {"C8-0E-14-4C-A1-01-192.0.2.0", "C8-0E-14-4C-A1-01", "192.0.2.0"},
        {"c8-0e-14-4c-a1-01-192.0.2.0", "C8-0E-14-4C-A1-01", "192.0.2.0"},
        {"-192.0.2.0", "", "192.0.2.0"},
        {"office-192.0.2.0", "", ""},  // not a name "Save" gives
        {"C8-0E-14-4C-A1-01", "", ""}, // "Save As..." offers the adapter MAC alone
        {"-192.0.2.7", "", ""},        // a network ends in .0
        {"", "", ""},
        // Ranges, as a "Save" name writes them.
        {"C8-0E-14-4C-A1-01-198.18.0.0_16", "C8-0E-14-4C-A1-01", "198.18.0.0/16"},
        {"-10.0.0.1-50+10.0.1.0", "", "10.0.0.1-50,10.0.1.0"},
        {"-198.18.7.0_16", "", ""}, // not written the one way
        {"-198.18.0.0_8", "", ""},  // no scan takes it
        {"-10.0.0.1-50+", "", ""},
    };
    for (const auto &c : cases) {
        // Only the name is read here, and no file is touched.
        const NameNetwork n = NetworkOfReportName(s(c.name));
        EXPECT_EQ(n.gatewayMac, s(c.gateway)) << c.name;
        EXPECT_EQ(n.network, s(c.network)) << c.name;
    }
}

// The dialog offers as later side only what pairs with the earlier one; the list on show goes
// by its hosts, or by the network box while it has none.
TEST_F(ReportCompare, ChoicesPairOnlyReportsOfOneNetwork)
{
    // Listed in name order: digits before capitals before small letters.
    put(s(GatewayB) + s("-192.0.2.0"), Report(";1/3/26;1/3/26;", {}));                       // 0
    // Index 0 is GatewayB's report, whose name begins with a digit, so this one lands at index 1.
    put(s(GatewayA) + s("-192.0.2.0"), Report(";1/2/26;1/5/26;", {Row("192.0.2.1", MacA)})); // 1
    put(s("broken"), QByteArray("qRVN;1\r\n"));                                              // 2
    put(s("lab"), Report(";1/7/26;1/8/26;", {Row("198.51.100.1", MacA)}));                   // 3
    put(s("monday"), Report(";1/9/26;1/9/26;", {Row("192.0.2.5", MacB)}));                   // 4

    // The lambda captures list and networkBox by reference and builds the list on show each time
    // it is called, so hosts added later change its choices.
    HostListModel list;
    QString networkBox = s("198.51.100.0");
    const ReportComparer comparer(dir.path(), [&] { return ListOnShowForComparison(list, networkBox); });
    // The unreadable file still counts among the stored reports.
    ASSERT_EQ(comparer.storedCount(), 5);
    // A label is the name plus the header's last-updated date, the third header field.
    EXPECT_EQ(comparer.label(1), s("C8-0E-14-4C-A1-01-192.0.2.0 (1/5/26)"));
    EXPECT_EQ(comparer.label(2), s("broken (cannot be read)"));
    EXPECT_EQ(comparer.label(ReportComparer::ListOnShow), s("The list on show"));

    // An empty list takes the network box's network. A file that cannot be read pairs with any:
    // comparing it says why it cannot be read.
    EXPECT_EQ(comparer.preferredEarlier(), 3);
    EXPECT_EQ(comparer.laterChoices(3), (QList<int>{ReportComparer::ListOnShow, 2}));
    // Index 0 names the same network behind another gateway and is refused. Monday's free name
    // leaves its hosts to decide, and they are in 192.0.2.0.
    EXPECT_EQ(comparer.laterChoices(1), (QList<int>{2, 4}));
    // Index 0 has no hosts, but its name tells the network, so it pairs like index 1 except with
    // index 1 itself.
    EXPECT_EQ(comparer.laterChoices(0), (QList<int>{2, 4}));

    // A list with hosts goes by them.
    list.addGroup(s("Device IP"));
    list.appendCells(0, list.appendRow(0), {QString(), s("192.0.2.5")});
    EXPECT_EQ(comparer.preferredEarlier(), 0);
    // The list on show now pairs with index 1 and comes first among its choices.
    EXPECT_EQ(comparer.laterChoices(1), (QList<int>{ReportComparer::ListOnShow, 2, 4}));

    const ReportComparison withList = comparer.compare(1, ReportComparer::ListOnShow);
    EXPECT_EQ(withList.error, QString());
    // The list's host has no MAC, so it is shown with its IP alone.
    EXPECT_EQ(ChangesAsText(withList.changes), s("New: 192.0.2.5\nGone: 192.0.2.1, 00-11-22-33-44-01"));
    // Broken is offered as a choice, but comparing it fails on loading.
    EXPECT_TRUE(comparer.compare(1, 2).error.startsWith(s("Cannot load ")))
        << comparer.compare(1, 2).error.toStdString();

    // The files are read again when compared.
    put(s("monday"), Report(";1/9/26;1/10/26;", {Row("192.0.2.1", MacA)}));
    // Monday is rewritten with index 1's host. It gives no changes because compare reads the file
    // again; only the last-updated date differs.
    EXPECT_EQ(ChangesAsText(comparer.compare(1, 4).changes), s("No changes"));
}

// Reports of a range have hosts in many /24s: they pair by the range their name tells, whichever
// host comes first; hosts of several /24s under a free name tell no network.
TEST_F(ReportCompare, RangesPairByTheirName)
{
    // "_16" in the name reads as "/16".
    const QString range = s(GatewayA) + s("-198.18.0.0_16");
    const ReportReading monday = ReadReportForComparison(
        put(range, Report(";1/2/26;1/2/26;", {Row("198.18.0.9", MacA), Row("198.18.200.1", MacB)})));
    const ReportReading tuesday = ReadReportForComparison(
        put(s("tuesday"), Report(";1/3/26;1/3/26;", {Row("198.18.7.1", MacC), Row("198.18.200.1", MacB)})));
    // Monday's network comes from its name. Tuesday's free name, with hosts in 198.18.7.x and
    // 198.18.200.x, tells none.
    EXPECT_EQ(monday.report.network, s("198.18.0.0/16"));
    EXPECT_EQ(tuesday.report.network, QString());
    // A side with no network pairs with any, so the comparison runs and matches hosts across the
    // /24s.
    const ReportComparison compared = CompareReports(monday, tuesday);
    EXPECT_EQ(compared.error, QString());
    EXPECT_EQ(ChangesAsText(compared.changes),
              s("New: 198.18.7.1, 00-11-22-33-44-03\nGone: 198.18.0.9, 00-11-22-33-44-01"));
    EXPECT_TRUE(compared.heading.startsWith(s("Network 198.18.0.0/16\n"))) << compared.heading.toStdString();

    // Another range is another network.
    const ReportReading later = ReadReportForComparison(
        put(s(GatewayA) + s("-198.18.0.0_17"), Report(";1/4/26;1/4/26;", {Row("198.18.7.1", MacC)})));
    // The same start address with /16 against /17 counts as two networks, and the message names
    // each file with its network.
    EXPECT_EQ(PairingProblem(monday.report, later.report),
              range + s(" is of the network 198.18.0.0/16 and ") + s(GatewayA) +
                  s("-198.18.0.0_17 of 198.18.0.0/17: only reports of one network can be compared"));
    // The list on show of a range scan goes by the network box's range.
    HostListModel list;
    list.addGroup(s("Device IP"));
    list.appendCells(0, list.appendRow(0), {QString(), s("198.18.7.1")});
    // While the list has hosts, a box holding a range gives that range, and a box holding one
    // network gives that network.
    EXPECT_EQ(ListOnShowForComparison(list, s("198.18.0.0/16")).network, s("198.18.0.0/16"));
    EXPECT_EQ(ListOnShowForComparison(list, s("198.18.7.0")).network, s("198.18.7.0"));
    EXPECT_EQ(PairingProblem(monday.report, ListOnShowForComparison(list, s("198.18.5.5/16"))), QString());
}

} // namespace
