#pragma once
#include "settings/Options.h"

#include <array>
#include <cstddef>

namespace settings {

// One row per field of QrvnOptions: its caption, its default, where it is kept and the control
// that shows it (a text option's default is the empty text). The settings file, the options window, the ribbon switches and the command
// line's switches go through this table (a `--scan` reads the settings file), so a new option
// is added in one place.
enum class OptionKept {
    RunTimeOnly, // starts at its default on every run
    FileLine,    // one of the sixteen fixed lines of QRVNSettings.txt (`line`)
    ExtraLine,   // the "key=value" line after the sixteen, under `key`
};

struct OptionRow
{
    const char *key;     // the field's name; the key in the extra line
    const char *caption; // as the user sees it
    // Exactly one of the three fields is set.
    bool QrvnOptions::*flag = nullptr;
    int QrvnOptions::*number = nullptr;
    QList<ports::PortEntry> QrvnOptions::*ports = nullptr;
    int defaultValue = 0; // flags: 0 or 1; the port list's default is DefaultManagementPorts()
    OptionKept kept = OptionKept::RunTimeOnly;
    int line = -1;          // FileLine: the line number
    const char *objectName; // the control in the options window, or the ribbon switch
    // A flag a `--scan` takes from its own switch rather than from the settings file: the
    // switch ("--mac") and its line in the help (left out: the file's value holds).
    const char *commandLine = nullptr;
    const char *commandLineHelp = nullptr;
    // A text option (kept in the extra line as comma text); set instead of the three above.
    QString QrvnOptions::*text = nullptr;
};

inline constexpr OptionRow OptionTable[] = {
    {"alwaysRefresh", "Always Refresh List", &QrvnOptions::alwaysRefresh, nullptr, nullptr, 0, OptionKept::FileLine, 7,
     "RefreshCheck"},
    {"scanEveryMinute", "Scan Every 1 Minute", &QrvnOptions::scanEveryMinute, nullptr, nullptr, 0,
     OptionKept::RunTimeOnly, -1, "TimeScanCheck"},
    {"thorough", "Thorough Scan", &QrvnOptions::thorough, nullptr, nullptr, 0, OptionKept::FileLine, 8,
     "ThoroughCheck"},
    {"alternatePortScan", "Alternate Port Scan Method", &QrvnOptions::alternatePortScan, nullptr, nullptr, 0,
     OptionKept::RunTimeOnly, -1, "AltScanCheck"},
    {"alwaysScanPorts", "Always Scan Ports", &QrvnOptions::alwaysScanPorts, nullptr, nullptr, 0, OptionKept::FileLine,
     9, "AlwaysScanPortsCheck"},
    {"exitButtonTerminates", "Exit Button Terminates Application", &QrvnOptions::exitButtonTerminates, nullptr, nullptr,
     0, OptionKept::RunTimeOnly, -1, "ExitButtonCheck"},
    // Its default follows the vendor list (OptionsBeforeTheFile); 0 is the default without it.
    {"resolveManufacturers", "Resolve Manufacturer's", &QrvnOptions::resolveManufacturers, nullptr, nullptr, 0,
     OptionKept::FileLine, 6, "GetMACManufacturers"},
    // What the disk holds at start-up, not a choice.
    {"vendorListPresent", "OUI List Present", &QrvnOptions::vendorListPresent, nullptr, nullptr, 0,
     OptionKept::RunTimeOnly, -1, "OUIPresentLabel"},
    {"theme", "Theme", nullptr, &QrvnOptions::theme, nullptr, 0, OptionKept::FileLine, 1, "ThemeComboBox"},
    {"showSubtypes", "Show Subtypes", &QrvnOptions::showSubtypes, nullptr, nullptr, 0, OptionKept::RunTimeOnly, -1,
     "SubTypesCheckBox"},
    {"fullShadow", "Full Shadow", &QrvnOptions::fullShadow, nullptr, nullptr, 0, OptionKept::FileLine, 3,
     "FullShadowCheck"},
    {"keepPrevious", "Do not remove results of a previous scan", &QrvnOptions::keepPrevious, nullptr, nullptr, 1,
     OptionKept::FileLine, 4, "removeoldresults"},
    {"showPorts", "Show Ports", &QrvnOptions::showPorts, nullptr, nullptr, 0, OptionKept::FileLine, 5,
     "ShowPortsCheck"},
    {"vendorGrouping", "Activate Grouping", &QrvnOptions::vendorGrouping, nullptr, nullptr, 0, OptionKept::RunTimeOnly,
     -1, "MACOUIGrouping"},
    {"vendorGroupingLevel", "Level", nullptr, &QrvnOptions::vendorGroupingLevel, nullptr, 3, OptionKept::RunTimeOnly,
     -1, "MACOUILevel"},
    {"language", "Language", nullptr, &QrvnOptions::language, nullptr, 0, OptionKept::RunTimeOnly, -1,
     "LanguageComboBox"},
    {"listArpOnlyHosts", "List hosts that ignore ping", &QrvnOptions::listArpOnlyHosts, nullptr, nullptr, 0,
     OptionKept::ExtraLine, -1, "ArpOnlyCheck"},
    {"askDeviceNames", "Ask devices for their names", &QrvnOptions::askDeviceNames, nullptr, nullptr, 1,
     OptionKept::ExtraLine, -1, "DeviceNamesCheck"},
    {"recordScans", "Record every scan", &QrvnOptions::recordScans, nullptr, nullptr, 1, OptionKept::ExtraLine, -1,
     "RecordScansCheck"},
    {.key = "historyDatabase",
     .caption = "Database",
     .kept = OptionKept::ExtraLine,
     .objectName = "HistoryDatabaseEdit",
     .text = &QrvnOptions::historyDatabase},
    {.key = "siteName",
     .caption = "Site name",
     .kept = OptionKept::ExtraLine,
     .objectName = "SiteNameEdit",
     .text = &QrvnOptions::siteName},
    {"keepDays", "Keep scans for (days)", nullptr, &QrvnOptions::keepDays, nullptr, 0, OptionKept::ExtraLine, -1,
     "KeepDaysSpin"},
    {"alertNewDevices", "Tell me about new devices", &QrvnOptions::alertNewDevices, nullptr, nullptr, 0,
     OptionKept::ExtraLine, -1, "NewDevicesAlertCheck"},
    {"alertByEmail", "Send an e-mail about new devices", &QrvnOptions::alertByEmail, nullptr, nullptr, 0,
     OptionKept::ExtraLine, -1, "NewDevicesMailCheck"},
    {.key = "alertEmailAddress",
     .caption = "E-mail address for alerts",
     .kept = OptionKept::ExtraLine,
     .objectName = "AlertAddressEdit",
     .text = &QrvnOptions::alertEmailAddress},
    {"sweepRate", "Echo requests per second", nullptr, &QrvnOptions::sweepRate, nullptr, 10000, OptionKept::ExtraLine,
     -1, "SweepRateSpin"},
    {"adaptiveWait", "Adaptive wait", &QrvnOptions::adaptiveWait, nullptr, nullptr, 0, OptionKept::ExtraLine, -1,
     "AdaptiveWaitCheck"},
    {"adaptiveWaitFloorMs", "Wait at least (ms)", nullptr, &QrvnOptions::adaptiveWaitFloorMs, nullptr, 500,
     OptionKept::ExtraLine, -1, "AdaptiveFloorSpin"},
    {"adaptiveWaitFactor", "Times the slowest answer", nullptr, &QrvnOptions::adaptiveWaitFactor, nullptr, 4,
     OptionKept::ExtraLine, -1, "AdaptiveFactorSpin"},
    {"managementPorts", "Management Ports", nullptr, nullptr, &QrvnOptions::managementPorts, 0, OptionKept::FileLine, 2,
     "PortList"},
    // The ribbon's switches; a `--scan` takes them from --mac, --ports and --dns, not from the file.
    {"resolveMacAddresses", "Resolve MAC Addresses", &QrvnOptions::resolveMacAddresses, nullptr, nullptr, 1,
     OptionKept::RunTimeOnly, -1, "MACSlider", "--mac",
     "add MAC addresses and vendors (and the device types of the MAC library)"},
    {"portScan", "Port Scan", &QrvnOptions::portScan, nullptr, nullptr, 0, OptionKept::RunTimeOnly, -1, "PortSlider",
     "--ports", "scan the management ports of the hosts found"},
    {"reverseDns", "Reverse DNS Lookup", &QrvnOptions::reverseDns, nullptr, nullptr, 0, OptionKept::RunTimeOnly, -1,
     "ReverseLookupSlider", "--dns", "look up the host names"},
};

} // namespace settings

namespace OptionTableDetail {

// Converts to any member type, so that `T{Any{}, ...}` compiles exactly up to T's field count.
struct Any
{
    template <typename T>
    operator T() const;
};

template <typename T, typename... Fields>
constexpr std::size_t FieldCount()
{
    if constexpr (sizeof...(Fields) > 64)
        return 0;
    else if constexpr (requires { T{Fields{}..., Any{}}; })
        return FieldCount<T, Fields..., Any>();
    else
        return sizeof...(Fields);
}

} // namespace OptionTableDetail

namespace settings {

static_assert(OptionTableDetail::FieldCount<QrvnOptions>() == std::size(OptionTable),
              "QrvnOptions has a field without a row in OptionTable (or a row too many): give every new "
              "option a row saying where it is kept - a settings file line, the extra line, or run-time only");

} // namespace settings
