#!/usr/bin/python3
"""The lab's update server: a real HTTP/1.0 server.

usage: http_server.py ADDRESS PORT DOCROOT REQUEST_LOG PID_FILE

  /PATH                  the file DOCROOT/PATH (the update files live there), else 404
  /auth/PATH             401 with the body of /PATH when it exists (some clients use that body)
  /redirect/N/PATH       302 to /redirect/N-1/PATH ... and finally to /PATH: N redirects in all
  /slow/S/PATH           the body of /PATH (declared length) spread evenly over S seconds
  /truncated/PATH        the first half of the body of /PATH under its whole declared length,
                         then the connection closes: an answer cut off
  /huge/M                M MiB of text with a declared Content-Length
  /huge/M/undeclared     the same without Content-Length (the end of the body is the close)
  /status/CODE           an empty-ish answer with that status and its usual reason phrase

Every request line and its headers go to REQUEST_LOG as one JSON object per line.
"""
import json
import os
import posixpath
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, urlsplit

from labserve import write_pid_file

MAX_REDIRECTS = 100
MAX_SLOW_SECONDS = 600
MAX_HUGE_MIB = 4096
HUGE_LINE = b"The lab's oversized body: this line repeats until the size asked for.\r\n"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def version_string(self):
        return "QLabHTTP/1.0"

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        pass

    def record(self):
        entry = {
            "time": time.time(),
            "client": self.client_address[0],
            "requestline": self.requestline,
            "method": self.command,
            "path": self.path,
            "version": self.request_version,
            "headers": [[k, v] for k, v in self.headers.items()],
        }
        with self.server.log_lock, open(self.server.request_log, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")

    def file_for(self, path):
        # Only plain files below the document root; ".." and friends never leave it.
        clean = posixpath.normpath("/" + unquote(path)).lstrip("/")
        if not clean or clean.startswith(".."):
            return None
        full = os.path.join(self.server.docroot, clean)
        return full if os.path.isfile(full) else None

    def send_body(self, code, body, content_type="text/plain", extra=()):
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def not_found(self):
        self.send_body(404, b"404 Not Found\r\n")

    def do_GET(self):  # noqa: N802 - the base class's name
        self.record()
        path = urlsplit(self.path).path
        parts = path.split("/")
        try:
            if len(parts) > 2 and parts[1] == "auth":
                self.auth("/" + "/".join(parts[2:]))
            elif len(parts) > 3 and parts[1] == "redirect" and parts[2].isdigit():
                self.redirect(int(parts[2]), "/" + "/".join(parts[3:]))
            elif len(parts) > 3 and parts[1] == "slow" and parts[2].isdigit():
                self.slow(int(parts[2]), "/" + "/".join(parts[3:]))
            elif len(parts) > 2 and parts[1] == "truncated":
                self.truncated("/" + "/".join(parts[2:]))
            elif len(parts) in (3, 4) and parts[1] == "huge" and parts[2].isdigit():
                self.huge(int(parts[2]), len(parts) == 4 and parts[3] == "undeclared")
            elif len(parts) == 3 and parts[1] == "status" and parts[2].isdigit():
                code = int(parts[2])
                if not 200 <= code <= 599:
                    self.not_found()
                else:
                    self.send_body(code, f"{code}\r\n".encode())
            else:
                self.plain(path)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the client went away: that is its right

    def plain(self, path):
        full = self.file_for(path)
        if full is None:
            self.not_found()
            return
        with open(full, "rb") as f:
            self.send_body(200, f.read())

    def auth(self, path):
        full = self.file_for(path)
        body = b"401 Unauthorized\r\n"
        if full is not None:
            with open(full, "rb") as f:
                body = f.read()
        self.send_body(401, body, extra=[("WWW-Authenticate", 'Basic realm="lab"')])

    def redirect(self, n, rest):
        if not 1 <= n <= MAX_REDIRECTS:
            self.not_found()
            return
        target = rest if n == 1 else f"/redirect/{n - 1}{rest}"
        self.send_body(302, b"302 Found\r\n", extra=[("Location", target)])

    def slow(self, seconds, rest):
        full = self.file_for(rest)
        if full is None or seconds > MAX_SLOW_SECONDS:
            self.not_found()
            return
        with open(full, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        pieces = 20
        step = max(1, -(-len(body) // pieces))
        for i in range(0, len(body), step):
            self.wfile.write(body[i:i + step])
            self.wfile.flush()
            time.sleep(seconds / pieces)

    def truncated(self, rest):
        full = self.file_for(rest)
        if full is None:
            self.not_found()
            return
        with open(full, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[:len(body) // 2])
        self.wfile.flush()
        self.close_connection = True

    def huge(self, mib, undeclared):
        if not 1 <= mib <= MAX_HUGE_MIB:
            self.not_found()
            return
        size = mib * 1024 * 1024
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        if not undeclared:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        block = (HUGE_LINE * (65536 // len(HUGE_LINE) + 1))[:65536]
        sent = 0
        while sent < size:  # bounded by size
            chunk = block[:min(len(block), size - sent)]
            self.wfile.write(chunk)
            sent += len(chunk)


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    address, port, docroot, request_log, pid_file = sys.argv[1:]
    server = ThreadingHTTPServer((address, int(port)), Handler)
    server.daemon_threads = True
    server.docroot = docroot
    server.request_log = request_log
    server.log_lock = threading.Lock()
    write_pid_file(pid_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
