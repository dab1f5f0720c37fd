#!/usr/bin/env python3
"""The sweep on the lab's large ranges beside fping and nmap, in one run (not pass/fail).

Needs the lab up with its large ranges; runs inside the workstation namespace. The simplest way,
from the repository root as root with the lab up (brings the large ranges up and down):
    tests/lab/with-bignet.sh python3 bench/run-sweep-bench.py build/bench/sweep_bench --peers \\
        --program build/quorvane --window build/bench/window_sweep_bench
or by hand: "lab.sh bignet", then "lab.sh exec python3 bench/run-sweep-bench.py ...", "lab.sh bignet-down".
    run-sweep-bench.py SWEEP_BENCH [TARGETS] [--peers] [--program QUORVANE] [--window WINDOW_BENCH]
                       [--limit SECONDS]
TARGETS is a comma-free list of "big" (the routed /16), "l22" (the on-link /22) and "lan" (the lab
/24); all three by default. Each run is one process: wall time around it, CPU time and peak
memory from wait4(). Found counts are checked against the lab's truth ($STATE/bignet.tsv,
$STATE/manifest.tsv). Tools:
  - the sweep engine alone (SWEEP_BENCH), as root, as root with the adaptive wait, and as nobody;
  - with --program, the command line "quorvane --scan" as root and as nobody (its default steps
    after the sweep included, with a settings directory of its own);
  - with --window, the main window (window_sweep_bench): its scan time, largest gap between ticks
    of a 10 ms timer on its thread while the rows arrive, Stop's click to the stopped status, and
    its peak memory (VmHWM; the same as wait4's);
  - with --peers, "fping -g", and "nmap -sn" as root and unprivileged (as nobody), each stopped at
    the limit (--limit, 150 s by default) with SIGINT, so that what it found until then counts.
At the end one table: target, tool, time, hosts found/expected, peak RSS (for the window, the
scan's time: the click to the scan's end; its peak is the whole bench process's), and one of the
window's figures.
"""
import argparse
import json
import os
import re
import shutil
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from benchlib import run  # noqa: E402

STATE = "/run/qrvn-lab"
TIMEOUT_MS = 2000
PEER_LIMIT_S = 150
TARGETS = {"big": "198.18.0.0/16", "l22": "198.19.0.0/22", "lan": "192.0.2.0/24"}
NOBODY = 65534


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
            # The workstation's own address on the /22 answers too, and is listed.
            if cols[0] != "address" and cols[1] == TARGETS[target]:
                live.add(cols[0])
    return live


def hosts_quorvane(out):
    return {m.group(1) for m in re.finditer(r"^host (\S+)", out, re.M)}


def hosts_program(out):
    start = out.find("{")
    try:
        return {h["address"] for h in json.loads(out[start:])["hosts"]} if start >= 0 else set()
    except (ValueError, KeyError):
        return set()


def hosts_fping(out):
    return {l.strip() for l in out.splitlines() if re.fullmatch(r"\d+\.\d+\.\d+\.\d+", l.strip())}


def hosts_nmap(out):
    return {m.group(1) for m in re.finditer(r"^Nmap scan report for (\S+)", out, re.M)}


def main():
    parser = argparse.ArgumentParser(description="The sweep on the lab's large ranges beside fping and nmap.")
    parser.add_argument("bench", nargs="?", default="build/bench/sweep_bench", metavar="SWEEP_BENCH")
    parser.add_argument("targets", nargs="*", metavar="TARGETS")
    parser.add_argument("--peers", action="store_true")
    parser.add_argument("--program", metavar="QUORVANE")
    parser.add_argument("--window", metavar="WINDOW_BENCH")
    parser.add_argument("--limit", type=int, default=PEER_LIMIT_S, metavar="SECONDS")
    opts = parser.parse_intermixed_args()
    peers, program, window, limit, bench = opts.peers, opts.program, opts.window, opts.limit, opts.bench
    targets = opts.targets or ["big", "l22", "lan"]
    rounds = int(os.environ.get("ROUNDS", "1"))
    targets = [t for t in targets for _ in range(rounds)]
    # The command line records each scan in its history: a settings directory of its own, which
    # nobody may write too.
    home = tempfile.mkdtemp(prefix="qrvn-sweep-bench-")
    os.chmod(home, 0o777)
    program_env = ["env", f"HOME={home}", f"XDG_CONFIG_HOME={home}", f"XDG_DATA_HOME={home}"]
    table = []
    window_rows = []
    # Other work on the machine shows in the timings, most in the window's tick gaps.
    print("load average at the start: %.2f %.2f %.2f on %d CPUs" % (*os.getloadavg(), os.cpu_count()), flush=True)
    for target in targets:
        net = TARGETS[target]
        live = truth(target)
        tools = [
            ("sweep engine", [bench, net, "--list"], hosts_quorvane, None),
            ("sweep engine adaptive", [bench, net, "--list", "--adaptive"], hosts_quorvane, None),
            ("sweep engine user", [bench, net, "--list"], hosts_quorvane, NOBODY),
        ]
        if program:
            tools += [
                ("quorvane --scan", program_env + [program, "--scan", net, "--format", "json"], hosts_program, None),
                ("quorvane --scan user", program_env + [program, "--scan", net, "--format", "json"], hosts_program,
                 NOBODY),
            ]
        if window:
            tools += [("quorvane window", program_env + [window, net], hosts_quorvane, None)]
        if peers:
            tools += [
                ("fping -g", ["fping", "-g", net, "-r", "0", "-t", str(TIMEOUT_MS), "-i", "1", "-a", "-q"],
                 hosts_fping, None),
                ("nmap -sn root", ["nmap", "-sn", "-n", net], hosts_nmap, None),
                ("nmap -sn user", ["nmap", "-sn", "-n", "--unprivileged", net], hosts_nmap, NOBODY),
            ]
        for name, cmd, hosts, user in tools:
            ours = name.startswith(("sweep", "quorvane"))
            tool_limit = 180 if ours else limit
            wall, cpu, rss, out, code, killed = run(cmd, tool_limit, user, None if ours else signal.SIGINT)
            found = hosts(out)
            missed = len(live - found)
            extra = len(found - live)
            line = (f"{target:4s} {name:22s} wall {wall:9.1f} ms  cpu {cpu:8.1f} ms  peak {rss / 1024:6.1f} MiB  "
                    f"found {len(found):5d}/{len(live)}  missed {missed}  extra {extra}  exit {code}"
                    + (f"  (stopped at {tool_limit} s)" if killed else ""))
            for pattern in (r"^range=.*$", r"^window .*$", r"^Cannot send to .*$", r"^quorvane: .*$"):
                m = re.search(pattern, out, re.M)
                if m:
                    line += "\n     " + m.group(0)
            print(line, flush=True)
            figures = window_figures(out)
            if killed:
                took = f"stopped at {tool_limit} s"
            elif figures:
                # The bench process also starts the window and runs a second, stopped scan.
                took = f"{float(figures['scan_ms']) / 1000:.2f} s"
                window_rows.append((net, f"{float(figures['scan_ms']) / 1000:.2f} s",
                                    f"{float(figures['first_row_ms']):.0f} ms",
                                    f"{float(figures['steps_after_end_ms']) / 1000:.2f} s",
                                    f"{float(figures['largest_tick_gap_scan_ms']):.1f} ms",
                                    f"{float(figures['largest_tick_gap_steps_after_ms']):.1f} ms",
                                    stop_text(figures), f"{int(figures['peak_kib']) / 1024:.1f} MiB"))
            else:
                took = f"{wall / 1000:.2f} s"
            table.append((net, name, took, f"{len(found)}/{len(live)}" + (f" (+{extra} extra)" if extra else ""),
                          f"{rss / 1024:.1f} MiB"))
            time.sleep(1.5)  # let the kernel's ICMP rate limits recover between runs

    shutil.rmtree(home, ignore_errors=True)
    print()
    print_table(("target", "tool", "time", "found/expected", "peak RSS"), table)
    if window_rows:
        print()
        print_table(("target", "window: scan", "first row", "with the steps after", "largest tick gap",
                     "tick gap after", "Stop to status", "peak (VmHWM)"), window_rows)


def window_figures(out):
    m = re.search(r"^window (.*)$", out, re.M)
    return dict(kv.split("=", 1) for kv in m.group(1).split()) if m else None


def stop_text(figures):
    if float(figures["stop_to_status_ms"]) < 0:
        return "(scan ended first)"
    return (f"{float(figures['stop_to_status_ms']):.1f} ms, gap {float(figures['largest_tick_gap_stop_ms']):.1f} ms,"
            f" {figures['kept_after_stop']} kept")


def print_table(header, rows):
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    for row in [header, tuple("-" * w for w in widths)] + rows:
        print(" | ".join(str(c).ljust(w) for c, w in zip(row, widths)))


if __name__ == "__main__":
    main()
