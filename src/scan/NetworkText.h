#pragma once
// The network box's text: what a scan, a saved report's name and the command line accept as the
// network to sweep.
#include <QString>
#include <QtGlobal>

namespace scan {

// Why a scan request was refused. Nothing has changed when it is: not the network box, not the
// History menu, not the host list.
enum class ScanRefusal {
    None,
    Busy,            // a long operation is running already: show as the status text
    InvalidInput,    // show through Notify with `title`
    ConversionError, // show in the error box
    NotPermitted,    // ICMP may not be used: show in the error box, it says how to fix it
};

// The network box's text, checked and parsed once.
struct NetworkCheck
{
    bool ok = false;
    ScanRefusal refusal = ScanRefusal::None;
    QString title;    // "Invalid User Input" for InvalidInput
    QString message;  // the text to show when refused
    QString network;  // the normalised network text: 192.168.1.77 -> 192.168.1.0
    quint32 base = 0; // the network's .0 address, host byte order
};

// Checks the network box text and derives the network to scan. Text without "." is invalid user
// input; parts that do not convert give the conversion error; more than three "." give an
// address error quoting what was typed; a part outside 0..255 is invalid user input (it would
// wrap to another network).
NetworkCheck CheckNetworkText(const QString &text);

} // namespace scan
