#!/usr/bin/env python3
"""MAC and vendor retrieval by Quorvane's engine and by arp-scan, side by side (not pass/fail).

Run inside the lab's workstation namespace, as root there (arp-scan needs raw sockets):
    tests/lab/lab.sh exec python3 bench/run-mac-bench.py build [ROUNDS]
Each round first sweeps the lab LAN with scan_bench, so the neighbour entries are as fresh as
right after a scan, then times, for the lab's live hosts and for the same hosts plus 50 dead
addresses: mac_bench (the retrieval's engine: neighbour table, one bounded wait, vendor list)
and arp-scan on the same addresses. Wall time is measured around each process.
"""
import os
import re
import statistics
import subprocess
import sys
import time

MANIFEST = os.environ.get("QRVN_LAB_MANIFEST", "/run/qrvn-lab/manifest.tsv")
ENV = os.environ.get("QRVN_LAB_ENV", "/run/qrvn-lab/manifest.env")
DEAD_COUNT = 50


def run(cmd, limit=60):
    start = time.monotonic()
    # Bounded: nothing here legitimately takes more than a minute.
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=limit)
    wall = (time.monotonic() - start) * 1000.0
    return wall, proc.stdout.decode(errors="replace"), proc.returncode


def lab():
    with open(MANIFEST) as f:
        rows = [l.rstrip("\n").split("\t") for l in f if l.strip()]
    hosts = [dict(zip(rows[0], r)) for r in rows[1:]]
    env = {}
    with open(ENV) as f:
        for line in f:
            k, _, v = line.rstrip("\n").partition("=")
            env[k] = v
    return hosts, env


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if os.geteuid() != 0:
        sys.exit("run this as root inside the lab's workstation namespace (arp-scan needs raw sockets)")
    hosts, env = lab()
    # What a sweep lists, less this computer (arp-scan cannot ask for its own address).
    live = [h for h in hosts if h["role"] not in ("echo-silent", "workstation")]
    truth = {h["address"]: (h["mac"], h["vendor"]) for h in live}
    taken = {h["address"] for h in hosts}
    dead = [a for a in (f"192.0.2.{n}" for n in range(254, 0, -1)) if a not in taken][:DEAD_COUNT]
    live_addrs = [h["address"] for h in live]
    sets = {"live": live_addrs, "live+50 dead": live_addrs + dead}
    # The same retrieval without the vendor list: what the neighbour table alone costs.
    macs_only = []
    mac_bench = os.path.join(build, "bench", "mac_bench")
    scan_bench = os.path.join(build, "bench", "scan_bench")

    results = {(tool, name): [] for tool in ("quorvane", "arp-scan") for name in sets}
    for r in range(rounds):
        wall, out, code = run([scan_bench, "192.0.2.0"])
        print(f"round {r + 1} sweep {wall:7.1f} ms ({out.strip()})", flush=True)
        wall, out, code = run([mac_bench] + live_addrs)
        inner = re.search(r"elapsed_ms=(\d+)", out)
        macs_only.append(float(inner.group(1)) if inner else -1)
        print(f"round {r + 1} quorvane live MACs only, no vendor list: retrieval {macs_only[-1]:.0f} ms", flush=True)
        for name, addrs in sets.items():
            wall, out, code = run([mac_bench, "--oui", env["OUI_FILE"], "--list"] + addrs)
            inner = re.search(r"elapsed_ms=(\d+)", out)
            found = {m.group(1): (m.group(2), m.group(3).strip() if m.group(3) else "")
                     for m in re.finditer(r"^host (\S+) (\S+) ?(.*)$", out, re.M)}
            wrong = [a for a in live_addrs if found.get(a) != truth[a]]
            resolved = sum(1 for a, (mac, _) in found.items() if mac != "00-00-00-00-00-00")
            results[("quorvane", name)].append((wall, float(inner.group(1)) if inner else -1, resolved))
            print(f"round {r + 1} quorvane {name:13s} wall {wall:7.1f} ms  retrieval {inner.group(1) if inner else '?':>5} ms"
                  f"  resolved {resolved}  wrong {len(wrong)}  exit {code}", flush=True)
            wall, out, code = run(["arp-scan", "-I", "eth0", "-x"] + addrs)
            answered = {l.split("\t")[0] for l in out.splitlines() if re.match(r"\d+\.\d+\.\d+\.\d+\t", l)}
            results[("arp-scan", name)].append((wall, wall, len(answered)))
            print(f"round {r + 1} arp-scan {name:13s} wall {wall:7.1f} ms  resolved {len(answered)}  exit {code}",
                  flush=True)

    print()
    print(f"median of {rounds} rounds ({len(live_addrs)} live hosts, {len(dead)} dead addresses):")
    med = {}
    for (tool, name), rows in results.items():
        med[(tool, name)] = (statistics.median(x[0] for x in rows), statistics.median(x[1] for x in rows),
                             sorted({x[2] for x in rows}))
    for name in sets:
        q, a = med[("quorvane", name)], med[("arp-scan", name)]
        print(f"  {name:13s} quorvane wall {q[0]:7.1f} ms (retrieval {q[1]:6.1f} ms, resolved {q[2]})"
              f"   arp-scan wall {a[0]:7.1f} ms (resolved {a[2]})   quorvane / arp-scan: {q[0] / a[0]:.2f}")
    print(f"  live MACs only (no vendor list): retrieval {statistics.median(macs_only):.0f} ms")
    print(f"  goals: live retrieval < 200 ms (is {med[('quorvane', 'live')][1]:.0f} ms); "
          f"with {len(dead)} dead one bounded wait of about 3 s (is {med[('quorvane', 'live+50 dead')][1]:.0f} ms)")


if __name__ == "__main__":
    main()
