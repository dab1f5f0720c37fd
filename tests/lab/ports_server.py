#!/usr/bin/python3
"""TCP listeners of the lab hosts: one process owns the open ports of every host.

usage: ports_server.py LISTENERS_TSV PID_FILE
LISTENERS_TSV lines: namespace, address, port (tab-separated).

Each listening socket is created inside its host's network namespace (setns around socket()),
so it is a real listener of that host; the process itself stays where it was started.
"""
import asyncio
import ctypes
import os
import socket
import sys

from labserve import serve_until_signalled

CLONE_NEWNET = 0x40000000
# Services that speak first get a greeting, as the real ones do.
BANNERS = {21: b"220 lab FTP service ready\r\n", 22: b"SSH-2.0-QLab_1.0\r\n"}


def open_listeners(path):
    libc = ctypes.CDLL(None, use_errno=True)
    home = os.open("/proc/self/ns/net", os.O_RDONLY)
    sockets = []
    try:
        with open(path) as f:
            for line in f:
                ns, address, port = line.rstrip("\n").split("\t")
                fd = os.open("/run/netns/" + ns, os.O_RDONLY)
                try:
                    if libc.setns(fd, CLONE_NEWNET) != 0:
                        raise OSError(ctypes.get_errno(), "setns " + ns)
                    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
                    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
                    s.bind((address, int(port)))
                    s.listen(128)
                    s.setblocking(False)
                    sockets.append((s, int(port)))
                finally:
                    os.close(fd)
                    if libc.setns(home, CLONE_NEWNET) != 0:
                        raise OSError(ctypes.get_errno(), "setns back")
    finally:
        os.close(home)
    return sockets


async def serve(sockets, pid_file):
    def handler_for(port):
        async def handle(reader, writer):
            try:
                if port in BANNERS:
                    writer.write(BANNERS[port])
                    await writer.drain()
                # Read whatever the client sends for a short while, then hang up.
                await asyncio.wait_for(reader.read(4096), timeout=5)
            except (asyncio.TimeoutError, ConnectionError):
                pass
            finally:
                writer.close()
        return handle

    servers = [await asyncio.start_server(handler_for(port), sock=s) for s, port in sockets]
    await serve_until_signalled(servers, pid_file)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    asyncio.run(serve(open_listeners(sys.argv[1]), sys.argv[2]))


if __name__ == "__main__":
    main()
