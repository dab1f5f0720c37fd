/*
 * Exports the host list as a JSON document or as an aligned text table. HostListJson walks every
 * group's rows in list order and looks up each cell by its column caption through CellOf, so the
 * export does not depend on how the columns are ordered. Placeholder cells, such as the no-MAC
 * text and the ARP-only mark, become null. Names and type suggestions come from the list's
 * DeviceNames for the row's address. HostListText first chooses which columns to show, then
 * measures every field to pad the columns, and leaves the last field unpadded.
 */
#include "reports/ReportFormats.h"

#include "hostlist/Columns.h"
#include "hostlist/HostList.h"
#include "hostlist/ScanOps.h"
#include "net/HardwareAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <algorithm>

using namespace reports;

namespace {

QJsonValue TextOrNull(const QString &text)
{
    // An empty cell gives a JSON null rather than "".
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonValue NumberOrNull(const QString &text)
{
    // Surrounding blanks are trimmed first. " 3 " gives 3, while an empty cell or any text that is
    // not a whole number gives null.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? QJsonValue(value) : QJsonValue(QJsonValue::Null);
}

// The "Ports" cell holds open ports joined with ","; anything else in it is not a port.
QJsonArray PortNumbers(const QString &cell)
{
    QJsonArray ports;
    // Empty parts are dropped and anything outside 1..65535 or not numeric is skipped. For
    // example, "22, 80,,x,70000" gives [22, 80].
    const QStringList parts = cell.split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int port = part.trimmed().toInt(&ok);
        if (ok && port > 0 && port <= 65535)
            ports.append(port);
    }
    return ports;
}

// The cell of `caption` in `row`, or empty when the list or the row has no such cell.
QString CellOf(const HostListModel &list, const hostlist::HostRow &row, const QString &caption)
{
    const int column = list.ColumnIndex(caption);
    // Column p shows cell p - 1. An index below 1 can have no cell, so it gives the empty text.
    return column >= 1 ? row.value(column - 1) : QString();
}

// Every name the host is known by, with its source, and the source of the one the "DNS" cell
// shows: a name in the cell that the host's DeviceNames do not hold came from a lookup or a report.
void InsertNames(QJsonObject &host, const QString &shown, const hostlist::DeviceNames *found)
{
    // With no DeviceNames, or none held, the shown "DNS" cell becomes the only name and is
    // labelled with the Dns source.
    QList<names::FoundName> names = found ? found->names : QList<names::FoundName>();
    if (names.isEmpty() && !shown.isEmpty())
        names << names::FoundName{shown, names::NameSource::Dns};
    QJsonArray all;
    QJsonValue source(QJsonValue::Null);
    for (const names::FoundName &n : names) {
        all.append(
            QJsonObject{{QStringLiteral("name"), n.name}, {QStringLiteral("source"), names::NameSourceText(n.source)}});
        // Only the first name matching the shown one, ignoring letter case, sets the source, so
        // later duplicates do not change it.
        if (source.isNull() && !shown.isEmpty() && n.name.compare(shown, Qt::CaseInsensitive) == 0)
            source = names::NameSourceText(n.source);
    }
    host.insert(QStringLiteral("name_source"), source);
    host.insert(QStringLiteral("names"), all);
}

} // namespace

QByteArray reports::HostListJson(const HostListModel &list, const ScanFacts &facts)
{
    // The mark is converted once, then compared against both the Status and the Time cells of each
    // row.
    const QString arpOnly = QString::fromLatin1(hostlist::ArpOnlyMark);
    QJsonArray hosts;
    for (int g = 0; g < list.groupCount(); ++g) {
        for (const hostlist::HostRow &row : list.group(g).rows) {
            // The lambda captures the current row by reference, so each call reads from the row
            // being exported.
            const auto cell = [&](QLatin1String caption) { return CellOf(list, row, caption); };
            const QString time = cell(Column::Time);
            QString mac = cell(Column::Mac);
            // The no-MAC placeholder is cleared, so TextOrNull writes null for it.
            if (mac == QLatin1String(net::NoMacText))
                mac.clear();
            QString status = cell(Column::Status);
            if (status == arpOnly)
                status.clear();
            QJsonObject host;
            host.insert(QStringLiteral("address"), cell(Column::DeviceIp));
            host.insert(QStringLiteral("name"), TextOrNull(cell(Column::Dns)));
            // The lookup is keyed by the address text and may give null. InsertNames and the
            // suggestion below both allow for that.
            const hostlist::DeviceNames *found = list.deviceNames(cell(Column::DeviceIp));
            InsertNames(host, cell(Column::Dns), found);
            // A suggestion stands only beside an empty type: a type set by hand or the MAC library wins.
            const std::optional<names::TypeSuggestion> suggestion = found && cell(Column::DeviceType).isEmpty()
                                                                        ? found->suggestion
                                                                        : std::nullopt;
            // QJsonValue() is itself null, so a missing suggestion and an empty suggested type
            // both come out as null.
            host.insert(QStringLiteral("suggested_type"), suggestion ? TextOrNull(suggestion->type) : QJsonValue());
            host.insert(QStringLiteral("suggested_subtype"),
                        suggestion ? TextOrNull(suggestion->subtype) : QJsonValue());
            host.insert(QStringLiteral("time_ms"), NumberOrNull(time));
            host.insert(QStringLiteral("ttl"), NumberOrNull(cell(Column::Ttl)));
            host.insert(QStringLiteral("status"), TextOrNull(status));
            host.insert(QStringLiteral("type"), TextOrNull(cell(Column::DeviceType)));
            host.insert(QStringLiteral("subtype"), TextOrNull(cell(Column::SubType)));
            host.insert(QStringLiteral("ports"), PortNumbers(cell(Column::Ports)));
            host.insert(QStringLiteral("mac"), TextOrNull(mac));
            host.insert(QStringLiteral("vendor"), TextOrNull(cell(Column::MacOui)));
            // "arp" is chosen only when the Time cell holds the ARP-only mark exactly. Any other
            // time, including an empty one, gives "echo".
            host.insert(QStringLiteral("found"), time == arpOnly ? QStringLiteral("arp") : QStringLiteral("echo"));
            hosts.append(host);
        }
    }
    QJsonObject top;
    top.insert(QStringLiteral("network"), facts.network);
    // Converting to a fixed offset equal to its own keeps the same instant but makes the ISO text
    // end in a numeric offset such as "+00:00".
    top.insert(QStringLiteral("scan_time"),
               facts.scanTime.isValid()
                   ? QJsonValue(facts.scanTime.toOffsetFromUtc(facts.scanTime.offsetFromUtc()).toString(Qt::ISODate))
                   : QJsonValue(QJsonValue::Null));
    top.insert(QStringLiteral("version"), facts.version);
    top.insert(QStringLiteral("hosts"), hosts);
    // Indented output uses LF line ends and UTF-8.
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

QByteArray reports::HostListText(const HostListModel &list)
{
    QList<int> columns;
    // Column 0 is the grouping column and is never shown. The IP column is kept even when every
    // row is empty there.
    const int ipColumn = list.ColumnIndex(Column::DeviceIp);
    for (int c = 1; c < list.columnTotal(); ++c) {
        bool used = c == ipColumn;
        for (int g = 0; g < list.groupCount() && !used; ++g) {
            for (const hostlist::HostRow &row : list.group(g).rows) {
                if (!row.value(c - 1).isEmpty()) {
                    used = true;
                    // The break leaves only the row loop. The `!used` test in the group loop stops
                    // the search over the other groups.
                    break;
                }
            }
        }
        if (used)
            columns.append(c);
    }

    QList<QStringList> lines;
    QStringList header;
    for (int c : columns)
        header.append(list.ColumnCaption(c));
    lines.append(header);
    for (int g = 0; g < list.groupCount(); ++g) {
        for (const hostlist::HostRow &row : list.group(g).rows) {
            QStringList fields;
            for (int c : columns) {
                // A cell is one line of the table, whatever a name server put into it.
                QString text = row.value(c - 1);
                // A name server's reply may hold line breaks or tabs. Turning them into spaces
                // keeps each host on one line and the columns aligned.
                text.replace(u'\r', u' ').replace(u'\n', u' ').replace(u'\t', u' ');
                fields.append(text);
            }
            lines.append(fields);
        }
    }

    // Every row has one field per chosen column, so indexing widths by field position stays in
    // range. The header counts toward the widths too.
    QList<qsizetype> widths(columns.size(), 0);
    for (const QStringList &fields : std::as_const(lines))
        for (qsizetype i = 0; i < fields.size(); ++i)
            widths[i] = std::max(widths[i], fields[i].size());
    QString text;
    for (const QStringList &fields : std::as_const(lines)) {
        QString line;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += QStringLiteral("  ");
            // The last field is not padded, because the padding would only add trailing blanks.
            line += i + 1 < fields.size() ? fields[i].leftJustified(widths[i]) : fields[i];
        }
        // This trims blanks that are still left, for example when the last field is empty and the
        // separator and the padded field before it end in spaces.
        while (line.endsWith(u' '))
            line.chop(1);
        text += line + u'\n';
    }
    return text.toUtf8();
}
