"""What the lab's asyncio servers share: announce the PID, then serve until SIGTERM or SIGINT."""
import asyncio
import os
import signal


def write_pid_file(pid_file):
    # Written atomically: lab.sh reads it to stop exactly this process.
    with open(pid_file + ".tmp", "w") as f:
        f.write(f"{os.getpid()}\n")
    os.replace(pid_file + ".tmp", pid_file)


async def serve_until_signalled(servers, pid_file):
    stop = asyncio.Event()
    loop = asyncio.get_running_loop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    write_pid_file(pid_file)
    await stop.wait()
    for server in servers:
        server.close()
