#!/usr/bin/env bash
# The network lab: a simulated LAN and the world behind its router, made of network namespaces
# only. Nothing in it is linked to this machine's own interfaces (no veth reaches the root
# namespace; even the LAN bridge lives in a namespace), and it uses only 192.0.2.0/24,
# 198.51.100.0/24 and 203.0.113.0/24. The router has no default route: it answers packets for
# any other network, such as the benchmarking range 198.18.0.0/15, with "Destination Net
# Unreachable" (an "unreachable" route would make that "Host Unreachable").
#
#   lab.sh up                 build the lab (first removes whatever an earlier run left)
#   lab.sh down               remove every namespace, process and file the lab made
#   lab.sh status             say what is up; exit 0 only when the whole lab is up
#   lab.sh exec CMD...        run CMD in the workstation namespace as the calling user
#   lab.sh silence IP         make a LAN host drop echo requests (it still answers ARP and TCP)
#   lab.sh unsilence IP       let it answer echo requests again
#   lab.sh unplug IP          take a LAN host's link down (its port on the LAN bridge)
#   lab.sh plug IP            bring it up again
#   lab.sh loss PERCENT       drop that share of IPv4 packets arriving at the workstation (0 = none)
#
# The truth the lab was built from: /run/qrvn-lab/manifest.tsv (one row per live LAN address)
# and /run/qrvn-lab/manifest.env (KEY=VALUE: gateway, servers, names, files).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../.." && pwd)

STATE=/run/qrvn-lab
PY=/usr/bin/python3            # Debian's interpreter: python3-aiosmtpd is installed for it
HOSTS_TSV=$here/hosts.tsv
OUI_SRC=/usr/share/ieee-data/oui.txt
SERVER_NAMES=$repo/src/common/ServerNames.h

LAN_NETWORK=192.0.2.0
LAN_PREFIX=24
INET_ADDR=203.0.113.10         # "the internet": the probe host lives here
RT_INET_ADDR=203.0.113.1
RT_SVC_ADDR=198.51.100.1
DNS_ADDR=198.51.100.53
HTTP_ADDR=198.51.100.80
MX1_ADDR=198.51.100.25
MX2_ADDR=198.51.100.26
MX1_NAME=mx1.quorvane.test
MX2_NAME=mx2.quorvane.test
MAIL_DOMAIN=mail.quorvane.test        # answered preference 10 first
MAIL_DOMAIN_REVERSED=reverse.quorvane.test  # answered preference 20 first
VERSION_PRODUCT=Quorvane
VERSION_NEWEST=9.9.9.9
OUI_URL_PATH=/UpdateManager/Addon/qrvnoui.txt
VERSION_URL_PATH=/UpdateManager/Version/qrvn.rev
VERSION_VARIANTS_PATH=/lab/versions   # one version list per verdict of the check
UNREACHABLE_NET=198.18.0.0/15  # no route on the router: it answers "net unreachable"
UPNP_HTTP_PORT=8200            # where the UPnP responders serve their descriptions

die() { echo "lab.sh: $*" >&2; exit 1; }
note() { echo "lab: $*"; }

need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || die "this needs root (and sudo is not installed)"
    exec sudo -- "$0" "$@"
  fi
}

# The program's version, read from the build's project version.
program_version() {
  local v
  v=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt" | head -n1)
  [ -n "$v" ] || die "cannot read the project version from $repo/CMakeLists.txt"
  printf '%s' "$v"
}

# The program's own host names, read from the one place that defines them.
server_name() {
  local v
  v=$(sed -n "s/.*[[:space:]]$1\[\][[:space:]]*=[[:space:]]*\"\([^\"]*\)\".*/\1/p" "$SERVER_NAMES" | head -n1)
  [ -n "$v" ] || die "cannot read $1 from $SERVER_NAMES"
  printf '%s' "$v"
}

lab_namespaces() {
  [ -d /run/netns ] || return 0
  local f
  for f in /run/netns/qlab-*; do
    [ -e "$f" ] && basename "$f"
  done
  return 0
}

# A zombie counts as stopped: only its parent (here often PID 1, which reaps late) can remove it.
alive() {
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1)
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# Signals the given PIDs, waits at most 3 s for them, then kills what is left (2 s more).
stop_pids() {
  [ $# -gt 0 ] || return 0
  local pid left i
  kill -TERM "$@" 2>/dev/null || true
  for i in $(seq 30); do
    left=()
    for pid in "$@"; do alive "$pid" && left+=("$pid"); done
    [ ${#left[@]} -eq 0 ] && return 0
    sleep 0.1
  done
  kill -KILL "${left[@]}" 2>/dev/null || true
  for i in $(seq 20); do
    left=()
    for pid in "$@"; do alive "$pid" && left+=("$pid"); done
    [ ${#left[@]} -eq 0 ] && return 0
    sleep 0.1
  done
  echo "lab.sh: could not stop: ${left[*]}" >&2
}

# Building or removing the lab from inside it would stop the caller itself.
outside_lab() {
  local own ns
  own=$(stat -L -c %d:%i /proc/self/ns/net)
  for ns in $(lab_namespaces); do
    [ "$(stat -L -c %d:%i "/run/netns/$ns" 2>/dev/null)" != "$own" ] || die "run this outside the lab (it runs in $ns)"
  done
}

teardown() {
  local f pid ns pids=() leftovers=()
  # 1. The lab's daemons, by the PIDs they recorded. A PID is only trusted while that process
  #    still names the state directory on its command line (PIDs get reused after a crash).
  for f in "$STATE"/*.pid; do
    [ -f "$f" ] || continue
    pid=$(head -n1 "$f" | tr -dc 0-9)
    [ -n "$pid" ] && [ -r "/proc/$pid/cmdline" ] || continue
    if tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF "$STATE/"; then
      pids+=("$pid")
    fi
  done
  stop_pids "${pids[@]}"
  # 2. Anything still running inside a lab namespace: it got there through this script
  #    (a test's program, a shell opened with "exec", a daemon whose PID file was lost).
  for ns in $(lab_namespaces); do
    for pid in $(ip netns pids "$ns" 2>/dev/null); do
      leftovers+=("$pid")
      note "stopping process $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-60)) in $ns"
    done
  done
  stop_pids "${leftovers[@]}"
  # 3. The namespaces; their links and the bridges inside go with them.
  lab_namespaces | sed 's/^/netns del /' | ip -force -batch - 2>/dev/null || true
  for ns in $(lab_namespaces); do   # a mount point that "netns del" could not remove
    umount "/run/netns/$ns" 2>/dev/null || true
    rm -f "/run/netns/$ns"
  done
  # 4. Files.
  rm -rf /etc/netns/qlab-*
  rmdir /etc/netns 2>/dev/null || true    # only when nothing else is in it
  rm -rf "$STATE"
}

read_hosts() {
  H_ADDR=() H_MAC=() H_PORTS=() H_PTR=() H_ROLE=() H_NS=()
  local a m p r role n=0 routers=0 workstations=0
  while IFS=$'\t' read -r a m p r role; do
    n=$((n + 1))
    [ -z "$a" ] || [ "${a:0:1}" = "#" ] && continue
    [[ $a =~ ^192\.0\.2\.([1-9][0-9]?|1[0-9][0-9]|2[0-4][0-9]|25[0-4])$ ]] || die "hosts.tsv:$n: bad address '$a'"
    [[ $m =~ ^([0-9A-F]{2}-){5}[0-9A-F]{2}$ ]] || die "hosts.tsv:$n: bad MAC '$m'"
    [[ $p =~ ^(-|[0-9]+(,[0-9]+)*)$ ]] || die "hosts.tsv:$n: bad ports '$p'"
    [[ $r =~ ^(-|[a-z0-9][a-z0-9.-]*)$ ]] || die "hosts.tsv:$n: bad PTR name '$r'"
    case $role in
      router) routers=$((routers + 1)); H_NS+=(qlab-rt) ;;
      workstation) workstations=$((workstations + 1)); H_NS+=(qlab-ws) ;;
      host|echo-silent) H_NS+=("qlab-h${a##*.}") ;;
      *) die "hosts.tsv:$n: bad role '$role'" ;;
    esac
    H_ADDR+=("$a") H_MAC+=("$m") H_PORTS+=("$p") H_PTR+=("$r") H_ROLE+=("$role")
  done <"$HOSTS_TSV"
  [ $routers -eq 1 ] && [ $workstations -eq 1 ] || die "hosts.tsv needs exactly one router and one workstation"
  local i
  for i in "${!H_ADDR[@]}"; do
    case ${H_ROLE[$i]} in
      router) GW_ADDR=${H_ADDR[$i]} GW_MAC=${H_MAC[$i]} ;;
      workstation) WS_ADDR=${H_ADDR[$i]} WS_MAC=${H_MAC[$i]} ;;
    esac
  done
}

colon_mac() { local m=${1//-/:}; printf '%s' "${m,,}"; }

wait_for_files() {
  local i f missing
  for i in $(seq 100); do   # at most 10 s
    missing=
    for f in "$@"; do [ -s "$f" ] || missing=$f; done
    [ -z "$missing" ] && return 0
    sleep 0.1
  done
  die "a lab server did not start ($missing missing); see the logs in $STATE"
}

nft_silence() {
  ip netns exec "$1" nft -f - <<'EOF'
table ip qlab_silence {
  chain input {
    type filter hook input priority 0; policy accept;
    icmp type echo-request drop
  }
}
EOF
}

# ---- Device names: mDNS, NetBIOS and UPnP responders (the hosts of names.tsv) -----------------
# Each responder runs in its host's namespace and in a mount namespace of its own, so that the
# fixed paths of the Debian daemons (/run/avahi-daemon, /etc/avahi/services) are private to
# it. The expected names go to $STATE/names.tsv.
NAMES_TSV=$here/names.tsv

names_up() {
  local a kind name extra ns dir svc
  command -v avahi-daemon >/dev/null && command -v nmbd >/dev/null && command -v minidlnad >/dev/null ||
    die "missing avahi-daemon, nmbd or minidlnad (run scripts/deps.sh)"
  mkdir -p "$STATE/names"
  grep -v '^#' "$NAMES_TSV" >"$STATE/names.tsv"
  while IFS=$'\t' read -r a kind name extra _; do
    ns=$(names_namespace "$a")
    dir=$STATE/names/$kind-$a
    mkdir -p "$dir"
    case $kind in
      mdns)
        mkdir -p "$dir/services"
        for svc in ${extra//,/ }; do
          printf '<?xml version="1.0" standalone="no"?>\n<service-group><name>%s</name><service><type>%s</type><port>9</port></service></service-group>\n' \
            "$name" "$svc" >"$dir/services/${svc//[^a-z0-9]/}.service"
        done
        printf '[server]\nhost-name=%s\ndomain-name=local\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=eth0\nenable-dbus=no\nratelimit-interval-usec=0\n[publish]\npublish-addresses=yes\npublish-hinfo=no\npublish-workstation=no\n[reflector]\n[rlimits]\n' \
          "$name" >"$dir/avahi-daemon.conf"
        names_daemon "$ns" "$dir" "mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon && mount --bind $dir/services /etc/avahi/services && exec avahi-daemon -f $dir/avahi-daemon.conf --no-drop-root --no-chroot --no-rlimits --no-proc-title"
        ;;
      netbios)
        printf '[global]\nnetbios name = %s\nworkgroup = %s\ninterfaces = eth0\nbind interfaces only = yes\ndisable netbios = no\nlocal master = no\npid directory = %s\nlock directory = %s\nstate directory = %s\ncache directory = %s\nprivate dir = %s\nncalrpc dir = %s\nlog file = %s/nmbd.log\n' \
          "$name" "$extra" "$dir" "$dir" "$dir" "$dir" "$dir" "$dir" "$dir" >"$dir/smb.conf"
        netbios_start "$ns" "$dir"
        ;;
      upnp)
        mkdir -p "$dir/media" "$dir/db"
        printf 'port=%s\nnetwork_interface=eth0\nfriendly_name=%s\ndb_dir=%s/db\nlog_dir=%s\nmedia_dir=%s/media\ninotify=no\nnotify_interval=900\n' \
          "$UPNP_HTTP_PORT" "$name" "$dir" "$dir" "$dir" >"$dir/minidlna.conf"
        names_daemon "$ns" "$dir" "exec minidlnad -S -f $dir/minidlna.conf -P $dir/minidlna.pid"
        ;;
      *) die "names.tsv: unknown responder $kind" ;;
    esac
  done < <(grep -v '^#' "$NAMES_TSV")
  names_wait_ready
}

# mDNS responders answer only once their names are probed and announced (about a second).
names_wait_ready() {
  local i log pending
  for i in $(seq 100); do   # at most 10 s
    pending=
    for log in "$STATE"/names/mdns-*/daemon.log; do
      [ -f "$log" ] || continue
      grep -q 'Server startup complete' "$log" || pending=$log
    done
    [ -z "$pending" ] && break
    sleep 0.1
  done
  [ -z "$pending" ] || die "an mDNS responder did not start; see $pending"
  # minidlna is ready once it serves its description.
  local a kind dir
  while IFS=$'\t' read -r a kind _; do
    [ "$kind" = upnp ] || continue
    for i in $(seq 50); do   # at most about 10 s
      ip netns exec qlab-ws timeout 1 bash -c "exec 3<>/dev/tcp/$a/$UPNP_HTTP_PORT" 2>/dev/null && continue 2
      sleep 0.2
    done
    die "the UPnP responder on $a does not serve its description; see $STATE/names/upnp-$a"
  done <"$STATE/names.tsv"
  # nmbd answers a node status only after its own start-up; ask each one from the workstation.
  # Now and then one stays deaf after starting (seen about once in ten starts): start it anew.
  while IFS=$'\t' read -r a kind _; do
    [ "$kind" = netbios ] || continue
    dir=$STATE/names/netbios-$a
    for i in $(seq 12); do   # at most about 20 s
      ip netns exec qlab-ws timeout 1.5 nmblookup -A "$a" 2>/dev/null | grep -q '<00>' && continue 2
      if [ "$i" = 6 ]; then
        echo "lab.sh: the NetBIOS responder on $a does not answer; starting it again" >&2
        local pid
        pid=$(cat "$STATE/names-netbios-$a.pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        netbios_start "$(names_namespace "$a")" "$dir"
      fi
      sleep 0.2
    done
    tail -n 20 "$dir/nmbd.log" >&2 2>/dev/null || true
    die "the NetBIOS responder on $a does not answer; see $dir"
  done <"$STATE/names.tsv"
}

names_namespace() {
  local i
  for i in "${!H_ADDR[@]}"; do
    [ "${H_ADDR[$i]}" = "$1" ] && { printf '%s' "${H_NS[$i]}"; return; }
  done
  die "names.tsv: $1 is not a LAN host of hosts.tsv"
}

netbios_start() {  # NS DIR
  names_daemon "$1" "$2" "exec nmbd --foreground --no-process-group -s $2/smb.conf"
}

# NS DIR SCRIPT: the responder's PID (the script execs it) is recorded for the teardown.
names_daemon() {
  ip netns exec "$1" unshare --mount --propagation private sh -c "$3" </dev/null >>"$2/daemon.log" 2>&1 &
  echo $! >"$STATE/names-${2##*/}.pid"
}
# ---- end of device names ------------------------------------------------------------------------

start_daemon() {  # NS LOG CMD...
  local ns=$1 log=$2
  shift 2
  ip netns exec "$ns" setsid "$@" </dev/null >>"$log" 2>&1 &
}

up_failed() {
  echo "lab.sh: up failed; removing what it made" >&2
  tail -n 5 "$STATE"/*.log 2>/dev/null >&2 || true
  teardown
}

cmd_up() {
  local t0 i ns all_ns
  t0=$(date +%s%N)
  for tool in ip nft dnsmasq setsid "$PY"; do
    command -v "$tool" >/dev/null || die "missing $tool (run scripts/deps.sh)"
  done
  "$PY" -c 'import aiosmtpd' 2>/dev/null || die "missing python3-aiosmtpd (run scripts/deps.sh)"
  [ -r "$OUI_SRC" ] || die "missing $OUI_SRC (package ieee-data)"
  PROBE_HOST=$(server_name ProbeHost)
  UPDATE_HOST=$(server_name UpdateHost)
  PROGRAM_VERSION=$(program_version)
  read_hosts

  teardown
  mkdir -p "$STATE/spool" "$STATE/http/root/${OUI_URL_PATH%/*}" "$STATE/http/root/${VERSION_URL_PATH%/*}"
  chmod 755 "$STATE" "$STATE/http"
  chmod 755 "$STATE/spool"
  trap up_failed EXIT

  # Namespaces: the LAN bridge, router, internet, service network and its servers, the
  # workstation and one per LAN host.
  all_ns=(qlab-lan qlab-inet qlab-svc qlab-dns qlab-www qlab-mail)  # the router and workstation are LAN members
  for i in "${!H_ADDR[@]}"; do all_ns+=("${H_NS[$i]}"); done
  printf 'netns add %s\n' "${all_ns[@]}" | ip -batch -

  # No IPv6 anywhere (the neighbour tables stay IPv4 only). The router forwards and answers
  # every TTL-1 echo: the kernel's default limit of one ICMP error per second per peer would
  # make tests that probe the gateway depend on timing. The workstation lets every group use
  # ping sockets, so an ordinary user can ping there.
  local sysctls=()
  for ns in "${all_ns[@]}"; do
    sysctls+=("$ns:net.ipv6.conf.all.disable_ipv6=1" "$ns:net.ipv6.conf.default.disable_ipv6=1")
  done
  sysctls+=("qlab-rt:net.ipv4.ip_forward=1" "qlab-rt:net.ipv4.icmp_ratelimit=0"
            "qlab-ws:net.ipv4.ping_group_range=0 2147483647")
  "$PY" "$here/labgen.py" sysctl "${sysctls[@]}"

  # The LAN: a bridge in qlab-lan, one veth per member, the member's end named eth0.
  {
    echo "link add br0 type bridge stp_state 0 mcast_snooping 0"
    for i in "${!H_ADDR[@]}"; do
      echo "link add v-${H_NS[$i]#qlab-} type veth peer name eth0 address $(colon_mac "${H_MAC[$i]}") netns ${H_NS[$i]}"
      echo "link set v-${H_NS[$i]#qlab-} master br0 up"
    done
    echo "link set br0 up"
    echo "link set lo up"
  } | ip -n qlab-lan -batch -

  # The router's other links: to the internet host and to the service network's bridge.
  printf '%s\n' "link add eth1 type veth peer name eth0 netns qlab-inet" \
    "link add eth2 type veth peer name v-rt netns qlab-svc" | ip -n qlab-rt -batch -
  {
    echo "link add br0 type bridge stp_state 0 mcast_snooping 0"
    echo "link set v-rt master br0 up"
    for ns in dns www mail; do
      echo "link add v-$ns type veth peer name eth0 netns qlab-$ns"
      echo "link set v-$ns master br0 up"
    done
    echo "link set br0 up"
    echo "link set lo up"
  } | ip -n qlab-svc -batch -

  for i in "${!H_ADDR[@]}"; do
    ns=${H_NS[$i]}
    {
      echo "link set lo up"
      echo "addr add ${H_ADDR[$i]}/$LAN_PREFIX dev eth0"
      echo "link set eth0 up"
      if [ "$ns" = qlab-rt ]; then
        echo "addr add $RT_INET_ADDR/24 dev eth1"
        echo "link set eth1 up"
        echo "addr add $RT_SVC_ADDR/24 dev eth2"
        echo "link set eth2 up"
      else
        echo "route add default via $GW_ADDR"
      fi
    } | ip -n "$ns" -batch -
  done
  printf '%s\n' "link set lo up" "addr add $INET_ADDR/24 dev eth0" "link set eth0 up" \
    "route add default via $RT_INET_ADDR" | ip -n qlab-inet -batch -
  printf '%s\n' "link set lo up" "addr add $DNS_ADDR/24 dev eth0" "link set eth0 up" \
    "route add default via $RT_SVC_ADDR" | ip -n qlab-dns -batch -
  printf '%s\n' "link set lo up" "addr add $HTTP_ADDR/24 dev eth0" "link set eth0 up" \
    "route add default via $RT_SVC_ADDR" | ip -n qlab-www -batch -
  printf '%s\n' "link set lo up" "addr add $MX1_ADDR/24 dev eth0" "addr add $MX2_ADDR/24 dev eth0" \
    "link set eth0 up" "route add default via $RT_SVC_ADDR" | ip -n qlab-mail -batch -

  # The workstation's resolver ("ip netns exec" mounts this over /etc/resolv.conf).
  mkdir -p /etc/netns/qlab-ws
  printf 'nameserver %s\n' "$DNS_ADDR" >/etc/netns/qlab-ws/resolv.conf

  # Update server files: the whole IEEE list in the vendor-list format, and the version list.
  "$PY" "$here/labgen.py" oui "$OUI_SRC" "$STATE/http/root$OUI_URL_PATH"
  printf '%s\r\n%s\r\n' "$VERSION_PRODUCT" "$VERSION_NEWEST" >"$STATE/http/root$VERSION_URL_PATH"
  "$PY" "$here/labgen.py" versions "$STATE/http/root$VERSION_VARIANTS_PATH" "$VERSION_PRODUCT" "$VERSION_NEWEST" \
    "$PROGRAM_VERSION"
  "$PY" "$here/labgen.py" manifest "$HOSTS_TSV" "$STATE/http/root$OUI_URL_PATH" "$STATE/manifest.tsv"

  # DNS.
  {
    echo "no-resolv"
    echo "no-hosts"
    echo "bind-interfaces"
    echo "listen-address=$DNS_ADDR"
    echo "user=nobody"
    echo "pid-file=$STATE/dnsmasq.pid"
    echo "log-facility=$STATE/dnsmasq.log"
    echo "log-queries"
    echo "local=/#/"          # no upstream: every unknown name is NXDOMAIN at once
    echo "host-record=$PROBE_HOST,$INET_ADDR"
    echo "host-record=$UPDATE_HOST,$HTTP_ADDR"
    echo "host-record=$MX1_NAME,$MX1_ADDR"
    echo "host-record=$MX2_NAME,$MX2_ADDR"
    # dnsmasq answers MX records in the reverse of the order they are written here.
    echo "mx-host=$MAIL_DOMAIN,$MX2_NAME,20"
    echo "mx-host=$MAIL_DOMAIN,$MX1_NAME,10"
    echo "mx-host=$MAIL_DOMAIN_REVERSED,$MX1_NAME,10"
    echo "mx-host=$MAIL_DOMAIN_REVERSED,$MX2_NAME,20"
    for i in "${!H_ADDR[@]}"; do
      [ "${H_PTR[$i]}" != - ] && echo "host-record=${H_PTR[$i]},${H_ADDR[$i]}"
    done
  } >"$STATE/dnsmasq.conf"
  install -m 644 -o nobody /dev/null "$STATE/dnsmasq.log"
  ip netns exec qlab-dns dnsmasq --conf-file="$STATE/dnsmasq.conf"

  # HTTP, SMTP and the hosts' TCP ports.
  : >"$STATE/http/requests.log"
  chmod 644 "$STATE/http/requests.log"
  start_daemon qlab-www "$STATE/http.log" "$PY" "$here/http_server.py" "$HTTP_ADDR" 80 \
    "$STATE/http/root" "$STATE/http/requests.log" "$STATE/http.pid"
  start_daemon qlab-mail "$STATE/smtp.log" "$PY" "$here/smtp_server.py" "$STATE/spool" "$STATE/smtp.pid" \
    "$MX1_ADDR=$MX1_NAME" "$MX2_ADDR=$MX2_NAME"
  : >"$STATE/listeners.tsv"
  for i in "${!H_ADDR[@]}"; do
    [ "${H_PORTS[$i]}" = - ] && continue
    local port
    for port in ${H_PORTS[$i]//,/ }; do
      printf '%s\t%s\t%s\n' "${H_NS[$i]}" "${H_ADDR[$i]}" "$port" >>"$STATE/listeners.tsv"
    done
  done
  start_daemon qlab-lan "$STATE/ports.log" "$PY" "$here/ports_server.py" "$STATE/listeners.tsv" "$STATE/ports.pid"

  for i in "${!H_ADDR[@]}"; do
    [ "${H_ROLE[$i]}" = echo-silent ] && nft_silence "${H_NS[$i]}"
  done

  names_up
  write_env
  wait_for_files "$STATE/dnsmasq.pid" "$STATE/http.pid" "$STATE/smtp.pid" "$STATE/ports.pid"
  trap - EXIT
  note "up in $(( ($(date +%s%N) - t0) / 1000000 )) ms: ${#H_ADDR[@]} LAN addresses, manifest $STATE/manifest.tsv"
}

write_env() {
  local echo_silent=() i
  for i in "${!H_ADDR[@]}"; do [ "${H_ROLE[$i]}" = echo-silent ] && echo_silent+=("${H_ADDR[$i]}"); done
  local IFS=,
  cat >"$STATE/manifest.env.tmp" <<EOF
LAN_NETWORK=$LAN_NETWORK
LAN_PREFIX=$LAN_PREFIX
WORKSTATION=$WS_ADDR
WORKSTATION_MAC=$WS_MAC
WORKSTATION_NS=qlab-ws
GATEWAY=$GW_ADDR
GATEWAY_MAC=$GW_MAC
ECHO_SILENT=${echo_silent[*]}
DNS_SERVER=$DNS_ADDR
DNS_LOG=$STATE/dnsmasq.log
PROBE_HOST=$PROBE_HOST
PROBE_ADDRESS=$INET_ADDR
UPDATE_HOST=$UPDATE_HOST
HTTP_SERVER=$HTTP_ADDR
HTTP_DOCROOT=$STATE/http/root
HTTP_LOG=$STATE/http/requests.log
OUI_URL_PATH=$OUI_URL_PATH
OUI_FILE=$STATE/http/root$OUI_URL_PATH
VERSION_URL_PATH=$VERSION_URL_PATH
VERSION_PRODUCT=$VERSION_PRODUCT
VERSION_NEWEST=$VERSION_NEWEST
VERSION_VARIANTS_PATH=$VERSION_VARIANTS_PATH
VERSION_PROGRAM=$PROGRAM_VERSION
SMTP_SERVERS=$MX1_ADDR,$MX2_ADDR
SMTP_SPOOL=$STATE/spool
MAIL_DOMAIN=$MAIL_DOMAIN
MAIL_DOMAIN_MX=$MX1_NAME:10:$MX1_ADDR,$MX2_NAME:20:$MX2_ADDR
MAIL_DOMAIN_REVERSED=$MAIL_DOMAIN_REVERSED
MAIL_DOMAIN_REVERSED_MX=$MX2_NAME:20:$MX2_ADDR,$MX1_NAME:10:$MX1_ADDR
UNREACHABLE_NETWORK=$UNREACHABLE_NET
EOF
  mv "$STATE/manifest.env.tmp" "$STATE/manifest.env"
}

cmd_down() {
  teardown
  note "down"
}

cmd_status() {
  local nss ok=1 f pid name
  nss=$(lab_namespaces | wc -l)
  if [ "$nss" -eq 0 ] && [ ! -e "$STATE" ]; then
    note "down (no namespace, no state)"
    return 1
  fi
  note "$nss namespaces"
  for name in dnsmasq http smtp ports; do
    f=$STATE/$name.pid
    pid=$( [ -f "$f" ] && tr -dc 0-9 <"$f" || true)
    if [ -n "$pid" ] && alive "$pid"; then
      note "$name running (pid $pid)"
    else
      note "$name NOT running"; ok=0
    fi
  done
  if [ -f "$STATE/manifest.tsv" ]; then
    note "manifest $STATE/manifest.tsv ($(($(wc -l <"$STATE/manifest.tsv") - 1)) LAN addresses), $STATE/manifest.env"
    local a ns
    while IFS=$'\t' read -r a _ _ _ _ _ ns; do
      [ "$a" = address ] && continue
      [ -e "/run/netns/$ns" ] || { note "$a: namespace $ns missing"; ok=0; continue; }
      ip netns exec "$ns" nft list table ip qlab_silence >/dev/null 2>&1 && note "$a drops echo requests"
    done <"$STATE/manifest.tsv"
  else
    note "no manifest"; ok=0
  fi
  # The lab must never be linked to this machine's own namespace.
  local linked
  linked=$(ip -o link show type veth 2>/dev/null | grep -c 'link-netns qlab-' || true)
  if [ "$linked" -ne 0 ]; then
    note "$linked links from the root namespace into the lab"; ok=0
  fi
  if [ -e /run/netns/qlab-ws ] && ip netns exec qlab-ws nft list table ip qlab_loss >/dev/null 2>&1; then
    note "workstation loss: $(cat "$STATE/loss" 2>/dev/null)%"
  fi
  [ $ok -eq 1 ] && note "up" && return 0
  note "incomplete: run lab.sh up (or down)"
  return 1
}

# Namespace of a LAN address from the manifest.
namespace_for() {
  [ -f "$STATE/manifest.tsv" ] || die "the lab is not up"
  local ns
  ns=$(awk -F'\t' -v a="$1" '$1 == a { print $7 }' "$STATE/manifest.tsv")
  [ -n "$ns" ] || die "$1 is not a live address of the lab"
  [ "$ns" != qlab-ws ] || die "the workstation cannot be silenced or unplugged"
  printf '%s' "$ns"
}

set_role() {  # ADDRESS FROM TO: keeps the manifest's role column true for plain hosts
  awk -F'\t' -v OFS='\t' -v a="$1" -v from="$2" -v to="$3" '$1 == a && $6 == from { $6 = to } { print }' \
    "$STATE/manifest.tsv" >"$STATE/manifest.tsv.tmp"
  mv "$STATE/manifest.tsv.tmp" "$STATE/manifest.tsv"
}

cmd_silence() {
  local ns
  ns=$(namespace_for "$1")
  ip netns exec "$ns" nft delete table ip qlab_silence 2>/dev/null || true
  nft_silence "$ns"
  set_role "$1" host echo-silent
  note "$1 drops echo requests"
}

cmd_unsilence() {
  local ns
  ns=$(namespace_for "$1")
  ip netns exec "$ns" nft delete table ip qlab_silence 2>/dev/null || true
  set_role "$1" echo-silent host
  note "$1 answers echo requests"
}

# The manifest's role of an unplugged host is "unplugged"; the role it had waits in STATE.
cmd_unplug() {
  local ns role
  ns=$(namespace_for "$1")
  role=$(awk -F'\t' -v a="$1" '$1 == a { print $6 }' "$STATE/manifest.tsv")
  if [ "$role" != unplugged ]; then
    printf '%s' "$role" >"$STATE/unplugged-$1"
    set_role "$1" "$role" unplugged
  fi
  ip -n qlab-lan link set "v-${ns#qlab-}" down
  note "$1 is unplugged"
}

cmd_plug() {
  local ns role
  ns=$(namespace_for "$1")
  ip -n qlab-lan link set "v-${ns#qlab-}" up
  if [ -f "$STATE/unplugged-$1" ]; then
    role=$(cat "$STATE/unplugged-$1")
    set_role "$1" unplugged "$role"
    rm -f "$STATE/unplugged-$1"
  fi
  note "$1 is plugged in"
}

cmd_loss() {
  [[ $1 =~ ^[0-9]+$ ]] && [ "$1" -le 100 ] || die "loss takes a percentage from 0 to 100"
  [ -e /run/netns/qlab-ws ] || die "the lab is not up"
  ip netns exec qlab-ws nft delete table ip qlab_loss 2>/dev/null || true
  if [ "$1" -gt 0 ]; then
    ip netns exec qlab-ws nft -f - <<EOF
table ip qlab_loss {
  chain input {
    type filter hook input priority -10; policy accept;
    numgen random mod 100 < $1 drop
  }
}
EOF
  fi
  echo "$1" >"$STATE/loss"
  note "workstation drops $1% of arriving IPv4 packets"
}

# ---- Large ranges: "lab.sh bignet" (sweep benchmarks) -------------------------------------
# Added to a lab that is up, on request only, since without it the router answers the whole
# benchmarking range with "net unreachable" (the lab tests rely on that). Two networks inside
# 198.18.0.0/15:
# - a routed /16, 198.18.0.0/16, behind the router: the router sends all of it to one host
#   (qlab-big) over a /30, so it resolves one neighbour, not 65,000. That host holds the live
#   addresses, spread over the whole /16; the rest of the lower half is blackholed (silent), the
#   rest of the upper half answered with "host unreachable".
# - an on-link /22, 198.19.0.0/22, on a second link of the workstation, with live hosts at its
#   two ends and the rest silent (nobody answers ARP).
# The truth: $STATE/bignet.tsv (address, network, role) and $STATE/bignet.env.
BIG_NET=198.18.0.0/16
BIG_SILENT=198.18.0.0/17
BIG_UNREACHABLE=198.18.128.0/17
BIG_LINK_RT=198.19.255.1       # the /30 between the router and the /16's host
BIG_LINK_HOST=198.19.255.2
BIG_LIVE=300                   # live addresses, one every 218 addresses from 198.18.0.1
ONLINK_NET=198.19.0.0/22
ONLINK_WS=198.19.1.1           # the workstation's address on it
ONLINK_LIVE="198.19.0.1 198.19.0.2 198.19.3.253 198.19.3.254"

cmd_bignet() {
  [ -e /run/netns/qlab-rt ] && [ -e /run/netns/qlab-ws ] || die "the lab is not up: run lab.sh up first"
  [ ! -e /run/netns/qlab-big ] || die "bignet is up already"
  ip netns add qlab-big
  ip netns add qlab-l22
  local ns
  for ns in qlab-big qlab-l22; do
    "$PY" "$here/labgen.py" sysctl "$ns:net.ipv6.conf.all.disable_ipv6=1" "$ns:net.ipv6.conf.default.disable_ipv6=1"
  done
  # The /16's host forwards, so that its blackhole and unreachable routes apply to what the
  # router sends it, and answers every probe without the kernel's ICMP rate limits.
  "$PY" "$here/labgen.py" sysctl "qlab-big:net.ipv4.ip_forward=1" "qlab-big:net.ipv4.icmp_ratelimit=0" \
    "qlab-big:net.ipv4.icmp_msgs_per_sec=1000000" "qlab-big:net.ipv4.icmp_msgs_burst=1000000"

  printf '%s\n' "link add eth3 type veth peer name eth0 netns qlab-big" "addr add $BIG_LINK_RT/30 dev eth3" \
    "link set eth3 up" "route add $BIG_NET via $BIG_LINK_HOST" | ip -n qlab-rt -batch -
  local i idx a live=()
  for i in $(seq 0 $((BIG_LIVE - 1))); do
    idx=$((1 + i * 218))
    live+=("198.18.$((idx / 256)).$((idx % 256))")
  done
  {
    echo "link set lo up"
    echo "addr add $BIG_LINK_HOST/30 dev eth0"
    echo "link set eth0 up"
    echo "route add default via $BIG_LINK_RT"
    for a in "${live[@]}"; do echo "addr add $a/32 dev lo"; done
    echo "route add blackhole $BIG_SILENT"
    echo "route add unreachable $BIG_UNREACHABLE"
  } | ip -n qlab-big -batch -

  printf '%s\n' "link add eth1 type veth peer name eth0 netns qlab-l22" "addr add $ONLINK_WS/22 dev eth1" \
    "link set eth1 up" | ip -n qlab-ws -batch -
  {
    echo "link set lo up"
    for a in $ONLINK_LIVE; do echo "addr add $a/22 dev eth0"; done
    echo "link set eth0 up"
  } | ip -n qlab-l22 -batch -

  {
    printf 'address\tnetwork\trole\n'
    for a in "${live[@]}"; do printf '%s\t%s\tlive\n' "$a" "$BIG_NET"; done
    for a in $ONLINK_LIVE; do printf '%s\t%s\tlive\n' "$a" "$ONLINK_NET"; done
    printf '%s\t%s\tworkstation\n' "$ONLINK_WS" "$ONLINK_NET"
  } >"$STATE/bignet.tsv"
  cat >"$STATE/bignet.env" <<EOF
BIG_NETWORK=$BIG_NET
BIG_SILENT=$BIG_SILENT
BIG_UNREACHABLE=$BIG_UNREACHABLE
BIG_LIVE=$BIG_LIVE
ONLINK_NETWORK=$ONLINK_NET
ONLINK_WORKSTATION=$ONLINK_WS
ONLINK_LIVE=$ONLINK_LIVE
EOF
  note "bignet up: $BIG_NET ($BIG_LIVE live) behind the router, $ONLINK_NET on-link; $STATE/bignet.tsv"
}
# Takes the large ranges away again (a test that brought them up): their namespaces, and with them
# the router's and the workstation's links to them and the route over the first.
cmd_bignet_down() {
  local ns
  for ns in qlab-big qlab-l22; do
    [ ! -e "/run/netns/$ns" ] || ip netns del "$ns"
  done
  rm -f "$STATE/bignet.tsv" "$STATE/bignet.env"
  note "bignet down"
}
# ---- end of large ranges --------------------------------------------------------------------

cmd_exec() {
  [ $# -gt 0 ] || die "usage: lab.sh exec CMD..."
  [ -e /run/netns/qlab-ws ] || die "the lab is not up: run tests/lab/lab.sh up"
  if [ "$(id -u)" -eq 0 ]; then
    exec ip netns exec qlab-ws "$@"
  fi
  # Enter the namespace as root, then become the caller again with the caller's whole
  # environment (DISPLAY, XAUTHORITY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR, HOME, ...).
  command -v sudo >/dev/null || die "entering the lab needs root (and sudo is not installed)"
  local envs=()
  mapfile -d '' -t envs < <(env -0)
  exec sudo -- ip netns exec qlab-ws setpriv --reuid="$(id -u)" --regid="$(id -g)" --init-groups \
    -- env -i "${envs[@]}" "$@"
}

usage() {
  sed -n '7,16p' "$0" | sed 's/^# \{0,1\}//' >&2
  exit 2
}

[ $# -gt 0 ] || usage
case $1 in
  up) need_root "$@"; outside_lab; cmd_up ;;
  down) need_root "$@"; outside_lab; cmd_down ;;
  status) need_root "$@"; cmd_status ;;
  exec) shift; cmd_exec "$@" ;;
  silence) [ $# -eq 2 ] || usage; need_root "$@"; cmd_silence "$2" ;;
  unsilence) [ $# -eq 2 ] || usage; need_root "$@"; cmd_unsilence "$2" ;;
  unplug) [ $# -eq 2 ] || usage; need_root "$@"; cmd_unplug "$2" ;;
  plug) [ $# -eq 2 ] || usage; need_root "$@"; cmd_plug "$2" ;;
  loss) [ $# -eq 2 ] || usage; need_root "$@"; cmd_loss "$2" ;;
  bignet) need_root "$@"; outside_lab; cmd_bignet ;;  # large ranges: see cmd_bignet
  bignet-down) need_root "$@"; outside_lab; cmd_bignet_down ;;
  *) usage ;;
esac
