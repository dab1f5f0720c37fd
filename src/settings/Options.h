#pragma once
#include "ports/ManagementPorts.h"

#include <QObject>

#include <functional>

namespace settings {

// Every user option of the program as one value. The options window edits it, the settings file
// reads and writes it, and everyone else reads it when they need it (and may listen for changes).
// A new field needs a row in OptionTable (settings/OptionTable.h), which says where it is kept.
struct QrvnOptions
{
    // Options window, "General" page.
    bool alwaysRefresh = false;        // "Always Refresh List": every sweep rebuilds the list
    bool scanEveryMinute = false;      // "Scan Every 1 Minute" (not stored)
    bool thorough = false;             // "Thorough Scan": two sweeps
    bool alternatePortScan = false;    // "Alternate Port Scan Method" (not stored)
    bool alwaysScanPorts = false;      // "Always Scan Ports"
    bool exitButtonTerminates = false; // "Exit Button Terminates Application" (not stored)
    bool resolveManufacturers = false; // "Resolve Manufacturer's" (on when the vendor list exists)
    bool vendorListPresent = false;    // "OUI List Present": the vendor list file exists (not stored)
    int theme = 0;                     // index into Themes(); -1 for none selected
    bool showSubtypes = false;         // "Show Subtypes" (not stored)
    bool fullShadow = false;           // "Full Shadow"
    bool keepPrevious = true;          // "Do not remove results of a previous scan"
    bool showPorts = false;            // "Show Ports": shows the column at position 4
    bool vendorGrouping = false;       // "Activate Grouping" of the statistics (not stored)
    int vendorGroupingLevel = 3;       // its level, 0..10 (not stored)
    int language = 0;                  // entry of the language list (not stored)
    bool listArpOnlyHosts = false;     // "List hosts that ignore ping": hosts that answer ARP only
    bool askDeviceNames = true;        // "Ask devices for their names" after a scan
    // "History" page: every finished scan in the history database, and alerts for new devices.
    bool recordScans = true;      // "Record every scan"
    QString historyDatabase;      // "Database": a file path or postgresql:// URL; empty: the default file
    QString siteName;             // "Site name" the scans are tagged with; empty: none
    int keepDays = 0;             // "Keep scans for (days)": 0 keeps them forever
    bool alertNewDevices = false; // "Tell me about new devices"
    bool alertByEmail = false;    // "Send an e-mail about new devices"
    QString alertEmailAddress;    // "E-mail address for alerts"
    // The sweep: echo requests per second once the first 256 are out, and the adaptive wait (off:
    // every address waits the full time-out), its floor in ms and its factor of the slowest answer.
    int sweepRate = 10000;
    bool adaptiveWait = false;
    int adaptiveWaitFloorMs = 500;
    int adaptiveWaitFactor = 4;
    // "Port Scanner" page: the management ports, top to bottom.
    QList<ports::PortEntry> managementPorts = ports::DefaultManagementPorts();

    // The main window's switches, read at the end of a scan.
    bool resolveMacAddresses = true; // "Resolve MAC Addresses"
    bool portScan = false;           // "Port Scan"
    bool reverseDns = false;         // "Reverse DNS Lookup"

    bool operator==(const QrvnOptions &) const = default;
};

} // namespace settings

// Holds the options of this run. Setting a different value emits `changed` once with the new and
// the old value; setting an equal value emits nothing.
class OptionsStore : public QObject
{
    Q_OBJECT

public:
    explicit OptionsStore(QObject *parent = nullptr);
    explicit OptionsStore(const settings::QrvnOptions &initial, QObject *parent = nullptr);

    const settings::QrvnOptions &options() const { return m_options; }
    void set(const settings::QrvnOptions &options);
    // Changes some fields: store.update([](QrvnOptions &o) { o.thorough = true; });
    void update(const std::function<void(settings::QrvnOptions &)> &change);

Q_SIGNALS:
    void changed(const settings::QrvnOptions &now, const settings::QrvnOptions &before);

private:
    settings::QrvnOptions m_options;
};
