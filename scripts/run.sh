#!/usr/bin/env bash
# Installs what is missing, builds Quorvane and starts it.
# The binary gets cap_net_raw+p (as Debian's ping does) so that it can send echo requests
# where the ping-socket group range does not include this user.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QRVN_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo setcap cap_net_raw+p "$build/quorvane" || echo "setcap failed: echo requests need net.ipv4.ping_group_range to include your group" >&2
exec "$build/quorvane"
