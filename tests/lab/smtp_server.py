#!/usr/bin/python3
"""The lab's mail exchangers: one real SMTP server (aiosmtpd) on port 25 of each address.

usage: smtp_server.py SPOOL_DIR PID_FILE ADDRESS[=HOSTNAME] ...

Every accepted message is stored as SPOOL_DIR/N.eml (the message bytes as received, after
dot-unstuffing) and then SPOOL_DIR/N.json (the envelope: sender, recipients, client and the
server address it came in on). A reader that sees N.json may read N.eml whole.
"""
import asyncio
import itertools
import json
import os
import sys

from labserve import serve_until_signalled
import time

from aiosmtpd.smtp import SMTP


class SpoolHandler:
    def __init__(self, spool):
        self.spool = spool
        self.counter = itertools.count(1)

    def write(self, name, data):
        tmp = os.path.join(self.spool, "." + name + ".tmp")
        with open(tmp, "wb") as f:
            f.write(data)
        os.chmod(tmp, 0o644)
        os.replace(tmp, os.path.join(self.spool, name))

    async def handle_DATA(self, server, session, envelope):  # noqa: N802 - aiosmtpd's name
        n = next(self.counter)
        sockname = server.transport.get_extra_info("sockname") if server.transport else None
        self.write(f"{n}.eml", envelope.original_content or envelope.content or b"")
        meta = {
            "time": time.time(),
            "mail_from": envelope.mail_from,
            "mail_options": envelope.mail_options,
            "rcpt_tos": envelope.rcpt_tos,
            "client": session.peer[0] if session.peer else None,
            "helo": session.host_name,
            "server": sockname[0] if sockname else None,
        }
        self.write(f"{n}.json", (json.dumps(meta) + "\n").encode())
        return "250 Message accepted for delivery"


async def serve(spool, pid_file, listeners):
    handler = SpoolHandler(spool)
    loop = asyncio.get_running_loop()
    servers = []
    for item in listeners:
        address, _, hostname = item.partition("=")
        servers.append(await loop.create_server(
            lambda hostname=hostname: SMTP(handler, hostname=hostname or None, timeout=60), address, 25))
    await serve_until_signalled(servers, pid_file)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    asyncio.run(serve(sys.argv[1], sys.argv[2], sys.argv[3:]))


if __name__ == "__main__":
    main()
