#pragma once
#include "scan/ScanController.h"
#include "settings/SettingsFile.h"

// The real I/O of every subsystem, wired in one place. The program hands in Engines::real();
// window tests hand in local fakes, so they send no packet. A subsystem given no engine goes
// without that function; nothing falls back to a real one.
struct Engines
{
    ScanEngines scan;
    SettingsEngines settings;

    static Engines real();
};
