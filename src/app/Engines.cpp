#include "app/Engines.h"

#include "scan/IPUtils.h"

Engines Engines::real()
{
    Engines engines;
    engines.localAddress = [] { return LocalAddress(); };
    return engines;
}
