#pragma once
#include <QList>
#include <QStringList>

// One entry of the management port list: its fields, port number first, then the description;
// fields beyond those are kept as they came.
using PortEntry = QStringList;

// The list a new installation starts with, top to bottom: 443 HTTPS, 80 HTTP, 69 tFTP,
// 23 Telnet, 22 SSH, 21 FTP.
const QList<PortEntry> &DefaultManagementPorts();
