"""What the lab benchmarks share: running one tool, bounded in time, with its resource usage."""
import os
import subprocess
import threading
import time
from collections import namedtuple

Run = namedtuple("Run", "wall cpu maxrss out code killed")


def run(cmd, limit_s, as_user=None, stop_signal=None):
    """Runs `cmd` (as the user id `as_user`, if given) and waits at most `limit_s` seconds.

    wall and cpu are in milliseconds, maxrss in KiB (from wait4); out is stdout and stderr
    together. The output is read while the tool runs, so that a talkative tool cannot stall on a
    full pipe and be counted as slow. At the limit the tool is killed; with `stop_signal` it is
    sent that first and given 5 s to write what it found.
    """
    start = time.monotonic()
    pre = None
    if as_user is not None:
        def pre():
            os.setgroups([])
            os.setgid(as_user)
            os.setuid(as_user)
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, preexec_fn=pre)
    chunks = []
    reader = threading.Thread(target=lambda: chunks.append(proc.stdout.read()), daemon=True)
    reader.start()
    deadline = start + limit_s
    killed = False
    while True:
        pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
        if pid:
            break
        if time.monotonic() > deadline:
            killed = True
            if stop_signal is not None:
                proc.send_signal(stop_signal)
                for _ in range(2500):
                    pid, status, usage = os.wait4(proc.pid, os.WNOHANG)
                    if pid:
                        break
                    time.sleep(0.002)
                if pid:
                    break
            proc.kill()
            pid, status, usage = os.wait4(proc.pid, 0)
            break
        time.sleep(0.002)
    wall = (time.monotonic() - start) * 1000.0
    reader.join(10)
    proc.stdout.close()
    out = b"".join(chunks).decode(errors="replace")
    cpu = (usage.ru_utime + usage.ru_stime) * 1000.0
    return Run(wall, cpu, usage.ru_maxrss, out, os.waitstatus_to_exitcode(status), killed)
