#pragma once
#include "ports/PortScan.h"

namespace ports {

// TCP connect probes through the operating system: non-blocking connects watched with poll(),
// each ended by its own time-out (the system's connect time-out is minutes on a silent address).
// An attempt is open exactly when the connection was accepted; it is closed at once and no data
// is sent or read.
ConnectRunner TcpConnectRunner();

// Raises this process's soft limit on open files towards `wanted`, within the hard limit, and
// returns the soft limit in force afterwards.
int RaiseOpenFileLimit(int wanted);

} // namespace ports
