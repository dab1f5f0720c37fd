#!/usr/bin/env python3
"""Scan of the lab /24 by Quorvane's engine, fping and nmap, side by side (not pass/fail).

Run inside the lab's workstation namespace:
    tests/lab/lab.sh exec python3 bench/run-scan-bench.py build/bench/scan_bench [ROUNDS]
Each run is one process; wall time is measured around it, CPU time and peak memory come
from wait4()'s resource usage of that process. "quorvane+arp" is the same scan with "List hosts
that ignore ping" on (the neighbour table read after the sweep): its wall time should stay within
5 % of the plain scan's. "quorvane-cli" is the program itself as a cron job runs it
(`quorvane --scan 192.0.2.0 --format json`, beside the benchmark's build directory): process
start, gateway discovery, the sweep and the JSON written.
"""
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import run  # noqa: E402

LAN = "192.0.2.0/24"
TIMEOUT_MS = 2000


def found_quorvane(out):
    m = re.search(r"found=(\d+)", out)
    return int(m.group(1)) if m else -1


def found_quorvane_arp(out):
    m = re.search(r"found=(\d+) arp_only=(\d+)", out)
    return int(m.group(1)) + int(m.group(2)) if m else -1


def found_cli(out):
    return len(re.findall(r'"address":', out))


def scan_wall(out):
    """The scan's own wall time as the program measures it (process start-up left out)."""
    m = re.search(r"wall_ms=(\d+)", out)
    return int(m.group(1)) if m else None


def found_fping(out):
    return sum(1 for line in out.splitlines() if re.fullmatch(r"\d+\.\d+\.\d+\.\d+", line.strip()))


def found_nmap(out):
    m = re.search(r"\((\d+) hosts? up\)", out)
    return int(m.group(1)) if m else -1


def expected_live():
    path = os.environ.get("QRVN_LAB_MANIFEST", "/run/qrvn-lab/manifest.tsv")
    try:
        with open(path) as f:
            rows = [l.rstrip("\n").split("\t") for l in f if l.strip() and not l.startswith("#")]
    except OSError:
        return None
    return rows


def main():
    bench = sys.argv[1] if len(sys.argv) > 1 else "build/bench/scan_bench"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    tools = {
        "quorvane": ([bench, "192.0.2.0"], found_quorvane),
        "quorvane+arp": ([bench, "192.0.2.0", "--arp-only"], found_quorvane_arp),
    }
    program = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(bench))), "quorvane")
    if os.access(program, os.X_OK):
        tools["quorvane-cli"] = ([program, "--scan", "192.0.2.0", "--format", "json"], found_cli)
    tools |= {
        "fping": (["fping", "-g", LAN, "-r", "0", "-t", str(TIMEOUT_MS), "-a", "-q"], found_fping),
        "nmap": (["nmap", "-sn", "-n", "-PE", "--disable-arp-ping", LAN], found_nmap),
    }
    results = {name: [] for name in tools}
    scan_walls = {"quorvane": [], "quorvane+arp": []}
    for r in range(rounds):
        for name, (cmd, count) in tools.items():
            wall, cpu, rss, out, code, _ = run(cmd, 60)
            results[name].append((wall, cpu, rss, count(out), code))
            if name in scan_walls and scan_wall(out) is not None:
                scan_walls[name].append(scan_wall(out))
            print(f"round {r + 1} {name:12s} wall {wall:8.1f} ms  cpu {cpu:7.1f} ms  peak {rss / 1024:6.1f} MiB"
                  f"  found {count(out)}  exit {code}", flush=True)
            time.sleep(1.2)  # let the kernel's ICMP rate limits recover between runs

    print()
    print(f"median of {rounds} rounds:")
    med = {}
    for name, rows in results.items():
        med[name] = tuple(statistics.median(row[i] for row in rows) for i in range(3))
        founds = sorted({row[3] for row in rows})
        print(f"  {name:12s} wall {med[name][0]:8.1f} ms  cpu {med[name][1]:7.1f} ms  peak {med[name][2] / 1024:6.1f} MiB"
              f"  found {founds}")
    q = med["quorvane"]
    for peer in ("fping", "nmap"):
        p = med[peer]
        if "quorvane-cli" in med:
            c = med["quorvane-cli"]
            print(f"  quorvane-cli / {peer}: wall {c[0] / p[0]:.2f}  cpu {c[1] / max(p[1], 0.001):.2f}  peak {c[2] / p[2]:.2f}")
        print(f"  quorvane / {peer}: wall {q[0] / p[0]:.2f}  cpu {q[1] / max(p[1], 0.001):.2f}  peak {q[2] / p[2]:.2f}")
    print(f"  quorvane wall / time-out: {q[0] / TIMEOUT_MS:.3f} (goal <= 1.05)")
    a = med["quorvane+arp"]
    print(f"  quorvane+arp / quorvane: wall {a[0] / q[0]:.3f}  cpu {a[1] / max(q[1], 0.001):.2f} (goal wall <= 1.05)")
    if scan_walls["quorvane"] and scan_walls["quorvane+arp"]:
        off = statistics.median(scan_walls["quorvane"])
        on = statistics.median(scan_walls["quorvane+arp"])
        print(f"  scan alone (program's own clock): off {off:.0f} ms, on {on:.0f} ms, on / off {on / off:.3f}")


if __name__ == "__main__":
    main()
