#pragma once
#include "settings/Options.h"

#include <QPoint>
#include <QSize>
#include <QStringList>

#include <functional>
#include <optional>

class QObject;

namespace settings {

// QRVNSettings.txt: sixteen lines, each holding one setting at a fixed line number, and a 17th.
//
//   0  History captions joined with ","          8  "Thorough Scan" (flag)
//   1  Theme index                                9  "Always Scan Ports" (flag)
//   2  management ports, each entry + ";"        10 window left edge     11 top edge
//   3  "Full Shadow" (flag)                       12 client width         13 client height
//   4  "Do not remove results..." (flag)          14 checked visible-column captions, each + ","
//   5  "Show Ports" (flag)                        15 their column widths, each + ","
//   6  "Resolve Manufacturer's" (flag)
//   7  "Always Refresh List" (flag)
//      A History entry that is a list of ranges has "," of its own: there it is written ";"
//      (which no scan text holds), so that the line still splits at "," and a plain network
//      reads as it always has, also in earlier versions.
//   16 options added later, as comma text of key=value pairs ("listArpOnlyHosts=-1"); the
//      OptionTable rows kept as OptionKept::ExtraLine. Earlier versions read only lines 0 to 15,
//      so a file with this line still reads there (their next close drops it).
//
// A shorter file applies only the groups of lines it holds completely (History from 1 line,
// theme from 2, ports from 3, the seven flags from 10, the position from 12, the size from 14,
// the columns from 16). A value that does not read (a non-number, a flag that is neither a
// number nor "True"/"False", ports without ";", a bad port number) leaves that one setting at
// its default; everything else still applies.
inline constexpr char SettingsFileName[] = "QRVNSettings.txt";
inline constexpr int SettingsLineCount = 16; // the fixed lines; the writer adds line 16

// One piece of line 14 with the piece of line 15 at the same position.
struct ColumnSetting
{
    QString caption;
    std::optional<int> width; // none: no piece there, or one that is not a width
    bool operator==(const ColumnSetting &) const = default;
};

// What the file holds, as one value.
struct StoredSettings
{
    QStringList history;
    // Lines 1 to 9 land in their fields; every other field keeps the value it came in with.
    QrvnOptions options;
    std::optional<QPoint> position;              // lines 10, 11
    std::optional<QSize> clientSize;             // lines 12, 13
    std::optional<QList<ColumnSetting>> columns; // lines 14, 15
    // "line N: why" for every value that was left at its default.
    QStringList problems;
};

// Reads the lines of the file over `defaults` (options as they stand before the file: the
// vendor-list rule for "Resolve Manufacturer's" already applied). Never throws.
StoredSettings ReadSettings(const QStringList &lines, const QrvnOptions &defaults);

// The seventeen lines for the state at close. Only history, options, position, clientSize and
// columns are read; a missing position or size writes 0. The database is written without its
// password: StoreDatabasePassword keeps that in the password file.
QStringList WriteSettings(const StoredSettings &settings);

// A flag line: a number (non-zero is on), else "True" or "False" in any letter case.
std::optional<bool> ReadFlag(const QString &text);

// Line 2 both ways. Entries are split at every ";" outside double quotes; text after the last
// ";" is ignored; the entries are shown bottom-up, so the list comes back reversed. A field
// holding ";" or a space is written between double quotes so that it reads back whole; an entry
// of more than two fields (a description an earlier version wrote word by word) reads as its
// port and the other fields joined by spaces. ReadSettings keeps each port once.
std::optional<QList<ports::PortEntry>> ReadPortsLine(const QString &line);
QString WritePortsLine(const QList<ports::PortEntry> &ports);

// The file in a directory. Reading: the file's lines, none when it is missing; a file that
// exists but cannot be read is an error ("Cannot read ..."). Writing replaces it atomically and
// returns "Cannot write <path>: <reason>" on failure (the old file stays whole), else "".
struct SettingsFileRead
{
    bool exists = false;
    QStringList lines;
    QString error;
};
SettingsFileRead ReadSettingsFile(const QString &directory);
QString WriteSettingsFile(const QString &directory, const QStringList &lines);

// The system services the settings and options need. The program hands in the real ones
// (Engines::real); tests hand in their own. A missing one means: no settings file is read or
// written, the session is not remote, no vendor list is present.
struct SettingsEngines
{
    QString directory; // where QRVNSettings.txt lives; empty: nowhere
    // Asks whether the desktop session is a remote one; the answer comes later, on the
    // context's thread (never before the call returns).
    std::function<void(QObject *context, std::function<void(bool remote)> answer)> remoteSession;
    std::function<bool()> vendorListPresent; // the vendor list file lies beside the program
};

// The options as they stand before the settings file is read over them: "Resolve Manufacturer's"
// follows whether the vendor list is present.
QrvnOptions OptionsBeforeTheFile(QrvnOptions options, const SettingsEngines &engines);

} // namespace settings
