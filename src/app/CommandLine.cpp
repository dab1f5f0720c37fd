/*
 * Turns the program's arguments into a CommandLine. WantsCommandLine first decides between the
 * window and the command line, letting only Qt's own window options open the window.
 * ParseCommandLine then looks for help or version anywhere in the arguments before it reads the
 * rest. Each other argument must be a value option, a flag option or a switch from the option
 * table, and none may repeat. The mode rules for --scan and --history are checked next, and the
 * network text goes through the same parser as the window's network box. Usage and help are built
 * from the same option table, so its switches appear in both, and every refusal comes back as
 * Mode::Invalid with its reason.
 */
#include "app/CommandLine.h"

#include "history/DatabaseLocation.h"
#include "scan/AddressRange.h"
#include "scan/NetworkScan.h"
#include "settings/OptionTable.h"

#include <QSet>
#include <QTimeZone>

using namespace app;

namespace {

// These options take a value, either after "=" or as the next argument; the flag options below
// take none.
const QSet<QString> ValueOptions = {QStringLiteral("--scan"),     QStringLiteral("--format"),
                                    QStringLiteral("--output"),   QStringLiteral("--history"),
                                    QStringLiteral("--database"), QStringLiteral("--site"),
                                    QStringLiteral("--since")};
// --help, -h, --version and -V are listed only so they don't count as unknown: ParseCommandLine
// returns before its main loop whenever one of them is present.
const QSet<QString> FlagOptions = {QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--version"),
                                   QStringLiteral("-V"), QStringLiteral("--alert")};

// --since: a date (the start of that day, UTC) or a date and time in ISO 8601 (UTC unless it
// names an offset).
QDateTime ReadSince(const QString &text)
{
    // The size check lets only a plain YYYY-MM-DD take this path; anything longer goes to the
    // date-time parse below.
    const QDate date = QDate::fromString(text, Qt::ISODate);
    if (date.isValid() && text.size() == 10)
        return QDateTime(date, QTime(0, 0), QTimeZone::utc());
    QDateTime time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return {};
    // A time without an offset parses as local time; setting the zone relabels the same clock
    // figures as UTC without shifting them, so T12:00:00 stays 12:00 UTC. toUTC then converts one
    // that names an offset: 12:00+02:00 becomes 10:00 UTC.
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeZone(QTimeZone::utc());
    return time.toUTC();
}

// The option table's row whose command-line switch is `name`, or none.
const settings::OptionRow *SwitchRow(const QString &name)
{
    // Matches the whole option name, so "--x=1" finds the row for "--x" and is refused later for
    // taking no value. Rows without a flag never match.
    for (const settings::OptionRow &row : settings::OptionTable) {
        if (row.commandLine && row.flag && name == QLatin1String(row.commandLine))
            return &row;
    }
    return nullptr;
}

// Reverse lookup from a flag to its row, used only to name the offending switch in the --history
// refusal.
const settings::OptionRow *SwitchRowOf(bool settings::QrvnOptions::*flag)
{
    for (const settings::OptionRow &row : settings::OptionTable) {
        if (row.commandLine && row.flag == flag)
            return &row;
    }
    return nullptr;
}

// The width of the option column in the help.
constexpr int HelpOptionWidth = 17;

// leftJustified pads but never truncates: "--dns" gets 12 spaces to fill 17 columns, and a switch
// longer than 17 pushes its text to the right.
QString HelpLine(const QString &option, const QString &text)
{
    return QStringLiteral("  ") + option.leftJustified(HelpOptionWidth) + text + u'\n';
}

// Options that Qt takes for the window, with one dash or two: those that take a value (as the
// next argument or after "="), and those that stand alone.
const QSet<QString> WindowValueOptions = {QStringLiteral("platform"),
                                          QStringLiteral("platformpluginpath"),
                                          QStringLiteral("platformtheme"),
                                          QStringLiteral("plugin"),
                                          QStringLiteral("qwindowgeometry"),
                                          QStringLiteral("qwindowicon"),
                                          QStringLiteral("qwindowtitle"),
                                          QStringLiteral("session"),
                                          QStringLiteral("style"),
                                          QStringLiteral("stylesheet"),
                                          QStringLiteral("display"),
                                          QStringLiteral("geometry"),
                                          QStringLiteral("name"),
                                          QStringLiteral("title"),
                                          QStringLiteral("visual"),
                                          QStringLiteral("ncols"),
                                          QStringLiteral("cmap"),
                                          QStringLiteral("qmljsdebugger")};
const QSet<QString> WindowFlagOptions = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                         QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync")};

// "--style=fusion" gives "--style"; an argument without "=" is returned whole.
QString OptionName(const QString &argument)
{
    const qsizetype equals = argument.indexOf(u'=');
    return equals < 0 ? argument : argument.left(equals);
}

// Every refusal goes through here, so Mode::Invalid always comes with a message.
CommandLine Refused(const QString &why)
{
    CommandLine line;
    line.mode = CommandLine::Mode::Invalid;
    line.error = why;
    return line;
}

} // namespace

bool app::WantsCommandLine(const QStringList &arguments)
{
    // Only Qt's own window options (and their values) open the window. Anything else, a bare
    // network included, is the command line's to run or to refuse with usage: a window asked
    // for by mistake would abort where there is no display.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(u'-'))
            return true;
        const QString name = OptionName(argument);
        // Strips one or two dashes, so "-style" and "--style" both match "style".
        const QString bare = name.mid(name.startsWith(QLatin1String("--")) ? 2 : 1);
        if (WindowValueOptions.contains(bare)) {
            // Without "=", the next argument is this option's value and is skipped, so in
            // "-platform offscreen" the word "offscreen" doesn't count as a bare argument.
            if (argument.size() == name.size())
                ++i; // its value
            continue;
        }
        // A stand-alone window option with "=value" attached falls through to the command line.
        if (WindowFlagOptions.contains(bare) && argument.size() == name.size())
            continue;
        return true;
    }
    // Only reached when every argument was a window option; an empty list also ends here and opens
    // the window.
    return false;
}

CommandLine app::ParseCommandLine(const QStringList &arguments)
{
    // Help is searched before version, so giving both shows the help, and either wins over any
    // invalid argument.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            CommandLine help;
            help.mode = CommandLine::Mode::Help;
            return help;
        }
    }
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--version") || argument == QLatin1String("-V")) {
            CommandLine version;
            version.mode = CommandLine::Mode::Version;
            return version;
        }
    }

    CommandLine line;
    // Keyed by option name, so "--format csv --format=json" is refused as given twice.
    QSet<QString> seen;
    bool scan = false;
    bool history = false;
    QString networkText;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const QString name = OptionName(argument);
        const settings::OptionRow *switchRow = SwitchRow(name);
        if (!ValueOptions.contains(name) && !FlagOptions.contains(name) && !switchRow) {
            if (argument.startsWith(u'-'))
                return Refused(QStringLiteral("unknown option '%1'").arg(argument));
            return Refused(QStringLiteral("unexpected argument '%1'").arg(argument));
        }
        if (seen.contains(name))
            return Refused(QStringLiteral("%1 given more than once").arg(name));
        seen.insert(name);

        QString value;
        if (ValueOptions.contains(name)) {
            // The argument is longer than its name only when "=" follows; mid skips the "=".
            // "--output=" leaves an empty value, which is refused below.
            if (argument.size() > name.size()) {
                value = argument.mid(name.size() + 1);
            } else {
                if (i + 1 >= arguments.size())
                    return Refused(QStringLiteral("%1 needs a value").arg(name));
                // The next argument is taken as the value even if it starts with a dash: "--output
                // --alert" writes to a file named "--alert".
                value = arguments.at(++i);
            }
            if (value.isEmpty())
                return Refused(QStringLiteral("%1 needs a value").arg(name));
        } else if (argument.size() > name.size()) {
            // Flags and switches reject an attached value, e.g. "--alert=1".
            return Refused(QStringLiteral("%1 takes no value").arg(name));
        }

        // --scan and --history share networkText; repeating the same one was already caught by
        // `seen`.
        if (name == QLatin1String("--scan") || name == QLatin1String("--history")) {
            if (scan || history)
                return Refused(QStringLiteral("--scan and --history cannot be given together"));
            (name == QLatin1String("--scan") ? scan : history) = true;
            networkText = value;
        } else if (name == QLatin1String("--database")) {
            // The location is checked now so a bad URL is refused before anything runs; the text
            // as given is what gets stored.
            const history::LocationResult location = history::ParseDatabaseLocation(value);
            if (!location.ok)
                return Refused(location.error);
            line.database = value;
        } else if (name == QLatin1String("--site")) {
            // The optional is set whenever --site appears, even if trimming empties it.
            line.site = value.trimmed();
        } else if (name == QLatin1String("--since")) {
            line.since = ReadSince(value);
            if (!line.since.isValid())
                return Refused(
                    QStringLiteral("--since '%1' is no date: use YYYY-MM-DD or YYYY-MM-DDTHH:MM:SS").arg(value));
        } else if (name == QLatin1String("--alert")) {
            line.alert = true;
        } else if (name == QLatin1String("--format")) {
            static const QList<QPair<QString, CommandLine::Format>> formats = {
                {QStringLiteral("text"), CommandLine::Format::Text},
                {QStringLiteral("csv"), CommandLine::Format::Csv},
                {QStringLiteral("json"), CommandLine::Format::Json},
                {QStringLiteral("qrvn"), CommandLine::Format::Qrvn}};
            bool known = false;
            // Exact, case-sensitive match: "CSV" is refused. The texts are distinct, so at most
            // one matches.
            for (const auto &[text, format] : formats) {
                if (value == text) {
                    line.format = format;
                    known = true;
                }
            }
            if (!known)
                return Refused(QStringLiteral("unknown format '%1': use text, csv, json or qrvn").arg(value));
        } else if (name == QLatin1String("--output")) {
            line.output = value;
        } else if (switchRow) {
            // Switches keep command-line order; isOn only tests membership.
            line.switches.append(switchRow->flag);
        }
    }
    // ParseCommandLine on an empty list also ends here.
    if (!scan && !history)
        return Refused(QStringLiteral("--scan NETWORK is missing"));
    // What only one of the two takes.
    if (history) {
        // When both --alert and a switch are given, the message names --alert; otherwise it names
        // the first switch given.
        if (line.alert || !line.switches.isEmpty())
            return Refused(QStringLiteral("--history takes no %1: it reads what earlier scans recorded")
                               .arg(line.alert ? QStringLiteral("--alert")
                                               : QLatin1String(SwitchRowOf(line.switches.first())->commandLine)));
        if (line.format == CommandLine::Format::Qrvn)
            return Refused(QStringLiteral("--history writes text, csv or json, not qrvn"));
    } else if (line.since.isValid()) {
        return Refused(QStringLiteral("--since goes with --history"));
    } else if (line.alert && line.format == CommandLine::Format::Qrvn) {
        return Refused(QStringLiteral("--alert writes text, csv or json, not qrvn"));
    }

    // The window's network box takes the same texts through the same parser.
    const scan::RangeCheck check = scan::CheckScanText(networkText);
    // The stored network is the parser's normalised text, not the raw argument.
    if (!check.ok)
        return Refused(check.message);
    // The mode is set only after every check, so a partly filled line never leaves here marked
    // Scan or History.
    line.mode = history ? CommandLine::Mode::History : CommandLine::Mode::Scan;
    line.network = check.text;
    return line;
}

QString app::CommandLineUsage()
{
    QString switches;
    // Each table row with a command-line switch adds " [switch]" in table order and fills %1
    // below.
    for (const settings::OptionRow &row : settings::OptionTable) {
        if (row.commandLine)
            switches += QStringLiteral(" [%1]").arg(QLatin1String(row.commandLine));
    }
    return QStringLiteral("Usage: quorvane --scan NETWORK%1 [--format text|csv|json|qrvn] [--output FILE]\n"
                          "                [--alert] [--database URL] [--site NAME]\n"
                          "       quorvane --history NETWORK [--since DATE] [--format text|csv|json] [--output FILE]\n"
                          "                [--database URL] [--site NAME]\n"
                          "       quorvane --help | --version\n")
        .arg(switches);
}

QString app::CommandLineHelp()
{
    QString switchesHelp;
    for (const settings::OptionRow &row : settings::OptionTable) {
        if (row.commandLine)
            switchesHelp += HelpLine(QLatin1String(row.commandLine), QLatin1String(row.commandLineHelp));
    }
    // The table's switch lines are placed after the --scan entry. The exit statuses listed in this
    // text match the ExitStatus constants 0 to 4.
    return CommandLineUsage() +
           QStringLiteral(
               "\n"
               "Without options Quorvane opens its window. With --scan it sweeps the addresses given with ICMP\n"
               "echo and writes the hosts that answered, without a window.\n"
               "\n"
               "  --scan NETWORK   the addresses to sweep, as the window's network box takes them: an address\n"
               "                   or 192.0.2.0 (its /24), a block 10.0.0.0/22 (/16 to /30), a range\n"
               "                   10.0.0.1-10.0.0.50 or 10.0.0.1-50, or several of these separated by commas\n"
               "                   (at most 65,536 addresses)\n") +
           switchesHelp +
           QStringLiteral(
               "  --format FORMAT  text (default), csv, json, or qrvn (the window's report file)\n"
               "  --output FILE    write the result to FILE (replaced whole) instead of standard output\n"
               "  --alert          write the devices this scan saw first on the network instead of the list,\n"
               "                   and exit with status 3 when there are any\n"
               "  --history NETWORK  write every device the recorded scans of NETWORK saw: first and last\n"
               "                   seen, number of scans, addresses\n"
               "  --since DATE     with --history: only the devices seen on or after DATE (YYYY-MM-DD, or\n"
               "                   YYYY-MM-DDTHH:MM:SS; UTC)\n"
               "  --database URL   the history for this run: a file, or postgresql://user@host/database\n"
               "                   (a socket directory as ?host=/path); default: the settings' choice\n"
               "  --site NAME      the site a scan is recorded for, or whose devices --history lists\n"
               "  -h, --help       show this help\n"
               "  -V, --version    show the program version\n"
               "\n"
               "The options of the window's settings file apply (e.g. \"Thorough Scan\", \"List hosts that\n"
               "ignore ping\", the management ports). Progress goes to standard error when it is a terminal.\n"
               "Every scan is recorded in the history unless \"Record every scan\" is off (--alert records it\n"
               "anyway).\n"
               "\n"
               "SIGINT (Ctrl+C) or SIGTERM stops the sweep; the hosts found until then are written, and no\n"
               "step follows.\n"
               "\n"
               "Exit status: 0 done; 1 the scan could not run, a step of it failed, or the history could not\n"
               "be read or written; 2 bad arguments; 3 --alert found new devices; 4 stopped by SIGINT or\n"
               "SIGTERM (what was found is written).\n");
}
