#pragma once
#include "scan/GatewayDiscovery.h"
#include "scan/NetworkScan.h"
#include "scan/ReverseLookup.h"

#include <QString>
#include <functional>

// The network-facing services the main window uses. The program hands in the real ones; window
// tests hand in local fakes, so they send no packet. A window given an Engines without one of
// them goes without that function (no gateway discovery, no reverse names, scans refused); it
// never falls back to a real one.
struct Engines
{
    // This computer's IPv4 address as dotted text, empty when it has none.
    std::function<QString()> localAddress;
    // The sweep's permission check and echo probes.
    ScanProbe scanProbe;
    // Name lookup, TTL-1 echo, neighbour table and routing table of gateway discovery.
    GatewayDiscoveryOps gatewayOps;
    // Reverse DNS of the listed hosts, and its abort.
    ReverseLookup::Lookup reverseLookup;
    ReverseLookup::Abort reverseAbort;

    static Engines real();
};
