#!/usr/bin/env bash
# Builds the Debian package quorvane_<version>_<arch>.deb: a Release build with Debian's hardening
# flags in build-package/ (or $QRVN_PACKAGE_DIR), packed by CPack; prints the package's path.
#
#   scripts/package.sh                  build the package
#   scripts/package.sh --install-check  as root, also install it with dpkg, check the installed
#                                       files and the capability, remove it and check that
#                                       nothing is left (this changes the system: a test box only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QRVN_PACKAGE_DIR:-$root/build-package}
mode=${1:-}
case "$mode" in
  ""|--install-check) ;;
  *) echo "usage: $0 [--install-check]" >&2; exit 2 ;;
esac
if [ "$mode" = --install-check ] && [ "$(id -u)" -ne 0 ]; then
  echo "$0 --install-check installs the package and must run as root" >&2
  exit 2
fi

"$root/scripts/deps.sh"

launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${root:-$(cd "$here/../.." && pwd)} CCACHE_NOHASHDIR=1
fi
# The flags Debian builds its packages with (fortify, stack protector, RELRO, bindnow);
# CMake reads no CPPFLAGS, so they go with the compiler flags.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cd "$root"
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)" --target quorvane translations package_files
(cd "$build" && cpack -G DEB -B "$build" >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb="$build/quorvane_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "CPack made no $deb" >&2; exit 1; }

if [ "$mode" = --install-check ]; then
  # "install ok installed", "deinstall ok config-files"...; empty or "not-installed" when absent.
  status() { dpkg-query -W -f='${Status}' quorvane 2>/dev/null || true; }
  absent() { case "$(status)" in ""|*not-installed) return 0 ;; *) return 1 ;; esac; }
  if ! absent; then
    echo "quorvane is installed already: remove it first (dpkg -r quorvane)" >&2
    exit 1
  fi
  failed=0
  check() { # description, command...
    local what=$1; shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failed=1; fi
  }
  if ! dpkg -i "$deb"; then
    dpkg -r quorvane || true
    echo "dpkg -i $deb failed" >&2
    exit 1
  fi
  mapfile -t files < <(dpkg -L quorvane)
  check "the binary has cap_net_raw" sh -c 'getcap /usr/bin/quorvane | grep -q cap_net_raw'
  for f in /usr/bin/quorvane /usr/share/applications/quorvane.desktop \
           /usr/share/icons/hicolor/scalable/apps/quorvane.svg \
           /usr/share/metainfo/net.quorvane.Quorvane.metainfo.xml /usr/share/man/man1/quorvane.1.gz \
           /usr/share/doc/quorvane/copyright; do
    check "$f is installed" test -f "$f"
  done
  check "translations are installed" sh -c 'ls /usr/share/quorvane/translations/*.lng >/dev/null'
  check "the package is configured" test "$(status)" = "install ok installed"
  dpkg -r quorvane
  check "the package is gone" absent
  # Every file and every directory of our own is gone; shared directories (/usr/share/man...) stay.
  left=()
  for f in "${files[@]}"; do
    [ -f "$f" ] && left+=("$f")
  done
  for d in /usr/share/quorvane /usr/share/doc/quorvane; do
    [ -e "$d" ] && left+=("$d")
  done
  check "nothing is left" test ${#left[@]} -eq 0
  [ ${#left[@]} -eq 0 ] || printf '     left: %s\n' "${left[@]}"
  [ "$failed" -eq 0 ] || { echo "install check failed" >&2; exit 1; }
fi
echo "$deb"
