#!/usr/bin/env bash
# Builds tests with sanitizers, each in a build directory of its own, and runs them the way
# scripts/test.sh does (inside a network namespace that has only loopback, offscreen):
#   asan  the unit and window tests with AddressSanitizer and UndefinedBehaviorSanitizer
#         (build-asan/): out-of-bounds reads and writes, use after free, leaks, overflows;
#   tsan  the tests of the engines that run on threads (sweep and ping workers, port scan, HTTP,
#         MX, mail) with ThreadSanitizer (build-tsan/): data races and lock-order problems.
# Qt itself is not built with ThreadSanitizer: what its own locks order stays invisible, so
# reports made inside its libraries are ignored (ignore_noninstrumented_modules); tests that start
# programs (QProcess) fork after threads exist, which the checker is told to allow.
# Any finding fails the run (exit status 1). Both by default; name one to run only it:
#   scripts/sanitize.sh [asan] [tsan]
# A first build takes long on a small machine: run it with nice on a shared one.
# QRVN_ASAN_BUILD_DIR and QRVN_TSAN_BUILD_DIR move the build directories.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
asan_dir=${QRVN_ASAN_BUILD_DIR:-$root/build-asan}
tsan_dir=${QRVN_TSAN_BUILD_DIR:-$root/build-tsan}
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(asan tsan)
for k in "${kinds[@]}"; do
  case "$k" in asan|tsan) ;; *) echo "usage: $0 [asan] [tsan]" >&2; exit 2 ;; esac
done

# The engine tests that start threads of their own or hand work to one.
tsan_filter='PingThread*:NetworkScan*:IcmpEcho*:ScanEngines*:PortScan*:CurlHttp*:HttpClient*:OuiDownload*'
tsan_filter+=':VersionCheck*:MXResolver*:SmtpSender*:MailDelivery*:HeadlessScan*'

"$root/scripts/deps.sh"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

# configure DIR FLAGS: -O1 keeps the stacks readable and the build shorter than -O2.
configure() {
  cmake -S "$root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g -fno-omit-frame-pointer $2" \
    -DCMAKE_EXE_LINKER_FLAGS="$2" -DCMAKE_SHARED_LINKER_FLAGS="$2" >/dev/null
}

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# in_namespace DIR COMMAND...: runs COMMAND in DIR inside a fresh network namespace with only
# loopback, offscreen, as scripts/test.sh does.
in_namespace() {
  $sudo unshare --net -- env \
    ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1}" \
    UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    TSAN_OPTIONS="${TSAN_OPTIONS:-exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1:die_after_fork=0}" \
    QT_QPA_PLATFORM=offscreen \
    bash -c '
      ip link set lo up
      sysctl -qw net.ipv4.ping_group_range="0 2147483647"
      cd "$1" && shift && "$@"
    ' bash "$@"
}

status=0
for k in "${kinds[@]}"; do
  if [ "$k" = asan ]; then
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer: unit and window tests ($asan_dir)"
    configure "$asan_dir" "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
    cmake --build "$asan_dir" -j "$(nproc)" --target unit_tests gui_tests quorvane translations
    in_namespace "$asan_dir" timeout 3600 ctest --output-on-failure -L "unit|gui" --timeout 600 || status=1
  else
    echo "== ThreadSanitizer: the threaded engines' tests ($tsan_dir)"
    configure "$tsan_dir" "-fsanitize=thread"
    cmake --build "$tsan_dir" -j "$(nproc)" --target unit_tests
    # ThreadSanitizer needs the address layout it was built for: no randomisation.
    in_namespace "$tsan_dir" timeout 3600 setarch "$(uname -m)" -R ./tests/unit/unit_tests \
      --gtest_filter="$tsan_filter" || status=1
  fi
done
exit $status
