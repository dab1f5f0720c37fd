#pragma once
#include "settings/Options.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

// The command line of a scan without a window:
//   quorvane --scan NETWORK [--mac] [--ports] [--dns] [--format text|csv|json|qrvn] [--output FILE]
//            [--alert] [--database URL] [--site NAME]
//   quorvane --history NETWORK [--since DATE] [--format text|csv|json] [--output FILE]
//            [--database URL] [--site NAME]
//   quorvane --help | --version
// The step switches (--mac, --ports, --dns) are the option table's (settings/OptionTable.h).
struct CommandLine
{
    enum class Mode { Window, Scan, History, Help, Version, Invalid };
    enum class Format { Text, Csv, Json, Qrvn };

    Mode mode = Mode::Window;
    QString network; // normalised: "192.0.2.0", "10.0.0.0/22", "10.0.0.1-50"
    // The option table's flags whose switch was given; the others are off for this scan.
    QList<bool settings::QrvnOptions::*> switches;
    Format format = Format::Text;
    QString output; // empty: standard output
    QString error;  // why the arguments were refused (Mode::Invalid)
    // The history: --database (checked; empty: the settings' database), --site (none: the
    // settings' site name for a scan, every site for --history).
    QString database;
    std::optional<QString> site;
    bool alert = false; // --alert: the scan is recorded and its new devices are the result
    QDateTime since;    // --since: the devices seen at or after it (UTC); invalid: all

    bool isOn(bool settings::QrvnOptions::*flag) const { return switches.contains(flag); }
};

} // namespace app

// Exit statuses of a scan without a window.
namespace ExitStatus {
inline constexpr int Success = 0;
inline constexpr int ScanFailed = 1; // the scan could not run, or a step of it failed
inline constexpr int BadArguments = 2;
inline constexpr int NewDevices = 3; // --alert: the scan found devices never seen on the network
inline constexpr int Stopped = 4;    // SIGINT or SIGTERM ended the scan; what it found was written
} // namespace ExitStatus

namespace app {

// Whether the arguments (without the program name) ask for the command line rather than the
// window: any argument but Qt's own window options (-platform NAME, --style=NAME, -reverse, ...),
// which still open the window. What the command line does not know it refuses with usage.
bool WantsCommandLine(const QStringList &arguments);

// Reads the arguments (without the program name). "--help" or "--version" anywhere wins over
// everything else. The network is what the window's network box takes (CheckScanText).
CommandLine ParseCommandLine(const QStringList &arguments);

QString CommandLineUsage();
QString CommandLineHelp();

} // namespace app
