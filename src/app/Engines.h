#pragma once
#include "ports/PortScanController.h"
#include "mac/MacController.h"
#include "reports/ReportController.h"
#include "scan/ScanController.h"
#include "sharing/SharingController.h"
#include "settings/SettingsFile.h"

// The real I/O of every subsystem, wired in one place. The program hands in Engines::real();
// window tests hand in local fakes, so they send no packet. A subsystem given no engine goes
// without that function; nothing falls back to a real one.
struct Engines
{
    ScanEngines scan;
    SharingEngines sharing;
    PortScanEngines ports;
    MacEngines mac;
    ReportEngines reports;
    SettingsEngines settings;

    static Engines real();
};
