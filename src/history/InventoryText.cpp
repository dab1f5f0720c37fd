/*
 * Turns a list of device summaries into bytes in one of three forms: column-aligned plain text,
 * CSV, or indented JSON. The text and CSV forms share one column list (Header) and one row builder
 * (Fields), so they always have the same columns in the same order. The JSON form names its own
 * keys and also carries each device's names list, which the other two leave out. All three forms
 * format times through TimeText.
 */
#include "history/InventoryText.h"

#include "common/CommaText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace history;

namespace {

QString TimeText(const QDateTime &time)
{
    // An invalid time becomes an empty cell. A valid one is converted to UTC first, so times
    // recorded in different zones print alike.
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

// The order here must match the order Fields returns. The text form also sizes its width list from
// this count.
const QStringList Header = {QStringLiteral("Address"),    QStringLiteral("MAC"),       QStringLiteral("Name"),
                            QStringLiteral("Vendor"),     QStringLiteral("Type"),      QStringLiteral("Sub Type"),
                            QStringLiteral("First seen"), QStringLiteral("Last seen"), QStringLiteral("Scans"),
                            QStringLiteral("Addresses"),  QStringLiteral("Site")};

QStringList Fields(const DeviceSummary &d)
{
    // The addresses are joined by single blanks, so the whole list fits in one cell.
    return {d.address,
            d.mac,
            d.name,
            d.vendor,
            d.deviceType,
            d.subType,
            TimeText(d.firstSeen),
            TimeText(d.lastSeen),
            QString::number(d.scanCount),
            d.addresses.join(u' '),
            d.site};
}

QJsonArray Strings(const QStringList &list)
{
    // Keeps the list order. An empty list gives an empty JSON array.
    QJsonArray array;
    for (const QString &text : list)
        array.append(text);
    return array;
}

} // namespace

QByteArray history::InventoryText(const QVector<DeviceSummary> &devices, const QString &network, InventoryFormat format)
{
    switch (format) {
    case InventoryFormat::Text: {
        // The header is the first row, so its labels count toward the column widths too.
        QList<QStringList> rows = {Header};
        for (const DeviceSummary &d : devices)
            rows.append(Fields(d));
        QList<qsizetype> widths(Header.size(), 0);
        for (const QStringList &row : rows)
            for (qsizetype c = 0; c < row.size(); ++c)
                widths[c] = qMax(widths[c], row.at(c).size());
        QString text;
        for (const QStringList &row : rows) {
            QString line;
            // Every cell but the last is padded to its column width plus two; the last cell is
            // written as it is.
            for (qsizetype c = 0; c < row.size(); ++c)
                line += c + 1 < row.size() ? row.at(c).leftJustified(widths[c] + 2) : row.at(c);
            // A padded cell at the end would leave blanks behind.
            while (line.endsWith(u' '))
                line.chop(1);
            text += line + u'\n';
        }
        return text.toUtf8();
    }
    case InventoryFormat::Csv: {
        // Records end in CR LF, and each cell is quoted as ToCommaText decides.
        QString text = common::ToCommaText(Header) + QStringLiteral("\r\n");
        for (const DeviceSummary &d : devices)
            text += common::ToCommaText(Fields(d)) + QStringLiteral("\r\n");
        return text.toUtf8();
    }
    case InventoryFormat::Json: {
        QJsonArray array;
        for (const DeviceSummary &d : devices) {
            QJsonObject object;
            object.insert(QStringLiteral("address"), d.address);
            object.insert(QStringLiteral("mac"), d.mac);
            object.insert(QStringLiteral("name"), d.name);
            object.insert(QStringLiteral("vendor"), d.vendor);
            object.insert(QStringLiteral("type"), d.deviceType);
            object.insert(QStringLiteral("subType"), d.subType);
            object.insert(QStringLiteral("firstSeen"), TimeText(d.firstSeen));
            object.insert(QStringLiteral("lastSeen"), TimeText(d.lastSeen));
            // The count is written as a JSON number, not as text.
            object.insert(QStringLiteral("scans"), d.scanCount);
            object.insert(QStringLiteral("addresses"), Strings(d.addresses));
            object.insert(QStringLiteral("names"), Strings(d.names));
            object.insert(QStringLiteral("site"), d.site);
            array.append(object);
        }
        QJsonObject root;
        root.insert(QStringLiteral("network"), network);
        root.insert(QStringLiteral("devices"), array);
        return QJsonDocument(root).toJson(QJsonDocument::Indented);
    }
    }
    // Reached only when format holds a value outside the three enumerators; the result is then
    // empty bytes.
    return {};
}
