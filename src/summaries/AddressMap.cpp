/*
 * Turns the first group of the host list into address-map cells and their hints, and reads the
 * list in one of two ways. ListedHosts keys rows by the integer of the last octet alone;
 * AddressInList and the one-argument AddressMapCells use it. DottedAddress parses whole IPv4 texts
 * for AddressMapNetworks and the per-network AddressMapCells. Both readings keep the first row met
 * for a number. FillFromRow copies that row's columns into the cell, and PlacedCell gives the
 * cell's grid position.
 */
#include "summaries/AddressMap.h"

#include "common/Conversions.h"
#include "hostlist/Columns.h"
#include "hostlist/HostList.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>

using namespace summaries;

namespace {

// The first row of each listed number, by number.
QHash<int, int> ListedHosts(const HostListModel &hosts)
{
    QHash<int, int> listed;
    if (hosts.groupCount() == 0)
        return listed;
    for (int i = 0; i < hosts.groupRowCount(0); ++i) {
        // StrToInt throws on a last octet that is not a decimal number, so one bad address ends
        // the whole walk; a number met again keeps its earliest row.
        const int host = common::StrToInt(LastOctet(hosts.cell(0, i, Column::DeviceIp)));
        if (!listed.contains(host))
            listed.insert(host, i);
    }
    return listed;
}

// What the hint tells of a listed row.
void FillFromRow(AddressCell &cell, const HostListModel &hosts, int row)
{
    // A row read from a report may lack a column: what it lacks stays empty.
    const hostlist::HostRow &cells = hosts.row(0, row);
    const auto cellOf = [&](QLatin1String caption) {
        // ColumnIndex counts from 1, so a result of 0 becomes -1 and gives an empty text, as does
        // a row shorter than the column's position.
        const int position = hosts.ColumnIndex(caption) - 1;
        return position >= 0 && position < cells.size() ? cells.at(position) : QString();
    };
    cell.address = cellOf(Column::DeviceIp);
    cell.name = cellOf(Column::Dns);
    cell.mac = cellOf(Column::Mac);
    cell.vendor = cellOf(Column::MacOui);
    const QString status = cellOf(Column::Status);
    cell.mark = status == QLatin1String("This PC")   ? AddressCell::ThisPc
                : status == QLatin1String("Gateway") ? AddressCell::Gateway
                                                     : AddressCell::NoMark;
}

AddressCell PlacedCell(int host)
{
    // .255 and .0 follow .254 in the free cells of the last column.
    if (host == 255)
        return AddressCell{host, AddressMapColumns - 1, 12};
    if (host == 0)
        return AddressCell{host, AddressMapColumns - 1, 13};
    // Host 23 gives column 22/22 = 1, row 0; host 254 gives column 11, row 11, which is why 255
    // and 0 take rows 12 and 13.
    return AddressCell{host, (host - 1) / AddressMapRows, (host - 1) % AddressMapRows};
}

} // namespace

QString MapNetwork::text() const
{
    // Only the upper three bytes are printed and the last always reads 0, so base 0xC0000205 also
    // gives 192.0.2.0.
    return QStringLiteral("%1.%2.%3.0").arg(base >> 24).arg((base >> 16) & 0xFF).arg((base >> 8) & 0xFF);
}

std::optional<quint32> summaries::DottedAddress(const QString &text)
{
    quint32 address = 0;
    int octets = 0;
    int digits = 0;
    int value = 0;
    for (const QChar c : text) {
        if (c.isDigit() && c.unicode() < 128) {
            value = value * 10 + (c.unicode() - '0');
            // Only ASCII digits count; more than three digits or a value above 255 fails at once,
            // so 0010 and 256 are refused while 010 reads as 10.
            if (++digits > 3 || value > 255)
                return std::nullopt;
        } else if (c == u'.' && digits > 0 && octets < 3) {
            // A dot is taken only after at least one digit and before the fourth octet, so 1..2.3
            // and 1.2.3.4. give nothing.
            address = (address << 8) | quint32(value);
            ++octets;
            digits = value = 0;
        } else {
            return std::nullopt;
        }
    }
    // An empty last octet, as in 1.2.3., or fewer than three dots, as in 1.2.3, gives nothing.
    if (digits == 0 || octets != 3)
        return std::nullopt;
    return (address << 8) | quint32(value);
}

QList<MapNetwork> summaries::AddressMapNetworks(const HostListModel &hosts)
{
    QMap<quint32, int> counts;
    if (hosts.groupCount() > 0) {
        // Masking the last byte groups addresses by /24, and QMap keeps those keys ascending,
        // which is the order of the result.
        const int column = hosts.ColumnIndex(Column::DeviceIp) - 1;
        for (int i = 0; column >= 0 && i < hosts.groupRowCount(0); ++i) {
            if (const std::optional<quint32> address = DottedAddress(hosts.row(0, i).value(column)))
                ++counts[*address & 0xFFFFFF00u];
        }
    }
    QList<MapNetwork> networks;
    networks.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        networks.append(MapNetwork{it.key(), it.value()});
    return networks;
}

QList<AddressCell> summaries::AddressMapCells(const HostListModel &hosts, quint32 base)
{
    // The first row of each listed number of this network.
    QHash<int, int> listed;
    if (hosts.groupCount() > 0) {
        const int column = hosts.ColumnIndex(Column::DeviceIp) - 1;
        for (int i = 0; column >= 0 && i < hosts.groupRowCount(0); ++i) {
            const std::optional<quint32> address = DottedAddress(hosts.row(0, i).value(column));
            // base is masked as well, so any address of the network selects it; a number seen
            // again keeps its first row.
            if (address && (*address & 0xFFFFFF00u) == (base & 0xFFFFFF00u) && !listed.contains(int(*address & 0xFF)))
                listed.insert(int(*address & 0xFF), i);
        }
    }
    QList<AddressCell> cells;
    cells.reserve(AddressMapHosts + 2);
    for (int host = 1; host <= AddressMapHosts; ++host) {
        AddressCell cell = PlacedCell(host);
        cell.listed = listed.contains(host);
        if (cell.listed)
            FillFromRow(cell, hosts, listed.value(host));
        cells.append(cell);
    }
    // The result holds 254 cells, or one or two more when .255 or .0 is listed, appended in that
    // order.
    for (const int host : {255, 0}) {
        if (!listed.contains(host))
            continue;
        AddressCell cell = PlacedCell(host);
        cell.listed = true;
        FillFromRow(cell, hosts, listed.value(host));
        cells.append(cell);
    }
    return cells;
}

QString summaries::AddressCellHint(const AddressCell &cell)
{
    if (!cell.listed)
        return QCoreApplication::translate("AddressMap", "not in the host list");
    QString first = cell.address;
    if (cell.mark == AddressCell::ThisPc)
        first += QCoreApplication::translate("AddressMap", " (This PC)");
    else if (cell.mark == AddressCell::Gateway)
        first += QCoreApplication::translate("AddressMap", " (Gateway)");
    QStringList lines{first};
    // The labels are only marked for translation here and translated in the loop, so an empty
    // value drops its whole line, label included.
    const QList<std::pair<const char *, QString>> parts = {
        {QT_TRANSLATE_NOOP("AddressMap", "Name: %1"), cell.name},
        {QT_TRANSLATE_NOOP("AddressMap", "MAC: %1"), cell.mac},
        {QT_TRANSLATE_NOOP("AddressMap", "Vendor: %1"), cell.vendor},
    };
    for (const auto &[label, value] : parts) {
        if (!value.isEmpty())
            lines.append(QCoreApplication::translate("AddressMap", label).arg(value));
    }
    return lines.join(QLatin1Char('\n'));
}

QString summaries::LastOctet(const QString &address)
{
    // Without a dot lastIndexOf gives -1 and the text starts at 0; 192.0.2.1234 gives 123.
    return address.mid(address.lastIndexOf(QLatin1Char('.')) + 1, 3);
}

bool summaries::AddressInList(const HostListModel &hosts, int host)
{
    return ListedHosts(hosts).contains(host);
}

QList<AddressCell> summaries::AddressMapCells(const HostListModel &hosts)
{
    // One walk of the list instead of one per number: the same answers, read once.
    const QHash<int, int> listed = ListedHosts(hosts);
    QList<AddressCell> cells;
    cells.reserve(AddressMapHosts);
    for (int host = 1; host <= AddressMapHosts; ++host) {
        AddressCell cell = PlacedCell(host);
        cell.listed = listed.contains(host);
        if (cell.listed)
            FillFromRow(cell, hosts, listed.value(host));
        cells.append(cell);
    }
    return cells;
}
