#pragma once
#include "history/HistoryController.h"
#include "mac/MacController.h"
#include "names/NameController.h"
#include "ports/PortScanController.h"
#include "reports/ReportController.h"
#include "scan/ScanController.h"
#include "settings/SettingsFile.h"
#include "sharing/SharingEngines.h"

namespace app {

// The real I/O of every subsystem, wired in one place. The program hands in Engines::real() with
// the ICMP socket main() opened; window tests hand in local fakes, so they send no packet. A
// subsystem given no engine goes without that function; nothing falls back to a real one.
struct Engines
{
    scan::ScanEngines scan;
    sharing::SharingEngines sharing;
    ports::PortScanEngines ports;
    mac::MacEngines mac;
    reports::ReportEngines reports;
    settings::SettingsEngines settings;
    names::NameEngines names;
    history::HistoryEngines history;

    // `icmp`: the socket main() opened before it gave up the capability.
    static Engines real(const std::shared_ptr<SharedIcmpSocket> &icmp);
    // With a socket of its own (tests that run without main()).
    static Engines real();
};

} // namespace app
