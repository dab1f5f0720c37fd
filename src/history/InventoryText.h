#pragma once
#include "history/HistoryTypes.h"

#include <QByteArray>
#include <QString>

namespace history {

// The devices of an inventory (or of one scan's new devices) as the command line writes them.
enum class InventoryFormat { Text, Csv, Json };

// Text: a header and one line per device, columns padded to their widest cell and parted by two
// blanks. CSV: the same columns in comma text, one record per line (CR LF). JSON: one object
// {"network", "devices": [...]} with every field of each device. Times are UTC in ISO 8601
// ("2026-03-01T12:00:00Z"); addresses and names are listed most recent first (joined by " " in
// text and CSV). No devices: the header alone (text, CSV) or an empty array.
QByteArray InventoryText(const QVector<DeviceSummary> &devices, const QString &network, InventoryFormat format);

} // namespace history
