#!/usr/bin/env bash
# Checks that every tracked C++ file is laid out as .clang-format says; changes nothing.
# Exits 1 and lists the files that differ (fix them with: clang-format -i FILE...).
# CLANG_FORMAT names another binary; other major versions than the one of scripts/deps.sh may
# lay out a few lines differently.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "check-format: $clang_format not found (scripts/deps.sh installs it)" >&2
  exit 2
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
[ ${#files[@]} -eq 0 ] && exit 0
# One diagnostic per differing region; keep the file names only.
report=$(printf '%s\0' "${files[@]}" | xargs -0 "$clang_format" --dry-run --Werror 2>&1 >/dev/null || true)
mapfile -t differing < <(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
if [ ${#differing[@]} -gt 0 ]; then
  echo "check-format: ${#differing[@]} file(s) differ from .clang-format:" >&2
  printf '  %s\n' "${differing[@]}" >&2
  exit 1
fi
# Anything else clang-format complained about (an unreadable .clang-format, a missing file).
if printf '%s\n' "$report" | grep -q 'error:'; then
  printf '%s\n' "$report" >&2
  exit 2
fi
