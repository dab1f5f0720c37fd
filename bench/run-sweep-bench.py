#!/usr/bin/env python3
"""The sweep engine on the lab's large ranges beside fping and nmap (not pass/fail).

Needs the lab up with its large ranges ("lab.sh up && lab.sh bignet"); run inside the
workstation namespace:
    tests/lab/lab.sh exec python3 bench/run-sweep-bench.py build/bench/sweep_bench [TARGETS] [--peers]
TARGETS is a comma-free list of "big" (the routed /16), "l22" (the on-link /22) and "lan" (the lab
/24); all three by default. Each run is one process: wall time around it, CPU time and peak
memory from wait4(). Found counts are checked against the lab's truth ($STATE/bignet.tsv,
$STATE/manifest.tsv). Peers run only with --peers; every peer run is bounded by PEER_LIMIT_S.
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import run  # noqa: E402

STATE = "/run/qrvn-lab"
TIMEOUT_MS = 2000
PEER_LIMIT_S = 150
TARGETS = {"big": "198.18.0.0/16", "l22": "198.19.0.0/22", "lan": "192.0.2.0/24"}


def truth(target):
    live = set()
    if target == "lan":
        with open(os.path.join(STATE, "manifest.tsv")) as f:
            for line in f:
                cols = line.rstrip("\n").split("\t")
                if cols[0] != "address" and len(cols) >= 6 and cols[5] not in ("echo-silent", "unplugged"):
                    live.add(cols[0])
        return live
    with open(os.path.join(STATE, "bignet.tsv")) as f:
        for line in f:
            cols = line.rstrip("\n").split("\t")
            if cols[0] != "address" and cols[1] == TARGETS[target]:
                live.add(cols[0])
    return live


def hosts_quorvane(out):
    return {m.group(1) for m in re.finditer(r"^host (\S+)", out, re.M)}


def hosts_fping(out):
    return {l.strip() for l in out.splitlines() if re.fullmatch(r"\d+\.\d+\.\d+\.\d+", l.strip())}


def hosts_nmap(out):
    return {m.group(1) for m in re.finditer(r"^Nmap scan report for (\S+)", out, re.M)}


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    peers = "--peers" in sys.argv
    bench = args[0] if args else "build/bench/sweep_bench"
    targets = args[1:] or ["big", "l22", "lan"]
    rounds = int(os.environ.get("ROUNDS", "1"))
    targets = [t for t in targets for _ in range(rounds)]
    nobody = 65534
    rows = []
    for target in targets:
        net = TARGETS[target]
        live = truth(target)
        tools = [
            ("quorvane", [bench, net, "--list"], hosts_quorvane, None),
            ("quorvane adaptive", [bench, net, "--list", "--adaptive"], hosts_quorvane, None),
            ("quorvane user", [bench, net, "--list"], hosts_quorvane, nobody),
        ]
        if peers:
            tools += [
                ("fping -i1", ["fping", "-g", net, "-r", "0", "-t", str(TIMEOUT_MS), "-i", "1", "-a", "-q"],
                 hosts_fping, None),
                ("nmap -sn root", ["nmap", "-sn", "-n", net], hosts_nmap, None),
                ("nmap -sn user", ["nmap", "-sn", "-n", "--unprivileged", net], hosts_nmap, nobody),
            ]
        for name, cmd, hosts, user in tools:
            limit = PEER_LIMIT_S if not name.startswith("quorvane") else 120
            wall, cpu, rss, out, _, killed = run(cmd, limit, user)
            found = hosts(out)
            missed = len(live - found)
            extra = len(found - live)
            line = (f"{target:4s} {name:18s} wall {wall:9.1f} ms  cpu {cpu:8.1f} ms  peak {rss / 1024:6.1f} MiB  "
                    f"found {len(found):5d}/{len(live)}  missed {missed}  extra {extra}"
                    + ("  (killed at limit)" if killed else ""))
            summary = re.search(r"^range=.*$", out, re.M)
            if summary:
                line += "\n     " + summary.group(0)
            failure = re.search(r"^Cannot send to .*$", out, re.M)
            if failure:
                line += "\n     " + failure.group(0)
            print(line, flush=True)
            rows.append(line)
            time.sleep(1.5)  # let the kernel's ICMP rate limits recover between runs


if __name__ == "__main__":
    main()
