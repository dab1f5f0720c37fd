#!/usr/bin/env bash
# The history benchmark on SQLite and on PostgreSQL, side by side: an SQLite file in a
# temporary directory and a throwaway PostgreSQL cluster (tests/support/pg-server.sh, default
# durability settings), both removed afterwards. It touches no network: no lab needed.
#   bench/run-history-bench.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: $0 BUILD_DIR}
bench="$build/bench/history_bench"
work=$(mktemp -d)
pgdir=/tmp/qrvn-pg-bench-$$
trap '"$root/tests/support/pg-server.sh" stop "$pgdir" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
"$bench" "$work/history.sqlite"
"$root/tests/support/pg-server.sh" start "$pgdir" >/dev/null
"$bench" "postgresql:///quorvane?host=$pgdir&user=quorvane"
