#!/usr/bin/env bash
# Installs the Debian 12 packages Quorvane needs to build, test and run (only what is missing).
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
      qt6-svg-dev libqt6svg6 libqt6sql6-sqlite libqt6sql6-psql postgresql libcurl4-openssl-dev libcap-dev libcap2-bin libgtest-dev libgmock-dev
      iproute2 nftables dnsmasq-base python3 python3-aiosmtpd xvfb xauth ieee-data
      avahi-daemon samba minidlna
      dbus-daemon at-spi2-core fping nmap arp-scan nbtscan procps util-linux
      clang libclang-rt-14-dev clang-format clang-tidy ccache
      dpkg-dev lintian desktop-file-utils appstream man-db groff-base)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# The lab's responders run only inside the lab's namespaces (tests/lab/lab.sh starts them there):
# started on this machine itself they would send mDNS, NetBIOS and SSDP to its own network. So
# they are installed without being started, and their system services are masked.
daemons=(avahi-daemon samba minidlna)
installing_daemons=()
for d in "${daemons[@]}"; do
  if [[ " ${missing[*]} " == *" $d "* ]]; then installing_daemons+=("$d"); fi
done
policy=/usr/sbin/policy-rc.d
made_policy=""
if [ ${#installing_daemons[@]} -gt 0 ] && [ ! -e "$policy" ]; then
  printf '#!/bin/sh\n# Left by quorvane scripts/deps.sh while it installs; removed afterwards.\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  made_policy=1
fi
status=0
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
if [ -n "$made_policy" ]; then $sudo rm -f "$policy"; fi
if [ ${#installing_daemons[@]} -gt 0 ] && command -v systemctl >/dev/null 2>&1 && [ -d /run/systemd/system ]; then
  $sudo systemctl mask --now avahi-daemon.service avahi-daemon.socket nmbd.service smbd.service \
    samba-ad-dc.service minidlna.service >/dev/null 2>&1 || true
fi
exit $status
