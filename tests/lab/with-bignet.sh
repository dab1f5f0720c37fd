#!/usr/bin/env bash
# Runs CMD inside the lab's workstation namespace with the large ranges up ("lab.sh bignet" on
# the running lab), and takes them down again afterwards, also when CMD fails or is interrupted.
#   tests/lab/with-bignet.sh CMD...   (as root, outside the lab, with the lab up)
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: $0 CMD..." >&2; exit 2; }
lab=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lab.sh
"$lab" bignet >/dev/null || exit 1
trap '"$lab" bignet-down >/dev/null' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
"$lab" exec "$@"
