#pragma once
#include <net/if.h>

#include <cstring>

// True when the only network interface is "lo": the unit-test network namespace. Tests that
// change the namespace's firewall or sysctls, or whose lookups could leave the machine
// otherwise, run only then.
inline bool InLoopbackOnlyNamespace()
{
    struct if_nameindex *names = if_nameindex();
    if (!names)
        return false;
    bool onlyLo = true;
    int count = 0;
    for (const struct if_nameindex *n = names; n->if_index != 0; ++n, ++count)
        onlyLo = onlyLo && std::strcmp(n->if_name, "lo") == 0;
    if_freenameindex(names);
    return onlyLo && count == 1;
}
