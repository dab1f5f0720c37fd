#include "reports/ReportCsv.h"

#include "common/LineFile.h"
#include "hostlist/HostList.h"

using namespace reports;

QString reports::CsvField(const QString &text)
{
    QString field = text;
    // Formula injection: spreadsheets run cells that begin with these characters.
    if (!field.isEmpty()) {
        const QChar first = field.front();
        if (first == u'=' || first == u'+' || first == u'-' || first == u'@' || first == u'\t' || first == u'\r')
            field.prepend(u'\'');
    }
    const bool quote = field.contains(u',') || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
    if (!quote)
        return field;
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

QString reports::CsvRecord(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    for (const QString &f : fields)
        quoted.append(CsvField(f));
    // A record of one empty field would be a blank line, which readers skip: quote it.
    if (quoted.size() == 1 && quoted.first().isEmpty())
        return QStringLiteral("\"\"");
    return quoted.join(u',');
}

QStringList reports::HostListCsvRecords(const HostListModel &list, const QList<int> &columns)
{
    QList<int> shown = columns;
    if (shown.isEmpty()) {
        for (int c = 1; c < list.columnTotal(); ++c)
            shown.append(c);
    }
    QStringList records;
    QStringList header;
    for (int c : shown)
        header.append(list.ColumnCaption(c));
    records.append(CsvRecord(header));
    for (int g = 0; g < list.groupCount(); ++g) {
        for (const hostlist::HostRow &row : list.group(g).rows) {
            QStringList fields;
            for (int c : shown)
                fields.append(c >= 1 ? row.value(c - 1) : QString());
            records.append(CsvRecord(fields));
        }
    }
    return records;
}

QString reports::WriteCsvFile(const QString &path, const QStringList &records)
{
    // A record is one "line" to the line file: CR or LF inside a quoted field stay as they are.
    return common::WriteLineFile(path, records);
}
