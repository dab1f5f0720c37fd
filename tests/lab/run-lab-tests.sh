#!/usr/bin/env bash
# Brings the network lab up, runs the lab tests ("ctest -L lab") in BUILD_DIR and brings the
# lab down again, also when a test fails or the run is interrupted. Exits non-zero on failure.
#   tests/lab/run-lab-tests.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] && [ -d "$1" ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
lab=$here/lab.sh
child=

finish() {
  if [ -n "$child" ]; then
    kill -TERM "$child" 2>/dev/null || true
    wait "$child" 2>/dev/null || true
  fi
  # Also stops whatever a test left running inside the lab.
  "$lab" down >/dev/null || echo "run-lab-tests: lab.sh down failed" >&2
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

"$lab" up
"$lab" status >/dev/null || { "$lab" status >&2 || true; echo "run-lab-tests: the lab is not whole" >&2; exit 1; }
cd "$build"
# Every lab test has its own time-out; this bounds the whole run as well. ctest runs in the
# background so that a signal reaches the traps at once.
timeout 3000 ctest -L lab --no-tests=error --output-on-failure &
child=$!
rc=0
wait "$child" || rc=$?
child=
exit $rc
