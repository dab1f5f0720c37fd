#!/usr/bin/env python3
"""Names from the devices by Quorvane's engine, nbtscan and nmap's scripts, side by side (not
pass/fail).

Run inside the lab's workstation namespace, as root there (nmap's UDP scan needs raw sockets):
    tests/lab/lab.sh exec python3 bench/run-names-bench.py build [ROUNDS]
Each round times, for the lab's live hosts: names_bench (mDNS, NetBIOS and one SSDP search with
the descriptions, in one bounded exchange), nbtscan on the LAN (NetBIOS only) and
"nmap -sU -p137,5353 --script nbstat,dns-service-discovery" on the same hosts, and counts the
names each found against the lab's names.tsv. avahi-resolve-address is left out: it needs
a running avahi-daemon with D-Bus on the workstation, which the lab does not have.
"""
import os
import re
import statistics
import subprocess
import sys
import time

STATE = os.environ.get("QRVN_LAB_STATE", "/run/qrvn-lab")


def run(cmd, limit=300):
    start = time.monotonic()
    # Bounded: a UDP scan of the LAN is the slowest and takes well under five minutes.
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=limit)
    return (time.monotonic() - start) * 1000.0, proc.stdout.decode(errors="replace"), proc.returncode


def table(path):
    with open(path) as f:
        return [l.rstrip("\n").split("\t") for l in f if l.strip() and not l.startswith("#")]


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    if os.geteuid() != 0:
        sys.exit("run this as root inside the lab's workstation namespace (nmap -sU needs raw sockets)")
    rows = table(os.path.join(STATE, "manifest.tsv"))
    hosts = [dict(zip(rows[0], r)) for r in rows[1:]]
    live = [h["address"] for h in hosts if h["role"] not in ("echo-silent", "workstation", "unplugged")]
    expected = {}  # (address, source) -> name
    for a, kind, name, _extra, _suggestion in table(os.path.join(STATE, "names.tsv")):
        source = {"mdns": "mDNS", "netbios": "NetBIOS", "upnp": "UPnP"}[kind]
        expected[(a, source)] = name + ".local" if kind == "mdns" else name
    netbios_truth = {a: n for (a, s), n in expected.items() if s == "NetBIOS"}
    names_bench = os.path.join(build, "bench", "names_bench")
    have_nbtscan = subprocess.run(["sh", "-c", "command -v nbtscan"], stdout=subprocess.DEVNULL).returncode == 0

    results = {"quorvane": [], "nbtscan": [], "nmap": []}
    for r in range(rounds):
        wall, out, code = run([names_bench] + live)
        found = {(m.group(1), m.group(2)): m.group(3).strip()
                 for m in re.finditer(r"^name (\S+) (\S+) (.*)$", out, re.M)}
        right = sum(1 for k, n in expected.items() if found.get(k) == n)
        extra = sum(1 for k in found if k not in expected)
        inner = re.search(r"elapsed_ms=(\d+)", out)
        results["quorvane"].append((wall, right))
        print(f"round {r + 1} quorvane wall {wall:7.1f} ms  exchange {inner.group(1) if inner else '?':>5} ms"
              f"  names {right}/{len(expected)}  unexpected {extra}  exit {code}", flush=True)

        if have_nbtscan:
            wall, out, code = run(["nbtscan", "-q", "-s", "\t", "192.0.2.0/24"])
            got = {}
            for line in out.splitlines():
                f = line.split("\t")
                if len(f) >= 2 and re.match(r"\d+\.\d+\.\d+\.\d+$", f[0].strip()):
                    got[f[0].strip()] = f[1].strip()
            right = sum(1 for a, n in netbios_truth.items() if got.get(a) == n)
            results["nbtscan"].append((wall, right))
            print(f"round {r + 1} nbtscan  wall {wall:7.1f} ms  NetBIOS names {right}/{len(netbios_truth)}  exit {code}",
                  flush=True)

        wall, out, code = run(["nmap", "-n", "-sU", "-p137,5353", "--script", "nbstat,dns-service-discovery"] + live)
        got, current = {}, None
        for line in out.splitlines():
            m = re.match(r"Nmap scan report for (\S+)", line)
            if m:
                current = m.group(1)
            m = re.search(r"NetBIOS name: ([^,]+),", line)
            if m and current:
                got[current] = m.group(1).strip()
        right = sum(1 for a, n in netbios_truth.items() if got.get(a) == n)
        results["nmap"].append((wall, right))
        print(f"round {r + 1} nmap     wall {wall:7.1f} ms  NetBIOS names {right}/{len(netbios_truth)}  exit {code}",
              flush=True)

    print()
    print(f"median of {rounds} rounds ({len(live)} live hosts; {len(expected)} names expected, "
          f"{len(netbios_truth)} of them NetBIOS):")
    for tool, rows in results.items():
        if rows:
            print(f"  {tool:9s} wall {statistics.median(x[0] for x in rows):8.1f} ms  "
                  f"names found {sorted({x[1] for x in rows})}")
    print("  goal: every name within 1.5 s after the sweep")


if __name__ == "__main__":
    main()
