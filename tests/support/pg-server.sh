#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the database tests and benchmarks: made with initdb in a
# directory of its own, listening only on a Unix socket in that directory (no TCP), removed
# when stopped.
#   pg-server.sh start DIR   makes DIR (replacing a cluster left there), starts the server; prints DIR
#   pg-server.sh stop DIR    stops the server and removes DIR
# Clients connect with host=DIR, user "quorvane", database "quorvane" (trust on the socket).
# The role "qrvn_keeper", which tests create with a password, must give it (scram-sha-256).
# PostgreSQL refuses to run as root: as root the cluster belongs to "nobody".
# QRVN_PG_OPTIONS adds server settings ("-c fsync=off" makes tests faster; benchmarks leave it).
set -euo pipefail
cmd=${1:-}; dir=${2:-}
[ -n "$cmd" ] && [ -n "$dir" ] || { echo "usage: $0 start|stop DIR" >&2; exit 2; }
bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server not installed (Debian package postgresql): no initdb under /usr/lib/postgresql" >&2; exit 3; }

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(setpriv --reuid=nobody --regid=nogroup --clear-groups --reset-env --)
fi

stop() {
  # Only what this script made: a directory with its initdb log, or an empty one.
  if [ -d "$1" ] && [ ! -e "$1/initdb.log" ] && [ -n "$(ls -A "$1")" ]; then
    echo "$1 is not a cluster made by $0: left alone" >&2; exit 1
  fi
  if [ -d "$1/data" ]; then
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$1/data" -m fast -w -t 60 stop >/dev/null 2>&1 || true
  fi
  rm -rf "$1"
}

case "$cmd" in
start)
  # A cluster left by a run that was killed goes first.
  [ ! -e "$dir" ] || stop "$dir"
  mkdir -m 700 "$dir"
  dir=$(cd "$dir" && pwd)
  [ ${#as_owner[@]} -eq 0 ] || chown nobody:nogroup "$dir"
  "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U quorvane --auth=trust --no-locale -E UTF8 \
      --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  # The first matching line counts: this one before initdb's "trust" lines.
  "${as_owner[@]}" sed -i '1i local all qrvn_keeper scram-sha-256' "$dir/data/pg_hba.conf"
  # shellcheck disable=SC2086
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c max_connections=40 ${QRVN_PG_OPTIONS:-}" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  "${as_owner[@]}" "$bindir/createdb" -h "$dir" -U quorvane quorvane
  echo "$dir"
  ;;
stop)
  stop "$dir"
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
