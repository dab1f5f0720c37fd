#!/usr/bin/env python3
"""The command line on the lab's large ranges, against their truth file.

Brings up "lab.sh bignet" on the running lab and takes it down again at the end, whatever
happens. The routed /16 must list exactly its live hosts (neither the blackholed nor the
"unreachable" half may add one); the on-link /22 must list its live hosts and the workstation's
own address, each live host with its MAC. What the kernel's neighbour table held after the /22
is printed, since a /22 asks the kernel to resolve about as many neighbours as the table holds.

usage: bignet_scan.py LAB_SH QUORVANE   (as root, outside the lab, with the lab up)
"""
import json
import resource
import subprocess
import sys
import time

STATE = "/run/qrvn-lab"


def run(*args, timeout=120):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=timeout)


def truth():
    live = {}
    workstation = {}
    with open(f"{STATE}/bignet.tsv", encoding="utf-8") as f:
        for line in f.read().splitlines()[1:]:
            address, network, role = line.split("\t")
            (live if role == "live" else workstation).setdefault(network, set()).add(address)
    return live, workstation


def scan(lab_sh, quorvane, text, *switches):
    began = time.monotonic()
    # As root "lab.sh exec" becomes the program itself: wait4() gives its peak memory.
    p = subprocess.Popen([lab_sh, "exec", quorvane, "--scan", text, "--format", "json", *switches],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    out, err = p.communicate(timeout=120)
    took = time.monotonic() - began
    if p.returncode != 0:
        raise AssertionError(f"--scan {text}: exit {p.returncode}: {err.strip()}")
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    hosts = json.loads(out)["hosts"]
    print(f"--scan {text} {' '.join(switches)}: {len(hosts)} hosts in {took:.2f} s "
          f"(largest child so far {peak:.1f} MiB)")
    return {h["address"]: h for h in hosts}


def neighbour_states(dev):
    p = run("ip", "-n", "qlab-ws", "neigh", "show", "dev", dev)
    states = {}
    for line in p.stdout.splitlines():
        state = line.split()[-1]
        states[state] = states.get(state, 0) + 1
    return states


def main():
    lab_sh, quorvane = sys.argv[1], sys.argv[2]
    up = run(lab_sh, "bignet")
    if up.returncode != 0:
        print(f"lab.sh bignet failed: {up.stderr.strip()}")
        return 1
    failures = []
    try:
        live, workstation = truth()
        big, onlink = "198.18.0.0/16", "198.19.0.0/22"

        found = scan(lab_sh, quorvane, big)
        if set(found) != live[big]:
            failures.append(
                f"{big}: missing {sorted(live[big] - set(found))[:10]}, "
                f"extra {sorted(set(found) - live[big])[:10]}")

        found = scan(lab_sh, quorvane, onlink, "--mac")
        expected = live[onlink] | workstation.get(onlink, set())
        if set(found) != expected:
            failures.append(
                f"{onlink}: missing {sorted(expected - set(found))}, extra {sorted(set(found) - expected)}")
        peer_mac = run("ip", "-n", "qlab-l22", "-br", "link", "show", "eth0").stdout.split()[2].upper()
        for address in sorted(live[onlink]):
            mac = (found.get(address, {}).get("mac") or "").replace("-", ":").upper()
            if mac != peer_mac:
                failures.append(f"{onlink}: {address} has MAC '{mac}', not {peer_mac}")
        # The table's limits are the kernel's, shared by every namespace.
        thresholds = [run("sysctl", "-n", f"net.ipv4.neigh.default.gc_thresh{i}").stdout.strip() for i in (1, 2, 3)]
        print(f"neighbour table of the /22's link after the scan: {neighbour_states('eth1')}; "
              f"gc_thresh1/2/3 {'/'.join(thresholds)}")
    finally:
        run(lab_sh, "bignet-down")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
