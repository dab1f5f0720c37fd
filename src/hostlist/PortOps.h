#pragma once
#include <QString>
#include <QStringList>

class HostListModel;
namespace ports {
struct PortScanResult;
} // namespace ports

// Host-list operations of the management port scan. They work on the rows of the first group.

namespace hostlist {

// The "Device IP" cells of the first group's rows, in row order: what a port scan probes. A list
// without a row throws QrvnError("Index out of bounds"); a row too short to hold "Device IP" or
// "Ports" throws the model's "List index out of bounds (n)". Nothing is changed.
QStringList PortScanAddresses(const HostListModel &list);

// Empties the "Ports" cell of every row of the first group, as one batch. Checked as
// PortScanAddresses is, before anything changes.
void ClearPortCells(HostListModel &list);

// Writes one row's "Ports" cell, when row `row` of the first group still holds `address`.
// Returns whether it wrote.
bool ApplyPortCell(HostListModel &list, int row, const QString &address, const QString &ports);

// Writes the "Ports" cell of every row the result names (row h for address h of the result), as
// one batch; a row that no longer holds its address is left alone. Returns the rows written.
// A row that holds its address but is too short for the cell throws QrvnError ("List index out
// of bounds (n)") before any cell changes.
int ApplyPortScan(HostListModel &list, const ports::PortScanResult &result);

} // namespace hostlist
