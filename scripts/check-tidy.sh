#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over our C++ sources with the build's compile_commands.json;
# changes nothing. Lists every finding, then the count per check, and exits 1 when there is any
# (2 when the build is missing). Slow: about a quarter of a minute per file on one core.
# Usage: check-tidy.sh [PATH...]   (files or folders; default src/)
# QRVN_BUILD_DIR names the build (default build/), TIDY_JOBS the parallel runs (default: cores),
# CLANG_TIDY another binary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QRVN_BUILD_DIR:-$root/build}
clang_tidy=${CLANG_TIDY:-clang-tidy}
jobs=${TIDY_JOBS:-$(nproc)}
if ! command -v "$clang_tidy" >/dev/null 2>&1; then
  echo "check-tidy: $clang_tidy not found (apt-get install clang-tidy)" >&2
  exit 2
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-tidy: $build/compile_commands.json is missing; configure and build with" >&2
  echo "  cmake -S $root -B $build -DCMAKE_EXPORT_COMPILE_COMMANDS=ON && cmake --build $build" >&2
  exit 2
fi
[ $# -eq 0 ] && set -- "$root/src"
mapfile -t files < <(for path in "$@"; do
  if [ -d "$path" ]; then find "$path" -name '*.cpp'; else echo "$path"; fi
done | xargs -r realpath -m | sort -u)
# Only what the build compiles has its flags (the fuzz targets are built elsewhere).
mapfile -t built < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" | sort -u)
mapfile -t files < <(for file in "${files[@]}"; do
  if printf '%s\n' "${built[@]}" | grep -qxF "$file"; then
    echo "$file"
  else
    echo "check-tidy: skipped, not in the build: $file" >&2
  fi
done)
if [ ${#files[@]} -eq 0 ]; then
  echo "check-tidy: no .cpp file of the build under $*" >&2
  exit 2
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# One output file per source so that the parallel runs do not interleave their lines.
printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -I{} sh -c \
  '"$1" -p "$2" --quiet "$3" >"$4/$(printf %s "$3" | tr / _).log" 2>&1 || true' \
  sh "$clang_tidy" "$build" {} "$out"
# A finding ends in its check's name: "file:line:col: warning: text [check-name]". A source that
# does not compile shows as [clang-diagnostic-error].
findings=$(cat "$out"/*.log | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): .*\[[a-z][a-z0-9.,-]*\]$' || true)
if [ -z "$findings" ]; then
  echo "check-tidy: ${#files[@]} file(s), no finding"
  exit 0
fi
# A header's finding is reported once per source that includes it.
findings=$(printf '%s\n' "$findings" | sort -u)
printf '%s\n' "$findings" >&2
echo "check-tidy: $(printf '%s\n' "$findings" | wc -l) finding(s) in ${#files[@]} file(s):" >&2
printf '%s\n' "$findings" | sed -E 's/.*\[([^]]*)\]$/\1/' | sort | uniq -c | sort -rn >&2
exit 1
