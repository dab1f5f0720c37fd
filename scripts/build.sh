#!/usr/bin/env bash
# Configures and builds Quorvane (and its tests) into build/ or $QRVN_BUILD_DIR.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QRVN_BUILD_DIR:-$root/build}
launcher=()
# ccache (installed by deps.sh) makes rebuilds cheap, also of a fresh clone or another worktree:
# paths are hashed relative to the checkout so that checkouts share the cache.
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"
