#pragma once
#include "hostlist/HostList.h"

#include <QHash>
#include <QString>
#include <QStringList>

class MacLibrary;

// Host-list operations of device classification and vendor naming. A row is named by its
// source position in HostListModel (group, row): grouping is display-only, so the row the user
// clicked is the row these reach. A row that does not exist throws
// QrvnError("Index out of bounds"); a cell beyond a short row throws the model's
// "List index out of bounds (n)". A failing operation leaves the list as it was.

namespace hostlist {

// The host row the host menu and the type menus act on, remembered at the right click:
// source group and row, and the clicked model column (column p shows cell p - 1).
struct SelectedHostRow
{
    int group = 0;
    int row = 0;
    int column = 0;
};

// Whether the row takes the host menu's actions: it holds more than one cell. A row that no
// scan produced (from a damaged report) may hold fewer.
bool IsClassifiableRow(const HostListModel &model, int g, int i);

enum class DeviceTypeClick {
    Removed,  // "Remove": the row was deleted
    Written,  // the caption replaced the "Device Type" cell
    Appended, // a row of fewer than two cells got the caption as a new last cell
    Nothing,  // "Remove" on a row of fewer than two cells
};

// A click in the type menu. Rows of at least two cells: "Remove" deletes the row, any other
// caption replaces the "Device Type" cell. Shorter rows: the caption is appended as a new last
// cell, except "Remove", which does nothing.
DeviceTypeClick ApplyDeviceType(HostListModel &model, int g, int i, const QString &caption);

// A click in a subtype menu: replaces the "Sub Type" cell of a row of at least two cells, or
// appends the caption to a shorter row. The "Device Type" cell keeps its text.
void ApplySubType(HostListModel &model, int g, int i, const QString &caption);

// "Clean Type": empties the "Device Type" cell; "Sub Type" is not touched.
void CleanDeviceType(HostListModel &model, int g, int i);

// "Remove IP" and the type menu's "Remove": deletes the row.
void RemoveHostRow(HostListModel &model, int g, int i);

// The text of the row's cell in model column `column` (cell column - 1), for the clipboard.
QString HostCellText(const HostListModel &model, int g, int i, int column);

// The "MAC", "Device Type" and "Sub Type" cells of a row, for the MAC association.
struct HostClassification
{
    QString mac;
    QString deviceType;
    QString subType;
};
HostClassification ReadHostClassification(const HostListModel &model, int g, int i);

// The MAC library applied to one row by its "MAC" cell: the last entry with that MAC writes its
// type and subtype into "Device Type" and "Sub Type" (a missing field writes the empty text).
// A MAC the library does not know leaves both cells alone. Returns whether the row was known.
bool ApplyMacLibraryToRow(HostListModel &model, int g, int i, const MacLibrary &library);

// The same for every row of a group, as one batch (the list repaints once). Every row is
// checked before any is written, so a short row leaves the whole group unchanged. Returns the
// number of rows the library knew.
int ApplyMacLibrary(HostListModel &model, int g, const MacLibrary &library);

// The vendor list applied to one row by its "MAC" cell: a match writes the vendor text into
// "MAC OUI", no match leaves the cell alone. The caller checks OuiListUsable() and the option.
// Returns whether a line matched.
bool ApplyVendor(HostListModel &model, int g, int i, const QStringList &ouiLines);

} // namespace hostlist

class OuiIndex;

namespace hostlist {

// What ApplyMacRetrieval wrote.
struct MacRetrievalApplied
{
    int rows = 0;    // rows that got a MAC
    int known = 0;   // of them, rows the MAC library knew
    int vendors = 0; // of them, rows the vendor list named
};

// A MAC retrieval's result written into the rows of a group, in row order, as one batch (the
// list repaints once). A row whose "Device IP" the result names gets that MAC in "MAC"; then the
// MAC library by the new MAC (as ApplyMacLibraryToRow); then, when `vendors` is given, the vendor
// list's text in "MAC OUI" (a MAC the list does not name keeps the cell). Rows the result does not
// name are left alone. Every row is checked before any is written, so a short row leaves the whole
// group unchanged. The caller checks the option and whether the vendor list is usable.
MacRetrievalApplied ApplyMacRetrieval(HostListModel &model, int g, const QHash<QString, QString> &macs,
                                      const MacLibrary &library, const OuiIndex *vendors);

} // namespace hostlist
