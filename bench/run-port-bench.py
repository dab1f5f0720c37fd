#!/usr/bin/env python3
"""Management port scan of the lab by Quorvane's engine and nmap's connect scan, side by side
(not pass/fail).

Run inside the lab's workstation namespace:
    tests/lab/lab.sh exec python3 bench/run-port-bench.py build/bench/port_bench [ROUNDS]
Two target sets: the lab's live hosts (from the manifest) and the whole /24 with its dead
addresses. Both tools probe the default list 21,22,23,69,80,443 in the same round, one after
the other; each run is one process, wall time measured around it, CPU time and peak memory
from wait4()'s resource usage. The open ports each tool found are compared with the manifest.
"""
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import run  # noqa: E402

PORTS = [443, 80, 69, 23, 22, 21]  # the default list, top to bottom
TIMEOUT_MS = 2000
LAN_RANGE = "192.0.2.1-254"


def manifest():
    path = os.environ.get("QRVN_LAB_MANIFEST", "/run/qrvn-lab/manifest.tsv")
    with open(path) as f:
        lines = [l.rstrip("\n").split("\t") for l in f if l.strip()]
    hosts = {}
    for row in lines[1:]:  # line 0 names the columns
        ports = {int(p) for p in row[3].split(",") if p}
        hosts[row[0]] = {p for p in ports if p in PORTS}
    return hosts


def open_quorvane(out):
    found = {}
    for line in out.splitlines():
        m = re.fullmatch(r"host (\S+) (\S+)", line.strip())
        if m:
            found[m.group(1)] = {int(p) for p in m.group(2).split(",")}
    return found


def open_nmap(out):
    found = {}
    for line in out.splitlines():
        m = re.match(r"Host: (\S+) .*Ports: (.*)", line)
        if not m:
            continue
        ports = {int(p.split("/")[0]) for p in m.group(2).split(", ") if "/open/" in p}
        if ports:
            found[m.group(1)] = ports
    return found


def expand(target):
    prefix, _, span = target.rpartition(".")
    if "-" not in span:
        return [target]
    first, last = (int(x) for x in span.split("-"))
    return [f"{prefix}.{n}" for n in range(first, last + 1)]


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build/bench/port_bench"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    truth = manifest()
    live = sorted(truth, key=lambda a: int(a.rsplit(".", 1)[1]))
    port_arg = ",".join(str(p) for p in sorted(PORTS))
    sets = {
        "live": live,
        "/24": [LAN_RANGE],
    }
    results = {}
    for r in range(rounds):
        for set_name, targets in sets.items():
            tools = {
                "quorvane": ([bench, "--list"] + targets, open_quorvane),
                "nmap": (["nmap", "-sT", "-n", "-p", port_arg, "-oG", "-"] + targets, open_nmap),
            }
            addresses = [a for t in targets for a in expand(t)]
            want = {a: truth[a] for a in addresses if truth.get(a)}
            for name, (cmd, parse) in tools.items():
                wall, cpu, rss, out, code, _ = run(cmd, 120)
                found = parse(out)
                exact = found == want
                results.setdefault((set_name, name), []).append((wall, cpu, rss, exact, code))
                print(f"round {r + 1} {set_name:5s} {name:9s} wall {wall:8.1f} ms  cpu {cpu:7.1f} ms"
                      f"  peak {rss / 1024:6.1f} MiB  open ports {'exact' if exact else 'DIFFER'}  exit {code}",
                      flush=True)
                if not exact:
                    for a in sorted(set(found) | set(want)):
                        if found.get(a, set()) != want.get(a, set()):
                            print(f"    {a}: found {sorted(found.get(a, set()))} manifest {sorted(want.get(a, set()))}")
                time.sleep(1.0)  # let neighbour entries of dead addresses settle between runs

    print()
    print(f"median of {rounds} rounds (probe time-out {TIMEOUT_MS} ms):")
    for set_name in sets:
        med = {}
        for name in ("quorvane", "nmap"):
            rows = results[(set_name, name)]
            med[name] = tuple(statistics.median(row[i] for row in rows) for i in range(3))
            exact = sum(1 for row in rows if row[3])
            print(f"  {set_name:5s} {name:9s} wall {med[name][0]:8.1f} ms  cpu {med[name][1]:7.1f} ms"
                  f"  peak {med[name][2] / 1024:6.1f} MiB  exact {exact}/{rounds}")
        q, n = med["quorvane"], med["nmap"]
        print(f"  {set_name:5s} quorvane / nmap: wall {q[0] / n[0]:.2f}  cpu {q[1] / max(n[1], 0.001):.2f}"
              f"  peak {q[2] / n[2]:.2f}")
        if set_name == "/24":
            print(f"  {set_name:5s} quorvane wall / time-out: {q[0] / TIMEOUT_MS:.3f} (goal about 1)")


if __name__ == "__main__":
    main()
