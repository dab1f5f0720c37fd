#include "settings/SettingsFile.h"

#include "settings/OptionTable.h"

#include "ports/ManagementPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TestText.h"

using namespace ports;
using namespace settings;

namespace {

// A complete file as the writer makes it, with the given lines replaced.
QStringList fullFile(const QList<QPair<int, const char *>> &replaced = {})
{
    QStringList file = lines({"192.0.2.0", "3", "22,SSH;21,FTP;", "0", "-1", "0", "0", "0", "0", "0", "40", "30", "640",
                              "480", "Device IP,DNS,", "100,150,"});
    for (const auto &[line, text] : replaced)
        file[line] = s(text);
    return file;
}

QList<PortEntry> portList(std::initializer_list<std::pair<const char *, const char *>> entries)
{
    QList<PortEntry> result;
    for (const auto &[port, description] : entries)
        result.append({s(port), s(description)});
    return result;
}

QrvnOptions defaults()
{
    return QrvnOptions();
}

} // namespace

TEST(SettingsFile, NoFileKeepsEveryDefault)
{
    QrvnOptions before = defaults();
    before.resolveManufacturers = true; // the vendor list lies beside the program
    const StoredSettings read = ReadSettings({}, before);
    EXPECT_TRUE(read.history.isEmpty());
    EXPECT_EQ(read.options, before);
    EXPECT_EQ(read.options.theme, 0);
    EXPECT_EQ(read.options.managementPorts, DefaultManagementPorts());
    EXPECT_TRUE(read.options.keepPrevious);
    EXPECT_FALSE(read.position.has_value());
    EXPECT_FALSE(read.clientSize.has_value());
    EXPECT_FALSE(read.columns.has_value());
    EXPECT_TRUE(read.problems.isEmpty());
}

TEST(SettingsFile, HistoryLine)
{
    struct Case
    {
        const char *line0;
        QStringList history;
    };
    const QList<Case> cases = {
        {"192.168.1.0,10.0.0.0", {s("192.168.1.0"), s("10.0.0.0")}},
        {"192.168.1.0", {s("192.168.1.0")}},
        {"", {}},
        {"192.0.2.0,,10.0.0.0", {s("192.0.2.0"), QString(), s("10.0.0.0")}},
        // Ranges; a list of them keeps its own "," as ";".
        {"198.18.0.0/16,10.0.0.1-50;10.0.1.0,192.0.2.0",
         {s("198.18.0.0/16"), s("10.0.0.1-50,10.0.1.0"), s("192.0.2.0")}},
        {"10.0.0.1-50;10.0.1.0/24;10.0.5.9-10.0.6.1", {s("10.0.0.1-50,10.0.1.0/24,10.0.5.9-10.0.6.1")}},
    };
    for (const Case &c : cases) {
        const StoredSettings read = ReadSettings({s(c.line0)}, defaults());
        EXPECT_EQ(read.history, c.history) << c.line0;
        // Written back joined with "," and without a trailing ",".
        EXPECT_EQ(WriteSettings(read).at(0), s(c.line0)) << c.line0;
        // Only line 0: everything else stays at its default.
        EXPECT_EQ(read.options, defaults()) << c.line0;
        EXPECT_FALSE(read.position.has_value() || read.clientSize.has_value() || read.columns.has_value());
    }
}

TEST(SettingsFile, PortsComeBackReversedAndGoOutAsShown)
{
    // Saved with 21 first and 22 second ...
    const QString saved = WritePortsLine(portList({{"21", "FTP"}, {"22", "SSH"}}));
    EXPECT_EQ(saved, s("21,FTP;22,SSH;"));
    // ... shown with 22 above 21 at the next start ...
    const StoredSettings read = ReadSettings({QString(), s("0"), saved}, defaults());
    EXPECT_EQ(read.options.managementPorts, portList({{"22", "SSH"}, {"21", "FTP"}}));
    // ... and saved 22 first at the following close.
    EXPECT_EQ(WriteSettings(read).at(2), s("22,SSH;21,FTP;"));
}

TEST(SettingsFile, PortEntriesThatNeedQuotes)
{
    struct Case
    {
        QList<PortEntry> entries;
        const char *line;
    };
    const QList<Case> cases = {
        {portList({{"3389", "Remote Desktop"}}), "3389,\"Remote Desktop\";"},
        {portList({{"8080", "say \"hi\""}}), "8080,\"say \"\"hi\"\"\";"},
        {portList({{"8443", "a,b"}}), "8443,\"a,b\";"},
        // A ";" inside a description would end the entry: it goes between double quotes.
        {portList({{"9000", "x;y"}}), "9000,\"x;y\";"},
        {portList({{"23", ""}}), "23,;"},
    };
    for (const Case &c : cases) {
        const QString line = WritePortsLine(c.entries);
        EXPECT_EQ(line, s(c.line));
        const std::optional<QList<PortEntry>> back = ReadPortsLine(line);
        ASSERT_TRUE(back.has_value()) << c.line;
        EXPECT_EQ(*back, c.entries) << c.line;
    }
    // Text after the last ";" is ignored; the default group is no entry.
    EXPECT_EQ(ReadPortsLine(s("21,FTP;22,SSH")), std::optional(portList({{"21", "FTP"}})));
}

// A description of several words was written as fields of their own by earlier versions
// (8080,HTTP,alternate) and came back as "HTTP": it reads as the words it was typed as, and the
// next close writes it between double quotes.
TEST(SettingsFile, PortDescriptionsWithSpacesComeBackWhole)
{
    const StoredSettings older = ReadSettings(
        {QString(), s("0"), s("8080,HTTP,alternate;22,SSH;3389,Remote,,Desktop;")}, defaults());
    EXPECT_EQ(older.options.managementPorts,
              portList({{"3389", "Remote  Desktop"}, {"22", "SSH"}, {"8080", "HTTP alternate"}}));
    const QString written = WriteSettings(older).at(2);
    EXPECT_EQ(written, s("3389,\"Remote  Desktop\";22,SSH;8080,\"HTTP alternate\";"));
    EXPECT_EQ(ReadSettings({QString(), s("0"), written}, defaults()).options.managementPorts,
              portList({{"8080", "HTTP alternate"}, {"22", "SSH"}, {"3389", "Remote  Desktop"}}));

    // The round trip from the options window's "Add Port" to the next start.
    const AddPortOutcome added = AddPort(DefaultManagementPorts(), s("8080"), s("HTTP alternate"));
    ASSERT_TRUE(added.added);
    StoredSettings state;
    state.options.managementPorts = added.ports;
    const QString line = WriteSettings(state).at(2);
    EXPECT_TRUE(line.startsWith(s("8080,\"HTTP alternate\";"))) << line.toStdString();
    const QList<PortEntry> back = ReadSettings({QString(), s("0"), line}, defaults()).options.managementPorts;
    EXPECT_EQ(back.last(), (PortEntry{s("8080"), s("HTTP alternate")}));
}

// A hand-edited line that names a port twice keeps the entry shown higher.
TEST(SettingsFile, APortListedTwiceIsKeptOnce)
{
    const StoredSettings read = ReadSettings(
        {QString(), s("0"), s("22,SSH;23,Telnet;22,Secure Shell;080,Web;80,HTTP;")}, defaults());
    EXPECT_EQ(read.options.managementPorts, portList({{"80", "HTTP"}, {"22", "Secure Shell"}, {"23", "Telnet"}}));
    EXPECT_TRUE(read.problems.isEmpty());
    EXPECT_EQ(WriteSettings(read).at(2), s("80,HTTP;22,\"Secure Shell\";23,Telnet;"));
}

TEST(SettingsFile, FlagForms)
{
    struct Case
    {
        const char *text;
        std::optional<bool> flag;
    };
    const QList<Case> cases = {
        {"1", true},          {"-1", true},          {"True", true},     {"TRUE", true},        {"true", true},
        {"7", true},          {" 2", true},          {"0", false},       {"False", false},      {"false", false},
        {"-0", false},        {"yes", std::nullopt}, {"", std::nullopt}, {"1.0", std::nullopt}, {"True ", std::nullopt},
        {"on", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReadFlag(s(c.text)), c.flag) << c.text;
}

TEST(SettingsFile, SevenFlagsInLineOrderAndWrittenAsMinusOneOrZero)
{
    // Lines 3..9: Full Shadow, keep previous, Show Ports, Resolve Manufacturer's, Always Refresh,
    // Thorough, Always Scan Ports.
    const QStringList file = fullFile(
        {{3, "True"}, {4, "false"}, {5, "1"}, {6, "0"}, {7, "TRUE"}, {8, "-1"}, {9, "5"}});
    QrvnOptions before = defaults();
    before.resolveManufacturers = true;
    const StoredSettings read = ReadSettings(file, before);
    const QrvnOptions &o = read.options;
    EXPECT_TRUE(o.fullShadow);
    EXPECT_FALSE(o.keepPrevious);
    EXPECT_TRUE(o.showPorts);
    EXPECT_FALSE(o.resolveManufacturers); // the file overrides the vendor-list default
    EXPECT_TRUE(o.alwaysRefresh);
    EXPECT_TRUE(o.thorough);
    EXPECT_TRUE(o.alwaysScanPorts);
    EXPECT_EQ(WriteSettings(read).mid(3, 7), lines({"-1", "0", "-1", "0", "-1", "-1", "-1"}));
}

TEST(SettingsFile, LineCountsDecideWhatApplies)
{
    struct Case
    {
        int count;
        bool theme, ports, flags, position, size, columns;
    };
    const QList<Case> cases = {
        {1, false, false, false, false, false, false}, {2, true, false, false, false, false, false},
        {3, true, true, false, false, false, false},   {9, true, true, false, false, false, false},
        {10, true, true, true, false, false, false},   {11, true, true, true, false, false, false},
        {12, true, true, true, true, false, false},    {13, true, true, true, true, false, false},
        {14, true, true, true, true, true, false},     {15, true, true, true, true, true, false},
        {16, true, true, true, true, true, true},
    };
    for (const Case &c : cases) {
        const StoredSettings read = ReadSettings(fullFile({{3, "-1"}}).mid(0, c.count), defaults());
        EXPECT_EQ(read.history, QStringList{s("192.0.2.0")}) << c.count;
        EXPECT_EQ(read.options.theme == 3, c.theme) << c.count;
        EXPECT_EQ(read.options.managementPorts.size() == 2, c.ports) << c.count;
        EXPECT_EQ(read.options.fullShadow, c.flags) << c.count;
        EXPECT_EQ(read.position == std::optional(QPoint(40, 30)), c.position) << c.count;
        EXPECT_EQ(read.clientSize == std::optional(QSize(640, 480)), c.size) << c.count;
        EXPECT_EQ(read.columns.has_value(), c.columns) << c.count;
        EXPECT_TRUE(read.problems.isEmpty()) << c.count;
    }
}

TEST(SettingsFile, VisibleColumnsWithTheirWidths)
{
    struct Case
    {
        const char *line14;
        const char *line15;
        std::optional<QList<ColumnSetting>> columns;
    };
    const QList<Case> cases = {
        {"Device IP,DNS,", "100,150,", QList<ColumnSetting>{{s("Device IP"), 100}, {s("DNS"), 150}}},
        // A caption no column bears is read; the window ignores it.
        {"Device IP,Nothing,", "100,70,", QList<ColumnSetting>{{s("Device IP"), 100}, {s("Nothing"), 70}}},
        // A caption without a width leaves that width alone.
        {"Device IP,DNS,", "100,", QList<ColumnSetting>{{s("Device IP"), 100}, {s("DNS"), std::nullopt}}},
        // No "," in line 14: not applied.
        {"Device IP", "100,", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case &c : cases) {
        const StoredSettings read = ReadSettings(fullFile({{14, c.line14}, {15, c.line15}}), defaults());
        EXPECT_EQ(read.columns, c.columns) << c.line14 << " / " << c.line15;
    }
    StoredSettings out;
    out.columns = QList<ColumnSetting>{{s("Device IP"), 100}, {s("DNS"), 150}};
    const QStringList written = WriteSettings(out);
    EXPECT_EQ(written.at(14), s("Device IP,DNS,"));
    EXPECT_EQ(written.at(15), s("100,150,"));
    out.columns = QList<ColumnSetting>();
    EXPECT_EQ(WriteSettings(out).mid(14, 2), lines({"", ""}));
}

TEST(SettingsFile, ThemeIndex)
{
    struct Case
    {
        const char *line1;
        int theme;
        const char *writtenBack;
    };
    // -1 is "no entry selected" and is written again; other indexes outside the list (0..11, "System"
    // last) keep the default.
    for (const Case &c : {Case{"-1", -1, "-1"}, Case{"-2", 0, "0"}, Case{"11", 11, "11"}, Case{"12", 0, "0"},
                          Case{"10", 10, "10"}, Case{"7", 7, "7"}, Case{"abc", 0, "0"}}) {
        const StoredSettings read = ReadSettings({QString(), s(c.line1)}, defaults());
        EXPECT_EQ(read.options.theme, c.theme) << c.line1;
        EXPECT_EQ(WriteSettings(read).at(1), s(c.writtenBack)) << c.line1;
    }
}

// Each hand-edited bad value leaves its own setting at the default; every other line applies.
TEST(SettingsFile, HandEditedBadValuesKeepOnlyThatSettingsDefault)
{
    struct Case
    {
        int line;
        const char *bad;
        std::function<bool(const StoredSettings &)> atDefault;
    };
    const QList<Case> cases = {
        {1, "silver", [](const StoredSettings &r) { return r.options.theme == 0; }},
        {2, "21,FTP", [](const StoredSettings &r) { return r.options.managementPorts == DefaultManagementPorts(); }},
        {2, "FTP,21;;", [](const StoredSettings &r) { return r.options.managementPorts == DefaultManagementPorts(); }},
        {2, "70000,Big;",
         [](const StoredSettings &r) { return r.options.managementPorts == DefaultManagementPorts(); }},
        {3, "yes", [](const StoredSettings &r) { return !r.options.fullShadow; }},
        {4, "maybe", [](const StoredSettings &r) { return r.options.keepPrevious; }},
        {8, "", [](const StoredSettings &r) { return !r.options.thorough; }},
        {10, "left", [](const StoredSettings &r) { return !r.position.has_value(); }},
        {11, "9999999999", [](const StoredSettings &r) { return !r.position.has_value(); }},
        // Near INT_MAX: a window rectangle built from it would overflow before any screen check.
        {10, "2147483000", [](const StoredSettings &r) { return !r.position.has_value(); }},
        {11, "2147483647", [](const StoredSettings &r) { return !r.position.has_value(); }},
        {10, "-2147483648", [](const StoredSettings &r) { return !r.position.has_value(); }},
        {11, "16777216", [](const StoredSettings &r) { return !r.position.has_value(); }},
        {12, "wide", [](const StoredSettings &r) { return !r.clientSize.has_value(); }},
        {13, "-480", [](const StoredSettings &r) { return !r.clientSize.has_value(); }},
        {15, "100,x,",
         [](const StoredSettings &r) {
             return r.columns == std::optional(QList<ColumnSetting>{{s("Device IP"), 100}, {s("DNS"), std::nullopt}});
         }},
    };
    // The file these start from: theme 3, two ports, Full Shadow and Thorough on, keep-previous off.
    const QStringList good = fullFile({{3, "-1"}, {4, "0"}, {8, "-1"}});
    for (const Case &c : cases) {
        QStringList file = good;
        file[c.line] = s(c.bad);
        const StoredSettings read = ReadSettings(file, defaults());
        EXPECT_TRUE(c.atDefault(read)) << "line " << c.line << " = " << c.bad;
        EXPECT_FALSE(read.problems.isEmpty()) << c.line;
        // Everything else applied.
        EXPECT_EQ(read.history, QStringList{s("192.0.2.0")});
        if (c.line != 1) {
            EXPECT_EQ(read.options.theme, 3) << c.line;
        }
        if (c.line != 2) {
            EXPECT_EQ(read.options.managementPorts, portList({{"21", "FTP"}, {"22", "SSH"}})) << c.line;
        }
        if (c.line != 3) {
            EXPECT_TRUE(read.options.fullShadow) << c.line;
        }
        if (c.line != 4) {
            EXPECT_FALSE(read.options.keepPrevious) << c.line;
        }
        if (c.line != 8) {
            EXPECT_TRUE(read.options.thorough) << c.line;
        }
        if (c.line != 10 && c.line != 11) {
            EXPECT_EQ(read.position, std::optional(QPoint(40, 30))) << c.line;
        }
        if (c.line != 12 && c.line != 13) {
            EXPECT_EQ(read.clientSize, std::optional(QSize(640, 480))) << c.line;
        }
    }
    // The farthest places a window can have are kept.
    EXPECT_EQ(ReadSettings(fullFile({{10, "-16777215"}, {11, "16777215"}}), defaults()).position,
              std::optional(QPoint(-16777215, 16777215)));
    // A bad port entry among good ones is dropped; the good ones stay.
    const StoredSettings mixed = ReadSettings(fullFile({{2, "21,FTP;abc,X;22,SSH;"}}), defaults());
    EXPECT_EQ(mixed.options.managementPorts, portList({{"22", "SSH"}, {"21", "FTP"}}));
}

TEST(SettingsFile, WriterMakesSixteenLinesAndTheExtraOne)
{
    StoredSettings state;
    state.history = lines({"192.0.2.0", "198.51.100.0"});
    state.options.theme = 7;
    state.options.managementPorts = portList({{"22", "SSH"}, {"21", "FTP"}});
    state.options.fullShadow = true;
    state.options.showPorts = true;
    state.position = QPoint(-20, 15);
    state.clientSize = QSize(800, 600);
    state.columns = QList<ColumnSetting>{{s("Status"), 60}, {s("MAC OUI"), 120}};
    EXPECT_EQ(WriteSettings(state),
              lines({"192.0.2.0,198.51.100.0", "7", "22,SSH;21,FTP;", "-1", "-1", "-1", "0", "0", "0", "0", "-20", "15",
                     "800", "600", "Status,MAC OUI,", "60,120,",
                     // One line written in three pieces.
                     // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
                     "listArpOnlyHosts=0,askDeviceNames=-1,recordScans=-1,historyDatabase=,siteName=,keepDays=0,"
                     "alertNewDevices=0,alertByEmail=0,alertEmailAddress=,sweepRate=10000,adaptiveWait=0,"
                     "adaptiveWaitFloorMs=500,adaptiveWaitFactor=4"}));
    // What the writer makes reads back the same.
    const StoredSettings back = ReadSettings(WriteSettings(state), defaults());
    EXPECT_EQ(back.history, state.history);
    EXPECT_EQ(back.options.theme, 7);
    EXPECT_EQ(back.options.managementPorts, portList({{"21", "FTP"}, {"22", "SSH"}})); // shown bottom-up
    EXPECT_EQ(back.position, state.position);
    EXPECT_EQ(back.clientSize, state.clientSize);
    EXPECT_EQ(back.columns, state.columns);
    EXPECT_TRUE(back.problems.isEmpty());
}

TEST(SettingsFile, FileOnDisk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_FALSE(ReadSettingsFile(dir.path()).exists);
    EXPECT_FALSE(ReadSettingsFile(QString()).exists); // no directory: no file at all

    const QStringList written = fullFile();
    EXPECT_EQ(WriteSettingsFile(dir.path(), written), QString());
    QFile file(QDir(dir.path()).filePath(s("QRVNSettings.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    EXPECT_TRUE(bytes.startsWith("192.0.2.0\r\n3\r\n22,SSH;21,FTP;\r\n"));
    EXPECT_TRUE(bytes.endsWith("Device IP,DNS,\r\n100,150,\r\n"));
    const SettingsFileRead read = ReadSettingsFile(dir.path());
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read.lines, written);
    EXPECT_TRUE(read.error.isEmpty());

    // A file that cannot be replaced keeps the old one whole and says why.
    QTemporaryDir blocked;
    ASSERT_TRUE(QDir(blocked.path()).mkdir(s("QRVNSettings.txt")));
    const QString error = WriteSettingsFile(blocked.path(), written);
    EXPECT_TRUE(error.startsWith(s("Cannot write ") + QDir(blocked.path()).filePath(s("QRVNSettings.txt"))))
        << error.toStdString();
    EXPECT_TRUE(QFileInfo(QDir(blocked.path()).filePath(s("QRVNSettings.txt"))).isDir());
}

// Every option is kept somewhere or marked run-time only; a field without a row stops the build
// (the field count check in OptionTable.h). Here: the rows say the truth about the fields.
TEST(OptionTable, EachFieldHasOneTrueRow)
{
    const QrvnOptions plain;
    QSet<QString> keys, objectNames, lines;
    QList<bool QrvnOptions::*> flags;
    QList<int QrvnOptions::*> numbers;
    for (const OptionRow &row : OptionTable) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(int(row.flag != nullptr) + int(row.number != nullptr) + int(row.ports != nullptr) +
                      int(row.text != nullptr),
                  1);
        EXPECT_FALSE(keys.contains(s(row.key)));
        keys.insert(s(row.key));
        EXPECT_FALSE(QString::fromUtf8(row.caption).isEmpty());
        ASSERT_NE(row.objectName, nullptr);
        EXPECT_FALSE(objectNames.contains(s(row.objectName)));
        objectNames.insert(s(row.objectName));
        if (row.flag) {
            EXPECT_FALSE(flags.contains(row.flag));
            flags.append(row.flag);
            EXPECT_EQ(int(plain.*row.flag), row.defaultValue);
        } else if (row.number) {
            EXPECT_FALSE(numbers.contains(row.number));
            numbers.append(row.number);
            EXPECT_EQ(plain.*row.number, row.defaultValue);
        } else if (row.text) {
            EXPECT_EQ(plain.*row.text, QString());
        } else {
            EXPECT_EQ(plain.*row.ports, DefaultManagementPorts());
        }
        if (row.kept == OptionKept::FileLine) {
            EXPECT_TRUE(row.line >= 1 && row.line <= 9) << row.line;
            EXPECT_FALSE(lines.contains(QString::number(row.line)));
            lines.insert(QString::number(row.line));
        } else {
            EXPECT_EQ(row.line, -1);
        }
        if (row.kept == OptionKept::ExtraLine) {
            EXPECT_EQ(row.ports, nullptr) << "the extra line holds flags, numbers and texts";
        }
    }
    EXPECT_EQ(lines.size(), 9) << "lines 1 to 9 each hold one option";
}

// Write a value other than the default for every kept row, read it back: the row comes back and
// nothing else moves. A run-time-only row is not written: it reads back at its default.
TEST(OptionTable, EveryKeptOptionSurvivesTheFile)
{
    for (const OptionRow &row : OptionTable) {
        SCOPED_TRACE(row.key);
        QrvnOptions changed = defaults();
        if (row.flag)
            changed.*row.flag = !(changed.*row.flag);
        else if (row.number)
            changed.*row.number = row.number == &QrvnOptions::theme ? 7 : changed.*row.number + 2;
        else if (row.text)
            // What comma text and the key=value split must keep: commas, quotes, "=" and spaces.
            changed.*row.text = s("postgresql://u:p%40ss@db.example:5432/h?a=b, \"site\" one");
        else
            changed.*row.ports = portList({{"8080", "Web admin"}, {"22", "SSH"}});
        StoredSettings out;
        out.options = changed;
        const QStringList written = WriteSettings(out);
        ASSERT_EQ(written.size(), SettingsLineCount + 1);
        QrvnOptions read = ReadSettings(written, defaults()).options;
        // The port list comes back bottom-up, as it always has (shown reversed at each start).
        std::reverse(read.managementPorts.begin(), read.managementPorts.end());
        if (row.kept == OptionKept::RunTimeOnly) {
            EXPECT_EQ(read, defaults());
        } else {
            // The database comes back without its password, which the password file keeps.
            if (row.text == &QrvnOptions::historyDatabase)
                changed.historyDatabase = s("postgresql://u@db.example:5432/h?a=b, \"site\" one");
            EXPECT_EQ(read, changed);
        }
    }
}

// The line after the sixteen: earlier versions stop at line 15, so it must not change what they
// read; this version skips what it does not know there and reports a value it cannot read.
TEST(OptionTable, TheExtraLine)
{
    StoredSettings out;
    out.options.listArpOnlyHosts = true;
    out.options.askDeviceNames = false;
    out.options.siteName = s("Lab, north");
    EXPECT_EQ(
        WriteSettings(out).at(SettingsLineCount),
        s("listArpOnlyHosts=-1,askDeviceNames=0,recordScans=-1,historyDatabase=,\"siteName=Lab, north\",keepDays=0,"
          "alertNewDevices=0,alertByEmail=0,alertEmailAddress=,sweepRate=10000,adaptiveWait=0,adaptiveWaitFloorMs=500,"
          "adaptiveWaitFactor=4"));

    struct Case
    {
        const char *line;
        bool arpOnly;
        int problems;
        bool deviceNames = true; // its default: a file of an earlier version has it on
    };
    const QList<Case> cases = {
        {"listArpOnlyHosts=-1", true, 0},
        {"listArpOnlyHosts=True", true, 0},
        {"fromALaterVersion=3,listArpOnlyHosts=1,\"with space=x\"", true, 0},
        {"listArpOnlyHosts=0", false, 0},
        {"listArpOnlyHosts=maybe", false, 1},
        {"garbage without equals", false, 0},
        {"", false, 0},
        {"askDeviceNames=0", false, 0, false},
        {"listArpOnlyHosts=-1,askDeviceNames=0", true, 0, false},
        {"askDeviceNames=-1,listArpOnlyHosts=0", false, 0, true},
        {"askDeviceNames=perhaps", false, 1, true},
    };
    for (const Case &c : cases) {
        QStringList file = fullFile();
        file.append(s(c.line));
        const StoredSettings read = ReadSettings(file, defaults());
        EXPECT_EQ(read.options.listArpOnlyHosts, c.arpOnly) << c.line;
        EXPECT_EQ(read.options.askDeviceNames, c.deviceNames) << c.line;
        EXPECT_EQ(read.problems.size(), c.problems) << c.line;
        QrvnOptions rest = read.options;
        rest.listArpOnlyHosts = false;
        rest.askDeviceNames = true;
        EXPECT_EQ(rest, ReadSettings(fullFile(), defaults()).options) << c.line;
    }
}

// A file of an earlier version may hold the database's password: it is read and used for the
// run, and the next write keeps the database without it.
TEST(OptionTable, DatabasePasswordIsNeverWritten)
{
    QStringList file = fullFile();
    file.append(s("recordScans=-1,historyDatabase=postgresql://scanner:s3cret@db.example:6543/inv?sslmode=require&"
                  "password=s3cret2,siteName=north"));
    const StoredSettings read = ReadSettings(file, defaults());
    EXPECT_EQ(read.options.historyDatabase,
              s("postgresql://scanner:s3cret@db.example:6543/inv?sslmode=require&password=s3cret2"));

    const QStringList written = WriteSettings(read);
    EXPECT_FALSE(written.join(QLatin1Char('\n')).contains(s("s3cret")));
    EXPECT_EQ(ReadSettings(written, defaults()).options.historyDatabase,
              s("postgresql://scanner@db.example:6543/inv?sslmode=require"));
    EXPECT_EQ(ReadSettings(written, defaults()).options.siteName, s("north"));
}
