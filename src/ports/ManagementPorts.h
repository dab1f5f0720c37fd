#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ports {

// One entry of the management port list: its fields, port number first, then the description;
// fields beyond those are kept as they came.
using PortEntry = QStringList;

// The list a new installation starts with, top to bottom: 443 HTTPS, 80 HTTP, 69 tFTP,
// 23 Telnet, 22 SSH, 21 FTP.
const QList<PortEntry> &DefaultManagementPorts();

// The one-line text of an entry and back: its fields in comma text ("21,FTP",
// "3389,\"Remote Desktop\""). An unquoted space separates fields as a "," does.
QString PortEntryText(const PortEntry &entry);
PortEntry PortEntryFromText(const QString &text);

// The TCP port an entry's port text stands for, as the scan probes it (taken modulo 65536);
// none when the text is not a decimal whole number.
std::optional<quint16> PortNumberOf(const QString &text);

// What "Add Port" did: the new list, or why nothing was added.
struct AddPortOutcome
{
    bool added = false;
    QString title;   // "Invalid User Input" when refused
    QString message; // what to tell the user when refused
    QList<PortEntry> ports;
};

// "Add Port": a new entry at the top of the list, of the port box's number and the description
// box's text as one field, spaces included ("8080" with "Web Admin" gives 8080 and Web Admin).
// A description wholly enclosed in double quotes is taken without them, as comma text reads it;
// control characters become spaces, so the entry stays on its line of the settings file. The
// port box must hold a whole number from 1 to 65535 (blanks around it are allowed) that no entry
// of the list holds yet; otherwise nothing is added and the outcome says why.
AddPortOutcome AddPort(const QList<PortEntry> &ports, const QString &portText, const QString &descriptionText);

// The order of the list after the user sorted it by a column (0 "Port", 1 "Description").
// Ports that are numbers sort by value, before any that are not; other texts sort without
// regard to case. Equal keys keep their order.
void SortPortEntries(QList<PortEntry> &ports, int column, bool descending);

// A port as the scan probes it: the entry's port text (what the "Ports" cell shows) and the
// number it converts to, taken modulo 65536 as a TCP port.
struct ProbePort
{
    QString text;
    quint16 number = 0;
    bool operator==(const ProbePort &) const = default;
};

// Field 1 of each entry, converted, each port once: an entry whose port an earlier entry already
// holds (a hand-edited settings file) is left out, so no cell reads "22,22". The first one that
// is not a decimal whole number throws QrvnError("'<text>' is not a valid integer value").
QList<ProbePort> ProbePortsOf(const QList<PortEntry> &ports);

// The list with every entry whose port an earlier entry already holds left out; the ports left
// out go to `dropped` (their texts, in list order) when it is given.
QList<PortEntry> WithoutDuplicatePorts(const QList<PortEntry> &ports, QStringList *dropped = nullptr);

} // namespace ports
