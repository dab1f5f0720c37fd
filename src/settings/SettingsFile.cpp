#include "settings/SettingsFile.h"

#include "common/CommaText.h"
#include "common/Conversions.h"
#include "common/LineFile.h"
#include "common/QrvnError.h"
#include "common/TextSplit.h"
#include "history/PasswordFile.h"
#include "settings/OptionTable.h"
#include "settings/Themes.h"

#include <QDir>
#include <QFileInfo>

using namespace settings;

namespace {

// The largest width or height a window or column can take (Qt's QWIDGETSIZE_MAX).
constexpr int MaxPixels = 16777215;

// FirstFlagLine to LastFlagLine spans seven flag lines, and ExtraLine follows the sixteen fixed
// lines.
enum Line {
    HistoryLine = 0,
    ThemeLine = 1,
    PortsLine = 2,
    FirstFlagLine = 3,
    LastFlagLine = 9,
    LeftLine = 10,
    TopLine = 11,
    WidthLine = 12,
    HeightLine = 13,
    CaptionsLine = 14,
    WidthsLine = 15,
    ExtraLine = SettingsLineCount,
};

// Finds the OptionTable row stored on a given file line by a linear search, returning null when no
// row claims the line. It is constexpr so the static_asserts below can run it at compile time.
constexpr const OptionRow *rowOnLine(int line)
{
    for (const OptionRow &row : OptionTable) {
        if (row.kept == OptionKept::FileLine && row.line == line)
            return &row;
    }
    return nullptr;
}

constexpr bool flagLinesComplete()
{
    for (int line = FirstFlagLine; line <= LastFlagLine; ++line) {
        if (!rowOnLine(line) || !rowOnLine(line)->flag)
            return false;
    }
    return true;
}
static_assert(flagLinesComplete(), "every line from 3 to 9 holds one flag of OptionTable");
// The theme and ports lines are read into fixed fields directly, so the table must agree on which
// fields those are.
static_assert(rowOnLine(ThemeLine)->number == &QrvnOptions::theme);
static_assert(rowOnLine(PortsLine)->ports == &QrvnOptions::managementPorts);

QString flagText(bool on)
{
    // On is written as -1. ReadFlag treats any non-zero number as on, so both -1 and 1 read back
    // as on.
    return on ? QStringLiteral("-1") : QStringLiteral("0");
}

std::optional<int> readInt(const QString &text)
{
    // StrToInt reports bad text by throwing QrvnError. Turning that into an empty optional lets
    // the readers record a problem and go on.
    try {
        return common::StrToInt(text);
    } catch (const QrvnError &) {
        return std::nullopt;
    }
}

QString problem(int line, const QString &why)
{
    return QStringLiteral("line %1: %2").arg(line).arg(why);
}

QString notANumber(const QString &text)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// A field the comma text would leave bare but that holds ";" goes between double quotes.
QString portEntryText(const ports::PortEntry &entry)
{
    QString text = common::ToCommaText(entry);
    if (!text.contains(QLatin1Char(';')))
        return text;
    QStringList fields;
    for (const QString &field : entry) {
        QString one = common::ToCommaText({field});
        // A field whose comma text holds ';' and is not already quoted gets quoted here, with
        // inner double quotes doubled, because ReadPortsLine splits entries at every ';' outside
        // quotes.
        if (one.contains(QLatin1Char(';')) && !one.startsWith(QLatin1Char('"'))) {
            QString quoted = field;
            one = QLatin1Char('"') + quoted.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        }
        fields.append(one);
    }
    return fields.join(QLatin1Char(','));
}

bool isPortNumber(const QString &text)
{
    const std::optional<int> port = readInt(text);
    // Accepts only 1 to 65535; zero, a negative number or a non-number makes the entry invalid.
    return port && *port >= 1 && *port <= 65535;
}

// The line after the sixteen: "key=value" pairs in comma text. A key this version does not know
// (written by a later one) is skipped; a value that does not read keeps that option's default.
void readExtraLine(const QString &line, StoredSettings &s)
{
    for (const QString &pair : common::FromCommaText(line)) {
        // A pair without '=' is skipped. The key ends at the first '=', so a value may itself hold
        // '=', as a database URL can.
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = pair.left(equals);
        const QString value = pair.mid(equals + 1);
        // The loop does not stop at the first match, so every ExtraLine row with this key is
        // filled.
        for (const OptionRow &row : OptionTable) {
            if (row.kept != OptionKept::ExtraLine || key != QLatin1String(row.key))
                continue;
            if (row.flag) {
                if (const std::optional<bool> on = ReadFlag(value))
                    s.options.*row.flag = *on;
                else
                    s.problems.append(problem(ExtraLine, QStringLiteral("'%1' is not a flag").arg(pair)));
            } else if (row.number) {
                if (const std::optional<int> number = readInt(value))
                    s.options.*row.number = *number;
                else
                    s.problems.append(problem(ExtraLine, notANumber(pair)));
            } else if (row.text) {
                s.options.*row.text = value;
            }
        }
    }
}

} // namespace

std::optional<bool> settings::ReadFlag(const QString &text)
{
    // Numbers are tried first: "-1" and "1" are on, "0" is off. Then "True" or "false" in any
    // letter case. Anything else, such as "yes", reads as no flag.
    if (const std::optional<int> number = readInt(text))
        return *number != 0;
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

std::optional<QList<ports::PortEntry>> settings::ReadPortsLine(const QString &line)
{
    // Every entry ends at a ";" that no double quote encloses.
    QStringList entries;
    QString current;
    bool quoted = false;
    // The quote characters stay in the entry text, so FromCommaText still sees the quoting; only
    // the ';' that ends an entry is dropped.
    for (const QChar c : line) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            entries.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // Text after the last unquoted ';' never reaches entries, so a line without any such ';'
    // yields nothing.
    if (entries.isEmpty())
        return std::nullopt;
    QList<ports::PortEntry> ports;
    for (const QString &entry : std::as_const(entries)) {
        ports::PortEntry fields = common::FromCommaText(entry);
        if (fields.isEmpty() || !isPortNumber(fields.first()))
            continue; // a bad entry is dropped; the others stay
        // Earlier versions wrote a description's words as fields of their own (8080,HTTP,alternate):
        // they read back as the one description they were typed as.
        if (fields.size() > 2)
            fields = ports::PortEntry{fields.first(), fields.mid(1).join(QLatin1Char(' ')).trimmed()};
        // Prepending reverses the order: "22,SSH;80,HTTP;" reads as 80 first, then 22.
        ports.prepend(fields);
    }
    if (ports.isEmpty())
        return std::nullopt;
    return ports;
}

QString settings::WritePortsLine(const QList<ports::PortEntry> &ports)
{
    QString line;
    for (const ports::PortEntry &entry : ports)
        line += portEntryText(entry) + QLatin1Char(';');
    return line;
}

StoredSettings settings::ReadSettings(const QStringList &lines, const QrvnOptions &defaults)
{
    StoredSettings s;
    s.options = defaults;
    const int count = int(lines.size());

    if (count > HistoryLine && !lines.at(HistoryLine).isEmpty()) {
        const QString &line = lines.at(HistoryLine);
        s.history = line.contains(QLatin1Char(',')) ? common::SplitAtSeparator(line, QStringLiteral(","))
                                                    : QStringList{line};
        for (QString &entry : s.history)
            entry.replace(QLatin1Char(';'), QLatin1Char(','));
    }

    if (count > ThemeLine) {
        // -1 is "no entry selected" and survives the next close; other indexes outside the list
        // keep the default entry.
        const std::optional<int> theme = readInt(lines.at(ThemeLine));
        if (!theme)
            s.problems.append(problem(ThemeLine, notANumber(lines.at(ThemeLine))));
        else if (*theme >= -1 && *theme < int(Themes.size()))
            s.options.theme = *theme;
    }

    if (count > PortsLine && !lines.at(PortsLine).isEmpty()) {
        if (const auto ports = ReadPortsLine(lines.at(PortsLine))) {
            // A hand-edited line may name a port twice: the entry shown higher stays, as a bad
            // entry is dropped, and the next close writes each port once.
            s.options.managementPorts = ports::WithoutDuplicatePorts(*ports);
        } else
            s.problems.append(problem(PortsLine, QStringLiteral("no port entry ending in ';'")));
    }

    // The flags apply only when all seven lines exist, that is, from ten lines on. Each flag is
    // read on its own, so one bad line leaves just that option at its default.
    if (count > LastFlagLine) {
        for (int line = FirstFlagLine; line <= LastFlagLine; ++line) {
            if (const std::optional<bool> on = ReadFlag(lines.at(line)))
                s.options.*rowOnLine(line)->flag = *on;
            else
                s.problems.append(problem(line, QStringLiteral("'%1' is not a flag").arg(lines.at(line))));
        }
    }

    if (count > TopLine) {
        const std::optional<int> left = readInt(lines.at(LeftLine));
        const std::optional<int> top = readInt(lines.at(TopLine));
        // Bounded as the size is, so that a place plus a size always fits an int: the window's
        // rectangle is built from both before anyone asks whether it lies on a screen.
        const auto onDesk = [](const std::optional<int> &v) { return v && *v >= -MaxPixels && *v <= MaxPixels; };
        if (onDesk(left) && onDesk(top))
            s.position = QPoint(*left, *top);
        else if (left && top)
            s.problems.append(problem(
                onDesk(left) ? TopLine : LeftLine,
                QStringLiteral("'%1' is not a window position").arg(lines.at(onDesk(left) ? TopLine : LeftLine))));
        else
            s.problems.append(problem(left ? TopLine : LeftLine, notANumber(lines.at(left ? TopLine : LeftLine))));
    }

    if (count > HeightLine) {
        const std::optional<int> width = readInt(lines.at(WidthLine));
        const std::optional<int> height = readInt(lines.at(HeightLine));
        // Both sides must be 1 to MaxPixels. The 0 by 0 that WriteSettings puts in for a missing
        // size therefore reads back as a problem and leaves clientSize empty.
        if (width && height && *width > 0 && *height > 0 && *width <= MaxPixels && *height <= MaxPixels)
            s.clientSize = QSize(*width, *height);
        else
            s.problems.append(problem(
                WidthLine,
                QStringLiteral("'%1' by '%2' is not a window size").arg(lines.at(WidthLine), lines.at(HeightLine))));
    }

    if (count > WidthsLine && lines.at(CaptionsLine).contains(QLatin1Char(','))) {
        const QStringList captions = common::SplitAtSeparator(lines.at(CaptionsLine), QStringLiteral(","));
        const QStringList widths = common::SplitAtSeparator(lines.at(WidthsLine), QStringLiteral(","));
        QList<ColumnSetting> columns;
        for (int j = 0; j < captions.size(); ++j) {
            ColumnSetting column{captions.at(j), std::nullopt};
            // A caption with no width at its position keeps an empty width without a problem. A
            // width that is present but not between 1 and MaxPixels is reported.
            if (j < widths.size()) {
                const std::optional<int> width = readInt(widths.at(j));
                if (width && *width > 0 && *width <= MaxPixels)
                    column.width = width;
                else
                    s.problems.append(
                        problem(WidthsLine, QStringLiteral("'%1' is not a column width").arg(widths.at(j))));
            }
            columns.append(column);
        }
        s.columns = columns;
    }

    if (count > ExtraLine)
        readExtraLine(lines.at(ExtraLine), s);
    return s;
}

QStringList settings::WriteSettings(const StoredSettings &s)
{
    QStringList lines;
    lines.reserve(SettingsLineCount);
    QStringList history = s.history;
    // This reverses the history reading step: an entry's own commas become ';' so that joining the
    // entries with ',' can still be split.
    for (QString &entry : history)
        entry.replace(QLatin1Char(','), QLatin1Char(';'));
    lines.append(history.join(QLatin1Char(',')));
    lines.append(QString::number(s.options.theme));
    lines.append(WritePortsLine(s.options.managementPorts));
    for (int line = FirstFlagLine; line <= LastFlagLine; ++line)
        lines.append(flagText(s.options.*rowOnLine(line)->flag));
    // A missing position writes 0,0.
    const QPoint position = s.position.value_or(QPoint());
    const QSize size = s.clientSize.value_or(QSize(0, 0));
    lines << QString::number(position.x()) << QString::number(position.y()) << QString::number(size.width())
          << QString::number(size.height());
    QString captions;
    QString widths;
    // Every caption and every width is followed by ','; a column without a width writes 0.
    for (const ColumnSetting &column : s.columns.value_or(QList<ColumnSetting>())) {
        captions += column.caption + QLatin1Char(',');
        widths += QString::number(column.width.value_or(0)) + QLatin1Char(',');
    }
    lines << captions << widths;

    QStringList pairs;
    for (const OptionRow &row : OptionTable) {
        if (row.kept != OptionKept::ExtraLine)
            continue;
        // Every ExtraLine row is written, even at its default value. A row with neither a flag nor
        // a text is taken as a number.
        QString value = row.flag   ? flagText(s.options.*row.flag)
                        : row.text ? s.options.*row.text
                                   : QString::number(s.options.*row.number);
        // The database's password lives in the password file (StoreDatabasePassword), never here.
        if (row.text == &QrvnOptions::historyDatabase)
            value = history::DatabaseTextWithoutPassword(value);
        pairs.append(QLatin1String(row.key) + QLatin1Char('=') + value);
    }
    lines.append(common::ToCommaText(pairs));
    return lines;
}

SettingsFileRead settings::ReadSettingsFile(const QString &directory)
{
    SettingsFileRead read;
    // An empty directory or a missing file gives exists false and no lines, which ReadSettings
    // turns into the plain defaults.
    if (directory.isEmpty())
        return read;
    const QString path = QDir(directory).filePath(QLatin1String(SettingsFileName));
    if (!QFileInfo::exists(path))
        return read;
    read.exists = true;
    const common::LineFileResult file = common::ReadLineFile(path);
    // A file that exists but cannot be read keeps exists true, with no lines and the error text.
    if (file.ok)
        read.lines = file.lines;
    else
        read.error = file.error;
    return read;
}

QString settings::WriteSettingsFile(const QString &directory, const QStringList &lines)
{
    return common::WriteLineFile(QDir(directory).filePath(QLatin1String(SettingsFileName)), lines);
}

QrvnOptions settings::OptionsBeforeTheFile(QrvnOptions options, const SettingsEngines &engines)
{
    // A missing vendorListPresent counts as no list. "Resolve Manufacturer's" copies the result,
    // and ReadSettings may later overwrite it from the flag lines.
    options.vendorListPresent = engines.vendorListPresent && engines.vendorListPresent();
    options.resolveManufacturers = options.vendorListPresent;
    return options;
}
