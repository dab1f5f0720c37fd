#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into BUILD_DIR/fuzz and runs each for a bounded time
# from its committed seeds (tests/fuzz/corpus/<target>). Exits non-zero when a target crashes,
# leaks, trips a sanitizer or breaks one of its properties; the input that did it is left in
# BUILD_DIR/fuzz/artifacts. New inputs the fuzzer finds go to BUILD_DIR/fuzz/corpus, never into
# the repository.
#   tests/fuzz/run-fuzz.sh BUILD_DIR [TARGET...]
# FUZZ_SECONDS (default 25) is the time per target; no TARGET runs every fuzz_<name>.cpp here.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [TARGET...]" >&2; exit 2; }
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)/fuzz
shift
seconds=${FUZZ_SECONDS:-25}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every fuzz_<name>.cpp beside this script.
  for f in "$here"/fuzz_*.cpp; do
    f=${f##*/fuzz_}
    targets+=("${f%.cpp}")
  done
fi

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${root:-$(cd "$here/../.." && pwd)} CCACHE_NOHASHDIR=1
fi
cmake -S "$here" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  "${launcher[@]}" >/dev/null
cmake --build "$out" -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

status=0
for t in "${targets[@]}"; do
  mkdir -p "$out/corpus/$t" "$out/artifacts"
  echo "== fuzz_$t: ${seconds}s"
  # The first directory receives what the run finds; the seeds are only read.
  if ! timeout $((seconds + 120)) "$out/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$out/artifacts/$t-" "$out/corpus/$t" "$here/corpus/$t" \
      >"$out/$t.log" 2>&1; then
    status=1
    echo "fuzz_$t FAILED (log: $out/$t.log)" >&2
    grep -E 'ERROR|property broken|SUMMARY|Test unit written|runtime error' "$out/$t.log" | head -20 >&2 || true
  else
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$out/$t.log" | tr '\n' ' '
    echo
  fi
done
exit $status
