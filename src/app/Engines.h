#pragma once
#include <QString>
#include <functional>

// The network-facing services the main window uses. The program hands in the real ones; window
// tests hand in local fakes, so they send no packet.
struct Engines
{
    // This computer's IPv4 address as dotted text, empty when it has none.
    std::function<QString()> localAddress;

    static Engines real();
};
