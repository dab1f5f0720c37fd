#!/usr/bin/env bash
# The layer rule: window code may include core code, never the other way round. Window files sit
# in a ui/ folder (src/<subsystem>/ui/); src/app/QRVN.cpp, the program's entry, picks the front end
# and may include both. Every other file under src/, and the core-only tests (tests/unit, tests/fuzz),
# must not include a header from a ui/ folder. Exits 1 and lists the offending lines.
# Usage: check-layers.sh [repository root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"
status=0
while IFS= read -r -d '' file; do
  case "/$file" in
    */ui/*|/src/app/QRVN.cpp) continue ;;
  esac
  # An include whose path has a folder named "ui" in it: "scan/ui/X.h", "ui/X.h".
  if hits=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^">]*/)?ui/' "$file"); then
    while IFS= read -r hit; do
      echo "$file:$hit" >&2
    done <<<"$hits"
    status=1
  fi
done < <(find src tests/unit tests/fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null | sort -z)
if [ $status -ne 0 ]; then
  echo "check-layers: core files above include window (ui/) headers; move the code that needs the window into a ui/ folder or give the core an interface the window implements" >&2
fi
exit $status
