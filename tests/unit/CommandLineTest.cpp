/*
 * Tests the scanner's command-line side: which arguments choose the command line over the window,
 * how ParseCommandLine reads scans, history listings and their errors, and the formats a headless
 * run writes. The format tests pipe the output through python3's own json and csv readers to check
 * it reads back as the host list holds it. The headless tests drive HeadlessScan and
 * RunCommandLine over FakeLan, whose engines answer pings, MAC, name and port lookups in-process
 * from its own fields. Settings and history live in a temporary directory. Each case builds a
 * fresh FakeLan, so counters and files start empty.
 */
#include "app/CommandLine.h"
#include "app/HeadlessScan.h"

#include "common/LineFile.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "net/HardwareAddress.h"
#include "reports/ReportCsv.h"
#include "reports/ReportFile.h"
#include "reports/ReportFormats.h"
#include "scan/AddressRange.h"
#include "settings/OptionTable.h"
#include "settings/SettingsFile.h"

#include "FakePorts.h"
#include "FakeSweep.h"
#include "QtPrinters.h"
#include "QtTestApp.h"
#include "TestText.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace app;
using namespace common;
using namespace history;
using namespace hostlist;
using namespace net;
using namespace ports;
using namespace reports;
using namespace scan;
using namespace settings;

namespace {

// Splits a test's argument line on spaces and drops empty pieces, so "" gives no arguments. No
// quoting is read, so an argument cannot itself hold a space.
QStringList Args(const char *line)
{
    return s(line).split(u' ', Qt::SkipEmptyParts);
}

// --- Arguments -----------------------------------------------------------------------------------

TEST(CommandLine, TellsTheCommandLineFromTheWindowsOwnOptions)
{
    // Qt's own options, with or without their values and in single-dash, double-dash or "=" form,
    // leave the window in charge. Anything else, even a lone "-", is the command line's, so it can
    // be refused with a message. "-reverse=1" is expected to count as the command line's although
    // -reverse alone does not.
    const struct
    {
        const char *arguments;
        bool commandLine;
    } cases[] = {
        {"", false},
        {"-platform offscreen", false},
        {"--style=Fusion", false},
        {"--reverse", false},
        {"--scan 192.0.2.0", true},
        {"--help", true},
        {"-h", true},
        {"-V", true},
        {"--format=json", true},
        {"--frobnicate", true}, // refused with usage rather than ignored by a window
        // A bare network or an unknown option is the command line's to refuse: a window asked
        // for by mistake aborts where there is no display.
        {"192.0.2.0", true},
        {"-platform offscreen 192.0.2.0", true},
        {"-x", true},
        {"-", true},
        // Qt's options with their values, in every form Qt reads.
        {"-style Fusion -platform offscreen", false},
        {"--platform offscreen -reverse", false},
        {"-platform=offscreen -stylesheet my.qss", false},
        {"-qwindowgeometry 640x480+0+0 --widgetcount", false},
        {"-reverse=1", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WantsCommandLine(Args(c.arguments)), c.commandLine) << c.arguments;
}

TEST(CommandLine, ReadsGoodCommandLines)
{
    using F = CommandLine::Format;
    // The expected network is named as the scan names it, not as typed. A bare address becomes its
    // /24 base, a block given by an inner address is moved to its first address, and a range whose
    // ends differ only in the last part is written with the short end, as in "1-50". Switches and
    // --format may come before or after --scan, with or without "=".
    const struct
    {
        const char *arguments;
        const char *network;
        bool mac, ports, dns;
        F format;
        const char *output;
    } cases[] = {
        {"--scan 192.0.2.0", "192.0.2.0", false, false, false, F::Text, ""},
        {"--scan=192.0.2.77", "192.0.2.0", false, false, false, F::Text, ""},
        {"--scan 198.51.100.0/24 --mac", "198.51.100.0", true, false, false, F::Text, ""},
        {"--ports --dns --scan 203.0.113.9 --format csv", "203.0.113.0", false, true, true, F::Csv, ""},
        {"--scan 192.0.2.0 --format=json --output /tmp/x.json", "192.0.2.0", false, false, false, F::Json,
         "/tmp/x.json"},
        {"--scan 192.0.2.0 --format qrvn --output=r.qrvn --mac --ports", "192.0.2.0", true, true, false, F::Qrvn,
         "r.qrvn"},
        // Every text the window's network box takes, written the one way it names the scan.
        {"--scan 10.0.1.9/22", "10.0.0.0/22", false, false, false, F::Text, ""},
        {"--scan 192.0.2.1-192.0.2.50", "192.0.2.1-50", false, false, false, F::Text, ""},
        {"--scan 192.0.2.0/30,198.51.100.7-9", "192.0.2.0/30,198.51.100.7-9", false, false, false, F::Text, ""},
    };
    for (const auto &c : cases) {
        const CommandLine line = ParseCommandLine(Args(c.arguments));
        ASSERT_EQ(line.mode, CommandLine::Mode::Scan) << c.arguments << ": " << line.error.toStdString();
        EXPECT_EQ(line.network, s(c.network)) << c.arguments;
        EXPECT_EQ(line.isOn(&QrvnOptions::resolveMacAddresses), c.mac) << c.arguments;
        EXPECT_EQ(line.isOn(&QrvnOptions::portScan), c.ports) << c.arguments;
        EXPECT_EQ(line.isOn(&QrvnOptions::reverseDns), c.dns) << c.arguments;
        EXPECT_EQ(line.format, c.format) << c.arguments;
        EXPECT_EQ(line.output, s(c.output)) << c.arguments;
    }
    // --help is chosen over an otherwise complete scan line, and --version is chosen even when an
    // unknown option came before it.
    EXPECT_EQ(ParseCommandLine(Args("--scan 192.0.2.0 --help")).mode, CommandLine::Mode::Help);
    EXPECT_EQ(ParseCommandLine(Args("--bogus --version")).mode, CommandLine::Mode::Version);
}

// The history's options: --history lists, --alert goes with a scan, --since with --history; a
// database text that does not read is refused before anything runs, without its password.
TEST(CommandLine, ReadsTheHistorysOptions)
{
    // `since` is compared in UTC. A plain date means midnight UTC, a time with an offset is moved
    // to UTC (10:30 at +02:00 becomes 08:30), and a time without an offset is taken as UTC
    // already. A `site` of "-" expects no site at all, which is not the same as an empty one.
    const struct
    {
        const char *arguments;
        CommandLine::Mode mode;
        const char *database;
        const char *site; // "-": none given
        bool alert;
        const char *since; // ISO UTC, "" for none
    } cases[] = {
        {"--history 192.0.2.7", CommandLine::Mode::History, "", "-", false, ""},
        {"--history 192.0.2.0/24 --format csv --since 2026-03-01", CommandLine::Mode::History, "", "-", false,
         "2026-03-01T00:00:00Z"},
        {"--history 192.0.2.0 --since 2026-03-01T10:30:00+02:00 --site north", CommandLine::Mode::History, "", "north",
         false, "2026-03-01T08:30:00Z"},
        {"--history 192.0.2.0 --since=2026-03-01T10:30:00", CommandLine::Mode::History, "", "-", false,
         "2026-03-01T10:30:00Z"},
        {"--scan 192.0.2.0 --alert --mac --database postgresql://u:pw@db.example/inv --site=Lab",
         CommandLine::Mode::Scan, "postgresql://u:pw@db.example/inv", "Lab", true, ""},
        {"--scan 192.0.2.0 --database /var/tmp/h.sqlite --format json", CommandLine::Mode::Scan, "/var/tmp/h.sqlite",
         "-", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandLine line = ParseCommandLine(Args(c.arguments));
        ASSERT_EQ(line.mode, c.mode) << line.error.toStdString();
        EXPECT_EQ(line.network, s("192.0.2.0"));
        EXPECT_EQ(line.database, s(c.database));
        EXPECT_EQ(line.site, std::string(c.site) == "-" ? std::optional<QString>() : std::optional(s(c.site)));
        EXPECT_EQ(line.alert, c.alert);
        EXPECT_EQ(line.since.isValid() ? line.since.toUTC().toString(Qt::ISODate) : QString(), s(c.since));
    }

    // Each refusal expects its exact text. An impossible calendar day is refused like a word, and
    // --site as the last argument lacks its value.
    const struct
    {
        const char *arguments;
        const char *why;
    } refused[] = {
        {"--scan 192.0.2.0 --history 192.0.2.0", "--scan and --history cannot be given together"},
        {"--history 192.0.2.0 --alert", "--history takes no --alert: it reads what earlier scans recorded"},
        {"--history 192.0.2.0 --mac", "--history takes no --mac: it reads what earlier scans recorded"},
        {"--history 192.0.2.0 --format qrvn", "--history writes text, csv or json, not qrvn"},
        {"--scan 192.0.2.0 --alert --format qrvn", "--alert writes text, csv or json, not qrvn"},
        {"--scan 192.0.2.0 --since 2026-03-01", "--since goes with --history"},
        {"--history 192.0.2.0 --since yesterday", "--since 'yesterday' is no date: use YYYY-MM-DD or "
                                                  "YYYY-MM-DDTHH:MM:SS"},
        {"--history 192.0.2.0 --since 2026-02-30", "--since '2026-02-30' is no date: use YYYY-MM-DD or "
                                                   "YYYY-MM-DDTHH:MM:SS"},
        {"--alert", "--scan NETWORK is missing"},
        {"--history 192.0.2.0 --site", "--site needs a value"},
    };
    for (const auto &c : refused) {
        const CommandLine line = ParseCommandLine(Args(c.arguments));
        EXPECT_EQ(line.mode, CommandLine::Mode::Invalid) << c.arguments;
        EXPECT_EQ(line.error, s(c.why)) << c.arguments;
    }
    // The database text here carries port 0 and is refused. The error must quote it with the
    // password replaced by *** and the user name kept.
    const CommandLine badDatabase = ParseCommandLine(Args("--scan 192.0.2.0 --database postgresql://u:pw@h/d?port=0"));
    EXPECT_EQ(badDatabase.mode, CommandLine::Mode::Invalid);
    EXPECT_TRUE(badDatabase.error.startsWith(s("Cannot use the database \"postgresql://u:***@h/d?port=0\"")))
        << badDatabase.error.toStdString();

    // The help must carry the line for exit status 3 when --alert finds new devices.
    EXPECT_TRUE(CommandLineHelp().contains(s("3 --alert found new devices")));
}

// The step switches come from the option table: each one that has a switch is read, shown in the
// usage and explained in the help, in the table's order and at the help's column.
TEST(CommandLine, StepSwitchesAreTheOptionTablesAndReadAsBefore)
{
    // The usage is compared whole, so a change to any switch, its order or its wrapping column
    // must be made here too.
    EXPECT_EQ(
        CommandLineUsage(),
        s("Usage: quorvane --scan NETWORK [--mac] [--ports] [--dns] [--format text|csv|json|qrvn] [--output FILE]\n"
          "                [--alert] [--database URL] [--site NAME]\n"
          "       quorvane --history NETWORK [--since DATE] [--format text|csv|json] [--output FILE]\n"
          "                [--database URL] [--site NAME]\n"
          "       quorvane --help | --version\n"));
    const QString help = CommandLineHelp();
    EXPECT_TRUE(help.contains(
        s("  --scan NETWORK   the addresses to sweep, as the window's network box takes them: an address\n"
          "                   or 192.0.2.0 (its /24), a block 10.0.0.0/22 (/16 to /30), a range\n"
          "                   10.0.0.1-10.0.0.50 or 10.0.0.1-50, or several of these separated by commas\n"
          "                   (at most 65,536 addresses)\n"
          "  --mac            add MAC addresses and vendors (and the device types of the MAC library)\n"
          "  --ports          scan the management ports of the hosts found\n"
          "  --dns            look up the host names\n"
          "  --format FORMAT  text (default), csv, json, or qrvn (the window's report file)\n")))
        << help.toStdString();
    // For every OptionTable row with a command-line name, that name after a scan must turn on
    // exactly the row's flag and nothing else, and the row must have a flag and help text. Giving
    // the name twice, or with "=1", is refused with a message built from the name.
    for (const OptionRow &row : OptionTable) {
        if (!row.commandLine)
            continue;
        SCOPED_TRACE(row.commandLine);
        ASSERT_NE(row.flag, nullptr);
        ASSERT_NE(row.commandLineHelp, nullptr);
        const QString name = QLatin1String(row.commandLine);
        const CommandLine line = ParseCommandLine({s("--scan"), s("192.0.2.0"), name});
        ASSERT_EQ(line.mode, CommandLine::Mode::Scan) << line.error.toStdString();
        EXPECT_EQ(line.switches, QList<bool QrvnOptions::*>{row.flag});
        EXPECT_EQ(ParseCommandLine({s("--scan"), s("192.0.2.0"), name, name}).error, name + s(" given more than once"));
        EXPECT_EQ(ParseCommandLine({s("--scan"), s("192.0.2.0"), name + s("=1")}).error, name + s(" takes no value"));
    }
}

TEST(CommandLine, RefusesBadCommandLinesSayingWhy)
{
    // A null `why` marks a network text the scan's own checker refuses: a /8, a list that includes
    // a /15, a bare "1-50", a part above 255, a name, or five parts. The expected message then
    // comes from CheckScanText on the last argument, so both must refuse alike.
    const struct
    {
        const char *arguments;
        const char *why;
    } cases[] = {
        {"--mac", "--scan NETWORK is missing"},
        {"--scan", "--scan needs a value"},
        {"--scan=", "--scan needs a value"},
        {"--scan 192.0.2.0 --output", "--output needs a value"},
        {"--scan 192.0.2.0 --format xml", "unknown format 'xml': use text, csv, json or qrvn"},
        {"--scan 192.0.2.0 --scan 198.51.100.0", "--scan given more than once"},
        {"--scan 192.0.2.0 --mac=yes", "--mac takes no value"},
        {"--scan 192.0.2.0 --frobnicate", "unknown option '--frobnicate'"},
        {"--scan 192.0.2.0 extra", "unexpected argument 'extra'"},
        {"--scan 10.0.0.0/8", nullptr}, // the window's own message, as checked below
        {"--scan 192.0.2.1-50,10.0.0.0/15", nullptr},
        {"--scan 1-50", nullptr},
        {"--scan 192.0.300.1", nullptr}, // the window's own message for a part outside 0..255
        {"--scan host", nullptr},
        {"--scan 1.2.3.4.5", nullptr},
    };
    for (const auto &c : cases) {
        const CommandLine line = ParseCommandLine(Args(c.arguments));
        EXPECT_EQ(line.mode, CommandLine::Mode::Invalid) << c.arguments;
        EXPECT_FALSE(line.error.isEmpty()) << c.arguments;
        if (c.why) {
            EXPECT_EQ(line.error, s(c.why)) << c.arguments;
        } else {
            // The window's network box refuses the same text with the same message.
            const QString text = Args(c.arguments).last();
            EXPECT_EQ(line.error, CheckScanText(text).message) << c.arguments;
        }
    }
}

// --- Formats read back by other parsers ------------------------------------------------------------

void AddHost(HostListModel &list, const QList<QPair<QLatin1String, QString>> &cells)
{
    // appendRow(0) adds a row to group 0 and fills it with kHostRowCells empty cells, so setCell
    // can then fill cells by column caption. Cells not named stay empty.
    const int row = list.appendRow(0);
    list.appendCells(0, row, QStringList(kHostRowCells, QString()));
    for (const auto &[caption, value] : cells)
        list.setCell(0, row, caption, value);
}

// Hosts whose cells a careless writer would mangle.
void FillTrickyList(HostListModel &list)
{
    // The hosts hold a vendor with a comma and quotes, a name beginning with "=", an empty TTL, an
    // "ARP only" time, the NoMacText value, and a name with CR LF and non-ASCII letters. Together
    // these exercise quoting, escaping and number conversion.
    list.setColumns(StandardColumns());
    list.addGroup(Column::DeviceIp);
    AddHost(list, {{Column::DeviceIp, s("192.0.2.1")},
                   {Column::Time, s("3")},
                   {Column::Ttl, s("64")},
                   {Column::Status, s("Gateway")},
                   {Column::Ports, s("22,80,443")},
                   {Column::Mac, s("02-00-5E-10-00-01")},
                   {Column::MacOui, s("Acme, \"Routers\" Ltd")},
                   {Column::Dns, s("gw.example")}});
    AddHost(list, {{Column::DeviceIp, s("192.0.2.7")},
                   {Column::Time, s("ARP only")},
                   {Column::Ttl, QString()},
                   {Column::Status, s("ARP only")},
                   {Column::Mac, s("02-00-5E-10-00-07")},
                   {Column::DeviceType, s("Printer")},
                   {Column::SubType, s("Laser")},
                   {Column::Dns, s("=cmd|' /C calc'!A0")}});
    AddHost(list, {{Column::DeviceIp, s("192.0.2.9")},
                   {Column::Time, s("12")},
                   {Column::Ttl, s("128")},
                   {Column::Mac, s(NoMacText)},
                   {Column::Dns, s("line\r\nbreak \u00e9\u4e2d")}});
}

// Runs python3 with `script` on `input` and gives what it printed.
QByteArray Python(const char *script, const QByteArray &input)
{
    // The script is passed with -c and the input on standard input, and closing the write channel
    // lets the script see end of input. A start timeout (10 s), a finish timeout (20 s) or a
    // non-zero exit returns an explanatory text instead, which fails the caller's comparison.
    QProcess python;
    python.start(s("python3"), {s("-c"), s(script)});
    if (!python.waitForStarted(10000))
        return "python3 did not start";
    python.write(input);
    python.closeWriteChannel();
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return "python3 failed: " + python.readAllStandardError();
    return python.readAllStandardOutput();
}

TEST(CommandLineFormats, JsonReadsBackWithPythonsParserAsTheListHasIt)
{
    HostListModel list;
    FillTrickyList(list);
    const QDateTime when(QDate(2026, 12, 13), QTime(4, 10, 0), Qt::UTC);
    const QByteArray json = HostListJson(list, ScanFacts{s("192.0.2.0"), when, s("0.1.0.1")});
    // Python's own json module, printing what it understood in a fixed form.
    const QByteArray seen = Python(
        "import json,sys\n"
        "d=json.load(sys.stdin)\n"
        "print(d['network'], d['scan_time'], d['version'])\n"
        "for h in d['hosts']:\n"
        "  print(repr([h[k] for k in ('address','name','time_ms','ttl','status','type','subtype','ports','mac','vendor','found')]))\n",
        json);
    // In the expected lines, time and TTL texts become numbers and empty ones None, and the
    // "22,80,443" cell becomes a list of numbers. The NoMacText cell becomes None, and the host
    // whose time reads "ARP only" is found by 'arp' rather than 'echo'. The "=" name is kept
    // unchanged in JSON.
    const QString expected = s(
        "192.0.2.0 2026-12-13T04:10:00Z 0.1.0.1\n"
        "['192.0.2.1', 'gw.example', 3, 64, 'Gateway', None, None, [22, 80, 443], "
        "'02-00-5E-10-00-01', 'Acme, \"Routers\" Ltd', 'echo']\n"
        "['192.0.2.7', \"=cmd|' /C calc'!A0\", None, None, None, 'Printer', 'Laser', [], "
        "'02-00-5E-10-00-07', None, 'arp']\n"
        "['192.0.2.9', 'line\\r\\nbreak \u00e9\u4e2d', 12, 128, None, None, None, [], None, None, 'echo']\n");
    EXPECT_EQ(QString::fromUtf8(seen), expected);
}

TEST(CommandLineFormats, CsvReadsBackWithPythonsParserAsTheListHasIt)
{
    HostListModel list;
    FillTrickyList(list);
    // Columns from 1 up are written; column c is field c - 1 of each CSV record and cell c - 1 of
    // the list's row.
    QList<int> columns;
    for (int c = 1; c < list.columnTotal(); ++c)
        columns.append(c);
    const QByteArray csv = BytesFromLines(HostListCsvRecords(list, columns));
    const QByteArray seen = Python(
        "import csv,io,sys,json\n"
        "rows=list(csv.reader(io.StringIO(sys.stdin.buffer.read().decode('utf-8'),newline='')))\n"
        "print(json.dumps(rows))\n",
        csv);
    const QJsonArray rows = QJsonDocument::fromJson(seen).array();
    // One header record and three host records are expected, so the CR LF inside a name must stay
    // within its quoted field rather than start a new record.
    ASSERT_EQ(rows.size(), 4) << seen.toStdString();
    QStringList header;
    for (const QJsonValue v : rows.at(0).toArray())
        header.append(v.toString());
    for (int c : columns)
        EXPECT_EQ(header.value(c - 1), list.ColumnCaption(c));
    for (int r = 0; r < 3; ++r) {
        const QJsonArray fields = rows.at(r + 1).toArray();
        ASSERT_EQ(fields.size(), columns.size());
        for (int c : columns) {
            QString want = list.row(0, r).value(c - 1);
            // A text a spreadsheet would run as a formula is written with a leading "'".
            if (want.startsWith(u'='))
                want.prepend(u'\'');
            EXPECT_EQ(fields.at(c - 1).toString(), want) << r << " " << list.ColumnCaption(c).toStdString();
        }
    }
}

TEST(CommandLineFormats, TextIsAlignedAndLeavesOutEmptyColumns)
{
    HostListModel list;
    list.setColumns(StandardColumns());
    list.addGroup(Column::DeviceIp);
    AddHost(list, {{Column::DeviceIp, s("192.0.2.1")}, {Column::Time, s("3")}, {Column::Status, s("Gateway")}});
    AddHost(list, {{Column::DeviceIp, s("192.0.2.100")}, {Column::Time, s("12")}, {Column::Dns, s("a\nb")}});
    // Only columns with some text are printed, so TTL, MAC and the rest vanish. Each column but
    // the last is padded to its widest cell plus two spaces. For example, the nine-character ".1"
    // address is padded to the eleven of ".100" plus two, and the empty DNS cell adds five more,
    // giving nine spaces before "3". The newline inside a name prints as a space, keeping one host
    // per line.
    EXPECT_EQ(QString::fromUtf8(HostListText(list)), s("Status   Device IP    DNS  Time\n"
                                                       "Gateway  192.0.2.1         3\n"
                                                       "         192.0.2.100  a b  12\n"));
}

// --- A scan without a window, over fake engines (no packet leaves) -------------------------------

const QStringList Answering = {s("192.0.2.1"), s("192.0.2.5"), s("192.0.2.9")};

// The fake LAN's ports, each probe answered `pacingMs` after the one before: the window of a
// slow network, where each answer is its own turn of the event loop.
ConnectRunner PacedPorts(FakePorts &ports, int pacingMs)
{
    // Each pass takes every attempt the schedule hands out now, then calls idle() once so the
    // schedule can move on. It then answers the batch one at a time, `pacingMs` apart, reporting
    // each through done() and idle() so each answer is seen on its own. Stop is checked after
    // every sleep. The loop ends when the schedule is exhausted or after 20 s.
    return [&ports, pacingMs](ConnectSchedule &schedule, const ConnectLimits &, const std::atomic<bool> &stop) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stop && std::chrono::steady_clock::now() < deadline && !schedule.exhausted()) {
            std::vector<ConnectAttempt> batch;
            while (auto a = schedule.next())
                batch.push_back(*a);
            schedule.idle();
            for (const ConnectAttempt &a : batch) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pacingMs));
                if (stop)
                    return;
                // The attempt's address is a host-order number; htonl and inet_ntop turn it into
                // dotted text to match the keys of ports.open.
                in_addr in{htonl(a.address)};
                char text[INET_ADDRSTRLEN] = {};
                inet_ntop(AF_INET, &in, text, sizeof text);
                {
                    // The lookup holds ports.mutex, the lock FakePorts keeps beside its open set.
                    const std::lock_guard lock(ports.mutex);
                    schedule.done(a.id, ports.open.count({QString::fromLatin1(text), a.port}) > 0);
                }
                schedule.idle(); // reports the answer now, as a waiting runner does
            }
        }
    };
}

// A network in which the addresses in `answering` reply to pings. Its local address is Answering's
// ".5", which the results list as "This PC".
struct FakeLan
{
    QStringList answering = Answering;
    int portPacingMs = 0;
    bool history = false; // the runs keep a history in `directory`
    FakePorts ports;
    QTemporaryDir directory;
    // Starts as a granted datagram socket; a test replaces it to make the scan refuse to start.
    IcmpPermission permission{true, IcmpSocketKind::Datagram, {}};
    // Counts every probe made, from whichever sweep thread made it.
    std::atomic<int> probes{0};
    std::atomic<bool> holdSilent{false}; // an address that does not answer keeps its probe until cleared
    QList<NeighbourEntry> neighbours;    // the kernel's table after the sweep

    Engines engines()
    {
        Engines e;
        e.scan.localAddress = [] { return s("192.0.2.5"); };
        // Each probe counts itself and replies when its address is in `answering`. Its reply time
        // is the address's last number, so ".9" replies in 9 ms. While holdSilent is set, a silent
        // address waits in 1 ms steps, up to about 10 s, before it times out.
        e.scan.probe = ScanProbe{[this] { return permission; }, SweepOf([this] {
                                     return EchoProbe([this](const QString &address) {
                                         ++probes;
                                         EchoResult r;
                                         r.replied = answering.contains(address);
                                         for (int i = 0; i < 10000 && holdSilent && !r.replied; ++i)
                                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                         r.timeMs = r.replied ? address.section(u'.', 3).toInt() : -1;
                                         r.ttl = 64;
                                         r.error = r.replied ? EchoError::None : EchoError::Timeout;
                                         return r;
                                     });
                                 })};
        // Only ".1" gets a name. The answer comes 5 ms later on `context`'s event loop, so the
        // scan waits for it as for a real lookup. The abort that follows ignores the returned id.
        e.scan.reverseLookup = [](const QString &address, QObject *context, std::function<void(const QString &)> done) {
            const QString name = address == s("192.0.2.1") ? s("gw.example") : QString();
            QTimer::singleShot(5, context, [done = std::move(done), name] { done(name); });
            return 1;
        };
        e.scan.reverseAbort = [](int) {};
        e.scan.neighbours = [this] { return NeighbourDump{neighbours, {}}; };
        e.mac.localAddress = e.scan.localAddress;
        // Every address gets a MAC ending in its last number, so ".9" maps to 02-00-5E-10-00-09.
        // That shared prefix is the one the vendor file in the JSON test names.
        e.mac.resolve = [](const QStringList &addresses) {
            QHash<QString, QString> macs;
            for (const QString &a : addresses)
                macs.insert(a, s("02-00-5E-10-00-0") + a.section(u'.', 3));
            return macs;
        };
        // With a pacing, PacedPorts answers the connects slowly; otherwise FakePorts' own runner
        // answers them at once.
        e.ports.connect = portPacingMs > 0 ? PacedPorts(ports, portPacingMs) : ports.runner();
        // Settings files are read from the temporary directory, given with a trailing slash.
        e.settings.directory = directory.path() + u'/';
        e.settings.vendorListPresent = [this] { return QFile::exists(directory.path() + s("/qrvnoui.txt")); };
        // Only a FakeLan with `history` set gives the runs the file historyPath names as their
        // default database.
        if (history)
            e.history.defaultDatabase = historyPath();
        return e;
    }

    QString historyPath() const { return directory.path() + s("/QRVNHistory.sqlite"); }

    void writeFile(const char *name, const QStringList &lines) const
    {
        // WriteLineFile returns an error text, empty on success. A failing ASSERT here ends only
        // this helper, not the calling test.
        ASSERT_TRUE(WriteLineFile(directory.path() + u'/' + s(name), lines).isEmpty());
    }
};

struct HeadlessRun
{
    // Stays -1 when `done` never arrived within 20 s, so status checks fail rather than the run
    // hanging.
    int status = -1;
    QByteArray result;
    QStringList messages;
    bool hasResult = false;
};

// Parses `arguments` as the real command line would and runs HeadlessScan, collecting its messages
// and, if asked, its progress lines in memory.
HeadlessRun RunHeadless(FakeLan &lan, const char *arguments, QStringList *progress = nullptr)
{
    EnsureQtApp();
    HeadlessRun run;
    const CommandLine command = ParseCommandLine(Args(arguments));
    HeadlessScan::Output output{[&](const QString &m) { run.messages.append(m); }, nullptr};
    if (progress)
        output.progress = [progress](const QString &line) { progress->append(line); };
    HeadlessScan scan(lan.engines(), command, output);
    // The spy is made before start() because `done` may be emitted within start() itself. The
    // isEmpty check then skips waiting for a signal that already came.
    QSignalSpy done(&scan, &HeadlessScan::done);
    scan.start();
    if (done.isEmpty() && !done.wait(20000))
        return run;
    run.status = done.first().first().toInt();
    run.hasResult = scan.hasResult();
    run.result = scan.result();
    return run;
}

TEST(HeadlessScan, RunsTheAskedStepsAndWritesJson)
{
    FakeLan lan;
    lan.ports.setOpen(s("192.0.2.1"), {80, 443});
    lan.writeFile("qrvnoui.txt", {s("# vendors"), s("02-00-5E Lab Vendor")});
    lan.writeFile("QRVNMACLibrary.txt", {s("02-00-5E-10-00-09,Printer,Laser")});

    const HeadlessRun run = RunHeadless(lan, "--scan 192.0.2.0 --mac --ports --dns --format json");
    ASSERT_EQ(run.status, ExitStatus::Success) << run.messages.join(u'\n').toStdString();
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join(u'\n').toStdString();
    const QJsonObject top = QJsonDocument::fromJson(run.result).object();
    EXPECT_EQ(top.value(s("network")).toString(), s("192.0.2.0"));
    EXPECT_FALSE(top.value(s("scan_time")).toString().isEmpty());
    const QJsonArray hosts = top.value(s("hosts")).toArray();
    ASSERT_EQ(hosts.size(), 3) << run.result.toStdString();
    QStringList seen;
    for (const QJsonValue h : hosts) {
        const QJsonObject o = h.toObject();
        seen.append(
            QStringList{o.value(s("address")).toString(), o.value(s("name")).toString(),
                        QString::number(o.value(s("time_ms")).toInt()), o.value(s("status")).toString(),
                        QString::fromUtf8(QJsonDocument(o.value(s("ports")).toArray()).toJson(QJsonDocument::Compact)),
                        o.value(s("mac")).toString(), o.value(s("vendor")).toString(), o.value(s("type")).toString(),
                        o.value(s("subtype")).toString()}
                .join(u'|'));
    }
    // ".1" has its name and both open ports, 443 listed first, and ".5" is "This PC". Each MAC
    // comes from the fake resolver, and each vendor from the 02-00-5E line of qrvnoui.txt. Only
    // ".9" matches the MAC library's line, so only it gets Printer and Laser. Times are the
    // addresses' last numbers.
    EXPECT_EQ(seen, (QStringList{s("192.0.2.1|gw.example|1||[443,80]|02-00-5E-10-00-01|Lab Vendor||"),
                                 s("192.0.2.5||5|This PC|[]|02-00-5E-10-00-05|Lab Vendor||"),
                                 s("192.0.2.9||9||[]|02-00-5E-10-00-09|Lab Vendor|Printer|Laser")}));
}

TEST(HeadlessScan, SkipsWhatWasNotAskedForAndNeverWritesTheSettings)
{
    FakeLan lan;
    lan.ports.setOpen(s("192.0.2.1"), {80});
    const HeadlessRun run = RunHeadless(lan, "--scan 192.0.2.0 --format csv");
    ASSERT_EQ(run.status, ExitStatus::Success);
    // Without --ports no connect is made. The four lines are the header and the three hosts, and
    // the directory stays empty, so the run wrote no settings file.
    EXPECT_EQ(lan.ports.connects.load(), 0);
    const QStringList lines = SplitLines(QString::fromUtf8(run.result));
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(1).contains(s("192.0.2.1"))) << lines.at(1).toStdString();
    EXPECT_FALSE(lines.at(1).contains(s("02-00-5E"))) << "no MAC step without --mac";
    EXPECT_EQ(QDir(lan.directory.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// "List hosts that ignore ping" is kept in the settings file, and a scan from the command line
// follows it as the window would.
TEST(HeadlessScan, ListsHostsThatIgnorePingWhenTheSettingsSaySo)
{
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        FakeLan lan;
        // REACHABLE, confirmed just now: the kernel's own ARP answer, and no echo reply.
        lan.neighbours = {{s("192.0.2.20"), s("02-00-5E-10-00-14"), 1, 0x02, 0}};
        StoredSettings stored;
        stored.options.listArpOnlyHosts = on;
        lan.writeFile("QRVNSettings.txt", WriteSettings(stored));
        const HeadlessRun run = RunHeadless(lan, "--scan 192.0.2.0 --format csv");
        ASSERT_EQ(run.status, ExitStatus::Success) << run.messages.join(u'\n').toStdString();
        const QStringList lines = SplitLines(QString::fromUtf8(run.result));
        // With the option on, the host ".20", known only from the kernel's table, adds a fifth
        // line; with it off, that host is left out.
        EXPECT_EQ(lines.size(), on ? 5 : 4) << run.result.toStdString();
        EXPECT_EQ(QString::fromUtf8(run.result).contains(s("192.0.2.20")), on) << run.result.toStdString();
    }
}

TEST(HeadlessScan, AScanThatCannotRunFailsWithTheWindowsMessageAndNoResult)
{
    FakeLan lan;
    // A refused permission must stop the run before any probe, with the permission's own text as
    // the only message.
    lan.permission = IcmpPermission{false, IcmpSocketKind::Auto, s("Echo requests are not permitted for this user")};
    const HeadlessRun run = RunHeadless(lan, "--scan 192.0.2.0");
    EXPECT_EQ(run.status, ExitStatus::ScanFailed);
    EXPECT_FALSE(run.hasResult);
    EXPECT_EQ(run.messages, QStringList{s("Echo requests are not permitted for this user")});
    EXPECT_EQ(lan.probes.load(), 0);
}

TEST(HeadlessScan, ProgressLinesAreWrittenOnceEachAndThePortStepCounts)
{
    FakeLan lan;
    lan.ports.setOpen(s("192.0.2.1"), {22, 80});
    // Pacing the port answers 40 ms apart makes each answer its own event-loop turn, which is
    // where a repeated progress line would show.
    lan.portPacingMs = 40;
    QStringList lines;
    const HeadlessRun run = RunHeadless(lan, "--scan 192.0.2.0 --mac --ports", &lines);
    ASSERT_EQ(run.status, ExitStatus::Success) << run.messages.join(u'\n').toStdString();
    const QString all = lines.join(u'\n');

    // No line twice: a step that reports its position without a new text, or its text and
    // position one after the other, makes one line.
    EXPECT_EQ(QSet<QString>(lines.cbegin(), lines.cend()).size(), lines.size()) << all.toStdString();

    // The port step counts its probes: three hosts, six ports.
    const QRegularExpression portLine(s("^Scanning IP: (192\\.0\\.2\\.\\d+) Port: (\\d+) \\((\\d+) of (\\d+)\\)$"));
    int portLines = 0;
    int lastCount = 0;
    for (const QString &line : std::as_const(lines)) {
        // The sweep's own lines count addresses out of the 254 hosts of the /24.
        if (line.startsWith(s("Scanning..."))) {
            EXPECT_TRUE(QRegularExpression(s("^Scanning\\.\\.\\. \\(\\d+ of 254\\)$")).match(line).hasMatch())
                << line.toStdString();
            continue;
        }
        if (!line.startsWith(s("Scanning IP: ")))
            continue;
        const QRegularExpressionMatch m = portLine.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_EQ(m.captured(4).toInt(), 18) << line.toStdString();
        EXPECT_GT(m.captured(3).toInt(), lastCount) << all.toStdString();
        lastCount = m.captured(3).toInt();
        ++portLines;
    }
    EXPECT_GT(portLines, 0) << all.toStdString();
    EXPECT_EQ(lines.last(), s("Port Scanning Finished")) << all.toStdString();

    // A count above its total is shown as the total; the finished line keeps its text with no
    // count, and a zero total adds none.
    EXPECT_EQ(ProgressLineText(s("Scanning..."), 300, 254), s("Scanning... (254 of 254)"));
    EXPECT_EQ(ProgressLineText(s("Scan Finished - 3 Devices Found"), 1, 2), s("Scan Finished - 3 Devices Found"));
    EXPECT_EQ(ProgressLineText(s("Scanning IP: 192.0.2.1 Port: 22"), 0, 0), s("Scanning IP: 192.0.2.1 Port: 22"));
}

TEST(HeadlessScan, ANetworkWithNoHostsGivesTheHeaderOfEveryColumnItWouldPrint)
{
    // Text shows only the columns the asked steps could fill: Status, Device IP, Time and TTL
    // always, DNS with --dns, and type, sub type, MAC and vendor with --mac. CSV writes all ten
    // headers, ending in CR LF, whatever was asked.
    const struct
    {
        const char *arguments;
        const char *result;
    } cases[] = {
        {"--scan 192.0.2.0", "Status  Device IP  Time  TTL\n"},
        {"--scan 192.0.2.0 --dns", "Status  Device IP  DNS  Time  TTL\n"},
        {"--scan 192.0.2.0 --mac --dns --format text",
         "Status  Device IP  DNS  Time  TTL  Device Type  Sub Type  MAC  MAC OUI\n"},
        {"--scan 192.0.2.0 --format csv", "Status,Device IP,DNS,Time,TTL,Device Type,Sub Type,Ports,MAC,MAC OUI\r\n"},
        {"--scan 192.0.2.0 --mac --format csv",
         "Status,Device IP,DNS,Time,TTL,Device Type,Sub Type,Ports,MAC,MAC OUI\r\n"},
    };
    for (const auto &c : cases) {
        FakeLan lan;
        // With `answering` empty, not even the local ".5" is listed, so only the header line
        // remains.
        lan.answering.clear();
        const HeadlessRun run = RunHeadless(lan, c.arguments);
        EXPECT_EQ(run.status, ExitStatus::Success) << c.arguments << ": " << run.messages.join(u'\n').toStdString();
        EXPECT_TRUE(run.messages.isEmpty()) << c.arguments << ": " << run.messages.join(u'\n').toStdString();
        EXPECT_EQ(QString::fromUtf8(run.result), s(c.result)) << c.arguments;
    }
}

// SIGINT or SIGTERM during the sweep stops it: the hosts found so far are written, no step
// follows, and the exit status says the scan was stopped.
TEST(HeadlessScan, ASignalStopsTheSweepAndWhatItFoundIsWritten)
{
    // RunCommandLine installs the signal handlers for the whole run, so a second thread sends the
    // signal to this process itself.
    EnsureQtApp();
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        FakeLan lan;
        // Silent addresses hold their probes, so the sweep's threads stay busy and the sweep
        // cannot finish before the signal.
        lan.holdSilent = true;
        const QString out = lan.directory.path() + s("/hosts.json");
        const QStringList arguments = {s("--scan"), s("192.0.2.0"), s("--mac"), s("--format"),
                                       s("json"),   s("--output"),  out};
        // The signal comes once the sweep holds its answers and waits for the silent addresses;
        // they are let go after it, so that the sweep's threads end.
        std::thread sender([&lan, signal] {
            // Once ProbeSweep::Threads + 3 probes have started, the threads are held by silent
            // addresses. Each wait is bounded at about 10 s, so a sweep that never gets there
            // cannot hang the test.
            for (int i = 0; i < 10000 && lan.probes < ProbeSweep::Threads + 3; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            ::kill(::getpid(), signal);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            lan.holdSilent = false;
        });
        const int status = RunCommandLine(arguments, [&lan] { return lan.engines(); });
        sender.join();
        EXPECT_EQ(status, ExitStatus::Stopped);
        // Fewer than 254 probes shows the sweep stopped early; the empty MACs show that the --mac
        // step after the sweep did not run.
        EXPECT_LT(lan.probes.load(), 254);
        QFile written(out);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        QStringList found;
        QStringList macs;
        for (const QJsonValue h : QJsonDocument::fromJson(written.readAll()).object().value(s("hosts")).toArray()) {
            found.append(h.toObject().value(s("address")).toString());
            macs.append(h.toObject().value(s("mac")).toString());
        }
        EXPECT_EQ(found, Answering);
        EXPECT_EQ(macs, QStringList(3, QString()));
    }
    // The handlers are gone with the run: the signal's own action is back.
    struct sigaction now = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(HeadlessScan, TheWholeRunKeepsToOneScanAtATimeAndReplacesTheOutputFile)
{
    EnsureQtApp();
    FakeLan lan;
    const QString out = lan.directory.path() + s("/hosts.json");
    const QStringList arguments = {s("--scan"), s("192.0.2.0"), s("--format"), s("json"), s("--output"), out};
    // Each run asks the same FakeLan for fresh engines, so the probe count adds up across runs.
    const auto engines = [&lan] { return lan.engines(); };

    {
        // Another run holds the lock: refused, nothing swept, nothing written.
        QLockFile other(lan.directory.path() + s("/.quorvane-scan.lock"));
        // tryLock(0) takes the lock in the settings directory at once, without waiting, as another
        // run would hold it.
        ASSERT_TRUE(other.tryLock(0));
        EXPECT_EQ(RunCommandLine(arguments, engines), ExitStatus::ScanFailed);
        EXPECT_EQ(lan.probes.load(), 0);
        EXPECT_FALSE(QFile::exists(out));
    }
    // `other` was destroyed at the end of the block, releasing the lock, so the same run now
    // succeeds.
    EXPECT_EQ(RunCommandLine(arguments, engines), ExitStatus::Success);
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(written.readAll()).object().value(s("hosts")).toArray().size(), 3);

    // An output that cannot be written fails after the scan and leaves what was there.
    const QStringList intoFolder = {s("--scan"), s("192.0.2.0"), s("--output"), lan.directory.path()};
    // The output path is the temporary directory itself, which cannot be opened as a file.
    EXPECT_EQ(RunCommandLine(intoFolder, engines), ExitStatus::ScanFailed);
    EXPECT_EQ(RunCommandLine(Args("--scan 192.0.2.0 --format yaml"), engines), ExitStatus::BadArguments);
    // A bare network is refused, not taken for a window's argument; nothing is swept.
    const int probesBefore = lan.probes.load();
    EXPECT_EQ(RunCommandLine(Args("192.0.2.0"), engines), ExitStatus::BadArguments);
    EXPECT_EQ(lan.probes.load(), probesBefore);
}

// --- The history ----------------------------------------------------------------------------------

// --alert: the first scan of a network finds every host new; the next finds none; a host that
// comes and one that goes: only the one that came. Each is told once, with exit status 3.
TEST(HeadlessScan, AlertTellsOfEachNewDeviceOnceWithItsOwnStatus)
{
    FakeLan lan;
    lan.history = true;
    // Takes the first field of each CSV record after the header, splitting records on CR LF.
    auto addresses = [](const QByteArray &csv) {
        QStringList found;
        const QStringList records = QString::fromUtf8(csv).split(s("\r\n"), Qt::SkipEmptyParts);
        for (const QString &record : records.mid(1))
            found.append(record.section(u',', 0, 0));
        return found;
    };

    HeadlessRun run = RunHeadless(lan, "--scan 192.0.2.0 --mac --alert --format csv");
    ASSERT_EQ(run.status, ExitStatus::NewDevices) << run.messages.join(u'\n').toStdString();
    EXPECT_EQ(addresses(run.result), Answering) << run.result.toStdString();
    // An alert writes new devices with its own columns, Address then MAC, Name and Vendor, not the
    // host list's.
    EXPECT_TRUE(run.result.startsWith("Address,MAC,Name,Vendor,")) << run.result.toStdString();

    run = RunHeadless(lan, "--scan 192.0.2.0 --mac --alert --format csv");
    ASSERT_EQ(run.status, ExitStatus::Success) << run.messages.join(u'\n').toStdString();
    EXPECT_EQ(addresses(run.result), QStringList());

    // ".9" is gone and ".3" is new, so only ".3" is told; in text form that is a header line and
    // one device line.
    lan.answering = {s("192.0.2.1"), s("192.0.2.5"), s("192.0.2.3")};
    run = RunHeadless(lan, "--scan 192.0.2.0 --mac --alert");
    ASSERT_EQ(run.status, ExitStatus::NewDevices) << run.messages.join(u'\n').toStdString();
    const QStringList text = QString::fromUtf8(run.result).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(text.size(), 2) << run.result.toStdString();
    EXPECT_TRUE(text.at(1).startsWith(s("192.0.2.3  02-00-5E-10-00-03"))) << text.at(1).toStdString();
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join(u'\n').toStdString();
}

// A history that cannot be written: --alert, which needs the record, fails with no list; a plain
// scan says so and still succeeds with its list.
TEST(HeadlessScan, AHistoryThatCannotBeWrittenFailsOnlyAnAlert)
{
    FakeLan lan;
    lan.history = true;
    // A directory where the history file should be makes opening the history fail.
    ASSERT_TRUE(QDir(lan.directory.path()).mkpath(s("QRVNHistory.sqlite"))); // a folder where the file goes

    HeadlessRun run = RunHeadless(lan, "--scan 192.0.2.0 --alert");
    EXPECT_EQ(run.status, ExitStatus::ScanFailed);
    EXPECT_TRUE(run.result.isEmpty()) << run.result.toStdString();
    ASSERT_EQ(run.messages.size(), 1) << run.messages.join(u'\n').toStdString();
    EXPECT_TRUE(run.messages.first().startsWith(s("Cannot open the history "))) << run.messages.first().toStdString();

    run = RunHeadless(lan, "--scan 192.0.2.0");
    EXPECT_EQ(run.status, ExitStatus::Success);
    EXPECT_TRUE(run.result.contains("192.0.2.9"));
    ASSERT_EQ(run.messages.size(), 1) << run.messages.join(u'\n').toStdString();
    EXPECT_TRUE(run.messages.first().startsWith(s("Cannot open the history ")));
}

// A plain scan is recorded too (the settings may turn it off), and --history lists what the
// scans saw; --since and --site narrow it; a history that is not there is not made by reading it.
TEST(HeadlessScan, HistoryListsWhatTheScansRecorded)
{
    EnsureQtApp();
    FakeLan lan;
    lan.history = true;
    // The settings and history engines are taken once and handed to ListHistory directly, with no
    // scan involved.
    const SettingsEngines settings = lan.engines().settings;
    const HistoryEngines history = lan.engines().history;

    HistoryListing listing = ListHistory(ParseCommandLine(Args("--history 192.0.2.0")), settings, history);
    EXPECT_TRUE(listing.error.isEmpty()) << listing.error.toStdString();
    EXPECT_TRUE(listing.bytes.startsWith("Address  MAC  Name")) << listing.bytes.toStdString();
    EXPECT_EQ(listing.bytes.count('\n'), 1);
    EXPECT_FALSE(QFile::exists(lan.historyPath()));

    ASSERT_EQ(RunHeadless(lan, "--scan 192.0.2.0 --mac").status, ExitStatus::Success);
    // This scan, at site "north", sees only ".9". The history then holds ".1", ".5" and ".9" with
    // no site, plus ".9" again at north.
    lan.answering = {s("192.0.2.9")};
    ASSERT_EQ(RunHeadless(lan, "--scan 192.0.2.0 --mac --site north").status, ExitStatus::Success);

    listing = ListHistory(ParseCommandLine(Args("--history 192.0.2.0 --format json")), settings, history);
    ASSERT_TRUE(listing.error.isEmpty()) << listing.error.toStdString();
    const QJsonObject top = QJsonDocument::fromJson(listing.bytes).object();
    EXPECT_EQ(top.value(s("network")).toString(), s("192.0.2.0"));
    const QJsonArray devices = top.value(s("devices")).toArray();
    // A device per site: .9 was seen at both.
    ASSERT_EQ(devices.size(), 4) << listing.bytes.toStdString();
    QStringList seen;
    for (const QJsonValue device : devices) {
        const QJsonObject d = device.toObject();
        seen.append(d.value(s("address")).toString() + u'@' + d.value(s("site")).toString());
        EXPECT_EQ(d.value(s("scans")).toInt(), 1);
        // Each device's recorded MAC is the one the fake resolver gave its address.
        EXPECT_EQ(d.value(s("mac")).toString(),
                  s("02-00-5E-10-00-0") + d.value(s("address")).toString().section(u'.', 3));
        EXPECT_FALSE(d.value(s("firstSeen")).toString().isEmpty());
    }
    seen.sort();
    EXPECT_EQ(seen, lines({"192.0.2.1@", "192.0.2.5@", "192.0.2.9@", "192.0.2.9@north"}));

    listing = ListHistory(ParseCommandLine(Args("--history 192.0.2.0 --site north --format csv")), settings, history);
    // Two CR LFs are the header and the one device seen at "north". A --since of tomorrow's date
    // then leaves only the header line.
    EXPECT_EQ(listing.bytes.count("\r\n"), 2) << listing.bytes.toStdString();
    const QString tomorrow = QDateTime::currentDateTimeUtc().addDays(1).toString(s("yyyy-MM-dd"));
    listing = ListHistory(ParseCommandLine({s("--history"), s("192.0.2.0"), s("--since"), tomorrow}), settings,
                          history);
    EXPECT_EQ(listing.bytes.count('\n'), 1) << listing.bytes.toStdString();

    // "Record every scan" off in the settings: the scan is not recorded.
    StoredSettings stored;
    stored.options.recordScans = false;
    lan.writeFile("QRVNSettings.txt", WriteSettings(stored));
    lan.answering = {s("192.0.2.40")};
    ASSERT_EQ(RunHeadless(lan, "--scan 192.0.2.0").status, ExitStatus::Success);
    listing = ListHistory(ParseCommandLine(Args("--history 192.0.2.0 --format csv")), settings, history);
    // Five records are the header and the four earlier devices; ".40" was swept but not recorded.
    EXPECT_EQ(listing.bytes.count("\r\n"), 5) << listing.bytes.toStdString();
    EXPECT_EQ(listing.bytes.indexOf("192.0.2.40"), -1);

    // A history that cannot be read says so, never with the password.
    listing = ListHistory(
        ParseCommandLine(Args("--history 192.0.2.0 --database postgresql://u:pw@127.0.0.1:1/d?connect_timeout=1")),
        settings, history);
    EXPECT_TRUE(listing.bytes.isEmpty());
    // The database is on port 1 of the loopback address with a one-second connect timeout, and it
    // is expected not to open. The error keeps the user name but drops the password entirely,
    // unlike the *** of the parse error.
    EXPECT_TRUE(listing.error.startsWith(s("Cannot open the history postgresql://u@127.0.0.1:1/d")))
        << listing.error.toStdString();
    EXPECT_EQ(listing.error.indexOf(s("pw")), -1);
}

} // namespace
