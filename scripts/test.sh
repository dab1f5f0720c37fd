#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; exits non-zero on any failure.
#  0. the layout and layer checks (scripts/check-format.sh, scripts/check-layers.sh);
#  1. unit, window and database tests, inside a network namespace that has only loopback, so
#     that a stray packet fails instead of leaving the machine (the database tests start their
#     own PostgreSQL server on a Unix socket);
#  2. the Debian package of the build, made by CPack and checked unpacked (nothing is installed);
#  3. the fuzz targets of the parsers, each for a bounded time (tests/fuzz/run-fuzz.sh);
#  4. the end-to-end tests inside the network lab (tests/lab), which is brought up and down here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QRVN_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
# The house layout (.clang-format) and the layer rule: core code never includes a window-layer
# (ui/) header.
"$root/scripts/check-format.sh"
"$root/scripts/check-layers.sh" "$root"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

status=0
$sudo unshare --net -- bash -c '
  ip link set lo up
  # Lets the ping-socket path be tested as well as the raw one.
  sysctl -qw net.ipv4.ping_group_range="0 2147483647"
  cd "$1" && QT_QPA_PLATFORM=offscreen timeout 1200 ctest --output-on-failure -L "unit|gui|database" --timeout 120
' bash "$build" || status=1

(cd "$build" && timeout 600 ctest --output-on-failure -L package --timeout 300) || status=1

"$root/tests/fuzz/run-fuzz.sh" "$build" || status=1

if [ -x "$root/tests/lab/lab.sh" ] && [ -n "$(cd "$build" && ctest -N -L lab | grep -E 'Total Tests: [1-9]')" ]; then
  "$root/tests/lab/run-lab-tests.sh" "$build" || status=1
fi
exit $status
