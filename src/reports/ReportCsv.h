#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class HostListModel;

// The host list as CSV (RFC 4180): a header row of the column captions, one record per host
// row, fields separated by ",", every record ended by CR LF, UTF-8 without a byte-order mark.
// A field holding a ",", a double quote, CR or LF is enclosed in double quotes, inner double
// quotes doubled. A field that a spreadsheet would take for a formula (starting with "=", "+",
// "-", "@", TAB or CR) gets a leading "'" so that it shows as the text it is: host names come
// from the network.

namespace reports {

QString CsvField(const QString &text);
QString CsvRecord(const QStringList &fields);

// Records for the columns at `columns` (model positions, column p showing cell p - 1; a row
// without that cell gives an empty field), every column but the grouping column 0 when
// `columns` is empty: the captions, then every row of every group.
QStringList HostListCsvRecords(const HostListModel &list, const QList<int> &columns);

// Writes the records to `path`, replacing a file whole; the empty text on success, otherwise
// "Cannot write <path>: <reason>" and the old file intact.
QString WriteCsvFile(const QString &path, const QStringList &records);

} // namespace reports
