#pragma once
#include <QList>
#include <QString>
#include <QStringList>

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

// What "Add Port" did: the new list, or why nothing was added.
struct AddPortOutcome
{
    bool added = false;
    QString title;   // "Invalid User Input" when refused
    QString message; // what to tell the user when refused
    QList<PortEntry> ports;
};

// "Add Port": the port box text, ",", and the description box text, read as comma text into a
// new entry at the top of the list. So "8080" with "Web Admin" gives the three fields 8080, Web
// and Admin; a description in double quotes stays whole. The port box must hold a whole number
// from 1 to 65535 (blanks around it are allowed); otherwise nothing is added.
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

// Field 1 of each entry, converted. The first one that is not a decimal whole number throws
// QrvnError("'<text>' is not a valid integer value").
QList<ProbePort> ProbePortsOf(const QList<PortEntry> &ports);
