#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class HostListModel;

namespace summaries {

// The address map: the host numbers 1..254 of a /24 network in a grid of 12 columns by 22 rows,
// filled column by column (column 0 holds 1..22, column 11 holds 243..254 in its first 12 rows).
inline constexpr int AddressMapColumns = 12;
inline constexpr int AddressMapRows = 22;
inline constexpr int AddressMapHosts = 254;

struct AddressCell
{
    enum Mark { NoMark, ThisPc, Gateway }; // from the row's "Status"
    int host = 0;                          // 1..254
    int column = 0;                        // (host - 1) div 22
    int row = 0;                           // (host - 1) mod 22
    bool listed = false;
    // Of the first listed row with this number: what the map's hint names.
    QString address;
    QString name;
    QString mac;
    QString vendor;
    Mark mark = NoMark;
    bool operator==(const AddressCell &) const = default;
};

// The hint of a cell: "not in the host list", or the listed host's address (with "This PC" or
// "Gateway"), then its name, MAC and vendor, each on a line of its own where known.
QString AddressCellHint(const AddressCell &cell);

// The text after the last "." of an address (the whole text when it has none), at most 3
// characters.
QString LastOctet(const QString &address);

// Whether any row of the host list's first group has `host` as the integer value of the last
// octet of its "Device IP": the network part is not looked at. An empty list answers no.
// A last octet that is not a decimal number throws QrvnError, as any conversion of bad text does.
bool AddressInList(const HostListModel &hosts, int host);

// The 254 cells in host order, each with its place and whether its number is in the list.
QList<AddressCell> AddressMapCells(const HostListModel &hosts);

// A list that spans several /24 networks (a larger range was scanned, or results were merged)
// is shown one /24 at a time.
struct MapNetwork
{
    quint32 base = 0;     // the .0 address, host byte order
    int hosts = 0;        // rows of the first group in it
    QString text() const; // "192.0.2.0"
    bool operator==(const MapNetwork &) const = default;
};

// The /24 networks of the first group's "Device IP" values, ascending, each with its number of
// rows. A value that is not a dotted IPv4 address belongs to none.
QList<MapNetwork> AddressMapNetworks(const HostListModel &hosts);

// The cells of one /24: the rows whose "Device IP" lies in it, placed by host number. .0 and
// .255, which a range names as hosts of their own, have no place among the 254: when listed,
// 255 takes column 11 row 12 and 0 row 13 (cells after the 254); unlisted they have no cell.
QList<AddressCell> AddressMapCells(const HostListModel &hosts, quint32 base);

// The dotted IPv4 address of exactly four decimal octets, host byte order; nothing otherwise.
std::optional<quint32> DottedAddress(const QString &text);

} // namespace summaries
