#!/usr/bin/env bash
# Checks a built Debian package without installing it:
#   check-package.sh FILE.deb VERSION
# unpacks it, checks the files it installs and their modes, its control fields and maintainer
# scripts (the post-install script is run against a stand-in setcap), the desktop entry, the
# AppStream metainfo and the manual page with their validators, and runs lintian (no errors).
set -uo pipefail
if [ $# -ne 2 ] || [ ! -f "$1" ]; then
  echo "usage: $0 FILE.deb VERSION" >&2
  exit 2
fi
deb=$(realpath "$1")
version=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
metainfo=usr/share/metainfo/net.quorvane.Quorvane.metainfo.xml

passed=0
failed=0
check() { # description, command...
  local what=$1; shift
  if "$@"; then
    passed=$((passed + 1)); echo "ok   $what"
  else
    failed=$((failed + 1)); echo "FAIL $what"
  fi
}
# Runs a command and passes only when it succeeds and prints nothing (validators' warnings).
quiet() {
  local out
  out=$("$@" 2>&1) && [ -z "$out" ] && return 0
  printf '%s\n' "$out" | sed 's/^/     /'
  return 1
}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
control=$tmp/control
dpkg-deb -x "$deb" "$root" && dpkg-deb -e "$deb" "$control" || { echo "FAIL unpacking $deb"; exit 1; }

# --- The files, and nothing else: no translations beside the binary, nothing outside /usr.
expected=(
  ./usr/bin/quorvane
  ./usr/share/applications/quorvane.desktop
  ./usr/share/icons/hicolor/scalable/apps/quorvane.svg
  "./$metainfo"
  ./usr/share/man/man1/quorvane.1.gz
  ./usr/share/doc/quorvane/copyright
  ./usr/share/doc/quorvane/changelog.gz
)
for ts in "$source_dir"/translations/*.ts; do
  expected+=("./usr/share/quorvane/translations/$(basename "$ts" .ts).lng")
done
actual=$(cd "$root" && find . -type f -o -type l | LC_ALL=C sort)
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
check "the package holds exactly the expected files" \
  quiet diff <(printf '%s\n' "$want") <(printf '%s\n' "$actual")

# --- Modes and owners as dpkg will install them: root, 0755 for the program and directories,
# 0644 for data; no set-id bit (the capability comes from the post-install script).
modes_ok() {
  dpkg-deb -c "$deb" | awk '
    $2 != "root/root" { print "owner: " $0; bad = 1 }
    /^d/ && $1 != "drwxr-xr-x" { print "mode: " $0; bad = 1 }
    /^-/ && $6 == "./usr/bin/quorvane" && $1 != "-rwxr-xr-x" { print "mode: " $0; bad = 1 }
    /^-/ && $6 != "./usr/bin/quorvane" && $1 != "-rw-r--r--" { print "mode: " $0; bad = 1 }
    END { exit bad }'
}
check "owners root, modes 0755/0644" modes_ok

elf_ok() { [ "$(head -c 4 "$root/usr/bin/quorvane" | od -An -c | tr -d ' ')" = '177ELF' ]; }
check "usr/bin/quorvane is an ELF program" elf_ok
# Only arguments that need no network and no display: the packaged program answers for itself.
check "the packaged program says its version" \
  test "$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/quorvane" --version 2>&1)" = "Quorvane $version"
check "the packaged program refuses bad arguments with status 2" \
  bash -c '"$1" --scan 192.0.2.0 --format yaml >/dev/null 2>&1; [ $? -eq 2 ]' bash "$root/usr/bin/quorvane"
check "the translations are compiled Qt translations" bash -c '
  for f in "$1"/usr/share/quorvane/translations/*.lng; do
    [ "$(head -c 16 "$f" | od -An -tx1 | tr -d " \n")" = 3cb86418caef9c95cd211cbf60a1bddd ] || exit 1
  done' bash "$root"

# --- Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is quorvane" test "$(field Package)" = quorvane
check "Version is $version" test "$(field Version)" = "$version"
check "Architecture is $(dpkg --print-architecture)" test "$(field Architecture)" = "$(dpkg --print-architecture)"
check "Section is net" test "$(field Section)" = net
check "Maintainer is set" test -n "$(field Maintainer)"
check "Description has a summary and a long text" \
  bash -c '[ -n "$(dpkg-deb -f "$1" Description | head -1)" ] && [ "$(dpkg-deb -f "$1" Description | wc -l)" -gt 1 ]' bash "$deb"
depends=$(field Depends)
for dep in libqt6core6 libqt6widgets6 libqt6svg6 libqt6sql6-sqlite libqt6sql6-psql libcap2-bin; do
  check "Depends names $dep" grep -qE "(^|, )$dep( |,|$)" <<<"$depends"
done
# Conffiles are for /etc; the program must be replaced on every upgrade.
check "no conffile outside /etc" bash -c '[ ! -e "$1" ] || ! grep -qv "^/etc/" "$1"' bash "$control/conffiles"

# --- Maintainer scripts: syntax of every one; the post-install script sets the capability as
# ping's does, and a failing or missing setcap warns without failing the installation.
for script in preinst postinst prerm postrm; do
  [ -e "$control/$script" ] || continue
  check "$script is executable" test -x "$control/$script"
  check "$script passes sh -n" sh -n "$control/$script"
done
check "postinst exists" test -f "$control/postinst"
fake=$tmp/fakebin
mkdir -p "$fake/ok" "$fake/fails" "$fake/none"
printf '#!/bin/sh\necho "$*" >> "%s/setcap.log"\nexit 0\n' "$tmp" > "$fake/ok/setcap"
printf '#!/bin/sh\necho "$*" >> "%s/setcap.log"\nexit 1\n' "$tmp" > "$fake/fails/setcap"
chmod 755 "$fake/ok/setcap" "$fake/fails/setcap"
# case: PATH directory, argument, expected setcap call (empty: none), warning expected (yes/no)
postinst_case() {
  local dir=$1 argument=$2 call=$3 warns=$4 err rc
  rm -f "$tmp/setcap.log"
  err=$(PATH=$fake/$dir /bin/sh "$control/postinst" "$argument" 2>&1 >/dev/null); rc=$?
  [ $rc -eq 0 ] || { echo "     exit status $rc"; return 1; }
  [ "$(cat "$tmp/setcap.log" 2>/dev/null)" = "$call" ] || { echo "     setcap called: $(cat "$tmp/setcap.log" 2>/dev/null)"; return 1; }
  if [ "$warns" = yes ]; then
    grep -q ping_group_range <<<"$err" || { echo "     no warning: $err"; return 1; }
  else
    [ -z "$err" ] || { echo "     unexpected output: $err"; return 1; }
  fi
}
while IFS='|' read -r dir argument call warns; do
  check "postinst $argument with setcap '$dir'" postinst_case "$dir" "$argument" "$call" "$warns"
done <<'CASES'
ok|configure|cap_net_raw+p /usr/bin/quorvane|no
fails|configure|cap_net_raw+p /usr/bin/quorvane|yes
none|configure||yes
ok|abort-upgrade||no
ok|abort-remove||no
CASES

# --- Desktop entry, metainfo, manual page.
check "desktop-file-validate passes" quiet desktop-file-validate "$root/usr/share/applications/quorvane.desktop"
# Notes (pedantic, info) are printed for the log; warnings and errors fail the validation.
shown() { "$@" 2>&1 | sed 's/^/     /'; return "${PIPESTATUS[0]}"; }
check "appstreamcli validate passes" shown appstreamcli validate --no-net "$root/$metainfo"
check "the metainfo launches the packaged desktop entry" \
  grep -q '<launchable type="desktop-id">quorvane.desktop</launchable>' "$root/$metainfo"
check "the metainfo release is $version" grep -q "<release version=\"$version\"" "$root/$metainfo"
# As lintian renders pages: groff's warnings on standard error, its output discarded.
man_warnings() {
  local err
  err=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
        man --warnings -E UTF-8 -l -Tutf8 -Z "$root/usr/share/man/man1/quorvane.1.gz" 2>&1 >/dev/null) || return 1
  [ -z "$err" ] || { printf '%s\n' "$err" | sed 's/^/     /'; return 1; }
}
check "the manual page renders without warnings" man_warnings
manual_ok() {
  local text
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/usr/share/man/man1/quorvane.1.gz" 2>/dev/null | col -b)
  for word in --scan --mac --ports --dns --format --output --help --version "EXIT STATUS" ping_group_range "Quorvane $version"; do
    grep -qF -- "$word" <<<"$text" || { echo "     missing: $word"; return 1; }
  done
}
check "the manual page covers the command line" manual_ok

# --- lintian: no errors (warnings and notes are printed for the log).
lintian_ok() {
  local out
  out=$(lintian --tag-display-limit 0 "$deb" 2>&1)
  [ -n "$out" ] && printf '%s\n' "$out" | sed 's/^/     /'
  ! grep -q '^E: ' <<<"$out"
}
check "lintian reports no error" lintian_ok

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
