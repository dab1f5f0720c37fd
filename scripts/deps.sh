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
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
