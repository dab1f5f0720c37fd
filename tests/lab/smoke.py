#!/usr/bin/python3
"""Checks the lab itself against its manifest. Runs inside the workstation namespace:

    tests/lab/lab.sh exec tests/lab/smoke.py

Prints PASS or FAIL per check and exits non-zero when any check fails. It also drives
"lab.sh silence/unsilence/loss" and puts everything back as it found it.
"""
import errno
import json
import os
import select
import shutil
import socket
import smtplib
import struct
import subprocess
import sys
import time
import uuid
from email.message import EmailMessage
from http.client import HTTPConnection

STATE = "/run/qrvn-lab"
HERE = os.path.dirname(os.path.abspath(__file__))
LAB = os.path.join(HERE, "lab.sh")
IEEE_OUI = "/usr/share/ieee-data/oui.txt"
# An ordinary user's PATH often lacks /usr/sbin.
IP = shutil.which("ip") or next((p for p in ("/usr/sbin/ip", "/sbin/ip", "/bin/ip") if os.path.exists(p)), "ip")
MANAGEMENT_PORTS = [21, 22, 23, 80, 443, 8080]

IP_RECVERR = 11
SO_EE_ORIGIN_ICMP = 2
ICMP_TIME_EXCEEDED = 11

results = {"passed": 0, "failed": 0}


def check(name, ok, detail=""):
    if ok:
        results["passed"] += 1
        print(f"PASS: {name}")
    else:
        results["failed"] += 1
        print(f"FAIL: {name}: {detail}")
    sys.stdout.flush()
    return ok


def load_manifest():
    hosts = []
    with open(os.path.join(STATE, "manifest.tsv"), encoding="utf-8") as f:
        header = f.readline().rstrip("\n").split("\t")
        for line in f:
            hosts.append(dict(zip(header, line.rstrip("\n").split("\t"))))
    env = {}
    with open(os.path.join(STATE, "manifest.env"), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition("=")
            env[key] = value
    return hosts, env


# --- ICMP over a ping socket (no privilege needed: the workstation allows every group) ---

def echo_socket(ttl=None, recverr=False):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM, socket.IPPROTO_ICMP)
    if ttl is not None:
        s.setsockopt(socket.IPPROTO_IP, socket.IP_TTL, ttl)
    if recverr:
        s.setsockopt(socket.IPPROTO_IP, IP_RECVERR, 1)
    s.setblocking(False)
    return s


def echo_request(seq, payload=b"qlab-smoke-0123456789abcdef01234567890abcdef0123456789"):
    return struct.pack("!BBHHH", 8, 0, 0, 0, seq) + payload


def ping_many(addresses, wait, rounds=1):
    """Sends `rounds` echo requests to each address at once; returns {address: replies}."""
    s = echo_socket(recverr=True)
    answered = {a: 0 for a in addresses}
    seq = 0
    for _ in range(rounds):
        for a in addresses:
            seq += 1
            for _attempt in range(3):  # a queued error may make one send fail: drain and resend
                try:
                    s.sendto(echo_request(seq & 0xFFFF), (a, 0))
                    break
                except OSError:
                    drain_errors(s)
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline and min(answered.values(), default=rounds) < rounds:
        r, _, x = select.select([s], [], [s], max(0.0, deadline - time.monotonic()))
        if not r and not x:
            break
        drain_errors(s)
        while True:
            try:
                data, (src, _) = s.recvfrom(2048)
            except BlockingIOError:
                break
            except OSError:
                drain_errors(s)
                continue
            if data and data[0] == 0 and src in answered:
                answered[src] += 1
    s.close()
    return answered


def drain_errors(s):
    errors = []
    for _ in range(1000):
        try:
            _, anc, _, _ = s.recvmsg(2048, 1024, socket.MSG_ERRQUEUE)
        except (BlockingIOError, OSError):
            break
        for level, ctype, cdata in anc:
            if level == socket.IPPROTO_IP and ctype == IP_RECVERR and len(cdata) >= 16 + 8:
                _errno, origin, etype, code, _pad, _info, _data = struct.unpack("=IBBBBII", cdata[:16])
                offender = socket.inet_ntoa(cdata[16 + 4:16 + 8])
                errors.append((origin, etype, code, offender))
    return errors


def ttl1_probe(target, count, wait=2.0):
    """Sends `count` echo requests with TTL 1; returns the (type, code, offender) errors seen."""
    s = echo_socket(ttl=1, recverr=True)
    seen = []

    def collect():
        nonlocal seen
        seen += [(t, c, o) for origin, t, c, o in drain_errors(s) if origin == SO_EE_ORIGIN_ICMP]

    for seq in range(1, count + 1):
        for _attempt in range(3):  # a queued error makes the send fail: read it and send again
            try:
                s.sendto(echo_request(seq), (target, 0))
                break
            except OSError:
                collect()
    poller = select.poll()
    poller.register(s, select.POLLERR)  # the error queue shows as POLLERR, not as data
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline and len(seen) < count:
        if not poller.poll(max(0, int((deadline - time.monotonic()) * 1000))):
            break
        collect()
    s.close()
    return seen


def neighbours():
    out = subprocess.run([IP, "-4", "neigh", "show", "dev", "eth0"], capture_output=True, text=True,
                         timeout=10).stdout
    table = {}
    for line in out.splitlines():
        words = line.split()
        if not words:
            continue
        mac = words[words.index("lladdr") + 1].upper().replace(":", "-") if "lladdr" in words else ""
        table[words[0]] = (mac, words[-1])
    return table


# --- DNS: one query, decoded just enough to compare with the manifest ---

def dns_query(server, name, qtype):
    qid = int.from_bytes(os.urandom(2), "big")
    msg = struct.pack("!HHHHHH", qid, 0x0100, 1, 0, 0, 0)
    for label in name.split("."):
        msg += bytes([len(label)]) + label.encode()
    msg += b"\0" + struct.pack("!HH", qtype, 1)
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.settimeout(2)
        s.sendto(msg, (server, 53))
        data, _ = s.recvfrom(4096)
    if struct.unpack("!H", data[:2])[0] != qid:
        raise ValueError("answer with a wrong identifier")
    rcode = data[3] & 0x0F
    ancount = struct.unpack("!H", data[6:8])[0]
    pos = 12
    _, pos = read_name(data, pos)
    pos += 4
    answers = []
    for _ in range(ancount):
        _, pos = read_name(data, pos)
        rtype, _cls, _ttl, rdlen = struct.unpack("!HHIH", data[pos:pos + 10])
        pos += 10
        rdata = data[pos:pos + rdlen]
        if rtype == 1:
            answers.append(("A", socket.inet_ntoa(rdata)))
        elif rtype == 15:
            answers.append(("MX", (struct.unpack("!H", rdata[:2])[0], read_name(data, pos + 2)[0])))
        elif rtype == 12:
            answers.append(("PTR", read_name(data, pos)[0]))
        pos += rdlen
    return rcode, answers


def read_name(data, pos):
    labels, end, jumps = [], None, 0
    while True:
        length = data[pos]
        if length & 0xC0 == 0xC0:
            if end is None:
                end = pos + 2
            pos = ((length & 0x3F) << 8) | data[pos + 1]
            jumps += 1
            if jumps > 20:
                raise ValueError("compression loop")
            continue
        if length == 0:
            return ".".join(labels), (end if end is not None else pos + 1)
        labels.append(data[pos + 1:pos + 1 + length].decode())
        pos += 1 + length


def reverse_name(address):
    return ".".join(reversed(address.split("."))) + ".in-addr.arpa"


def http_get(host, path, read_body=True):
    conn = HTTPConnection(host, 80, timeout=15)
    conn.request("GET", path, headers={"User-Agent": "qlab-smoke"})
    resp = conn.getresponse()
    body = resp.read() if read_body else b""
    headers = dict(resp.getheaders())
    conn.close()
    return resp.status, resp.reason, headers, body


def lab(*args):
    return subprocess.run([LAB, *args], capture_output=True, text=True, timeout=60)


# --- the checks ---

def check_routing(env):
    errors = ttl1_probe(env["PROBE_ADDRESS"], 1)
    check("TTL-1 echo towards the internet host is answered by the router with time exceeded",
          errors[:1] == [(ICMP_TIME_EXCEEDED, 0, env["GATEWAY"])], f"got {errors}")
    burst = ttl1_probe(env["PROBE_ADDRESS"], 10)
    check("a burst of 10 TTL-1 echoes gets 10 answers (no ICMP rate limit on the router)",
          len(burst) == 10 and all(e == (ICMP_TIME_EXCEEDED, 0, env["GATEWAY"]) for e in burst),
          f"got {len(burst)}: {burst[:3]}")
    answered = ping_many([env["PROBE_ADDRESS"], env["DNS_SERVER"], env["HTTP_SERVER"]], 2.0)
    check("the internet host and the servers behind the router answer echo",
          all(answered.values()), f"{answered}")


def check_lan(hosts, env):
    ws = env["WORKSTATION"]
    live = [h for h in hosts if h["address"] != ws]
    known = {h["address"] for h in hosts}
    dead = [f"192.0.2.{n}" for n in range(1, 255) if f"192.0.2.{n}" not in known]
    dead_sample = dead[:3] + dead[len(dead) // 2:len(dead) // 2 + 2] + dead[-3:]
    # 3.5 s: long enough for the kernel to give up resolving the dead ones (about 3 s).
    answered = ping_many([h["address"] for h in live] + dead_sample, 3.5)
    table = neighbours()
    for h in live:
        a = h["address"]
        if h["role"] == "echo-silent":
            check(f"{a} (echo-silent) does not answer echo", answered[a] == 0, f"{answered[a]} replies")
        else:
            check(f"{a} answers echo", answered[a] > 0, "no reply")
        mac, state = table.get(a, ("", "absent"))
        check(f"{a} is in the neighbour table as {h['mac']}", mac == h["mac"], f"found '{mac}' ({state})")
    for a in dead_sample:
        mac, state = table.get(a, ("", "absent"))
        check(f"dead {a} answers neither echo nor ARP", answered[a] == 0 and mac == "",
              f"{answered[a]} replies, neighbour '{mac}' {state}")
    check("the workstation's own address is not in its neighbour table", ws not in table, table.get(ws))


def connect(address, port):
    try:
        with socket.create_connection((address, port), timeout=3):
            return "open"
    except ConnectionRefusedError:
        return "refused"
    except OSError as e:
        return f"error {e}"


def check_ports(hosts, env):
    for h in hosts:
        if h["address"] == env["WORKSTATION"]:
            continue
        ports = [int(p) for p in h["ports"].split(",")] if h["ports"] else []
        for p in ports:
            r = connect(h["address"], p)
            check(f"{h['address']}:{p} accepts", r == "open", r)
        closed = [p for p in MANAGEMENT_PORTS if p not in ports][:1]
        for p in closed:
            r = connect(h["address"], p)
            check(f"{h['address']}:{p} (not listed) refuses", r == "refused", r)


def check_dns(hosts, env):
    server = env["DNS_SERVER"]
    with open("/etc/resolv.conf") as f:
        servers = [line.split()[1] for line in f if line.startswith("nameserver")]
    check("the workstation's resolver is the lab DNS server", servers[:1] == [server], f"{servers}")
    for name, want in [(env["PROBE_HOST"], env["PROBE_ADDRESS"]), (env["UPDATE_HOST"], env["HTTP_SERVER"])]:
        rcode, answers = dns_query(server, name, 1)
        check(f"A {name} = {want}", rcode == 0 and answers == [("A", want)], f"rcode {rcode} {answers}")
        try:
            got = socket.gethostbyname(name)
        except OSError as e:
            got = str(e)
        check(f"the system resolver finds {name}", got == want, got)
    for key in ("MAIL_DOMAIN", "MAIL_DOMAIN_REVERSED"):
        domain = env[key]
        want = [(int(pref), name) for name, pref, _ in (e.split(":") for e in env[key + "_MX"].split(","))]
        rcode, answers = dns_query(server, domain, 15)
        got = [data for kind, data in answers if kind == "MX"]
        check(f"MX {domain} answers {want} in that order", rcode == 0 and got == want, f"rcode {rcode} {got}")
        for name, _, address in (e.split(":") for e in env[key + "_MX"].split(",")):
            rcode, answers = dns_query(server, name, 1)
            check(f"A {name} = {address}", answers == [("A", address)], f"rcode {rcode} {answers}")
    for h in hosts:
        rcode, answers = dns_query(server, reverse_name(h["address"]), 12)
        if h["ptr"]:
            check(f"PTR {h['address']} = {h['ptr']}", rcode == 0 and answers == [("PTR", h["ptr"])],
                  f"rcode {rcode} {answers}")
        else:
            check(f"PTR {h['address']} does not exist", rcode == 3 and not answers, f"rcode {rcode} {answers}")
    rcode, answers = dns_query(server, "no-such-host." + env["MAIL_DOMAIN"], 1)
    check("an unknown name is NXDOMAIN", rcode == 3 and not answers, f"rcode {rcode} {answers}")


def check_http(hosts, env):
    host = env["UPDATE_HOST"]
    with open(env["OUI_FILE"], "rb") as f:
        oui = f.read()
    status, reason, headers, body = http_get(host, env["OUI_URL_PATH"])
    check("the vendor list is served whole", status == 200 and body == oui
          and headers.get("Content-Length") == str(len(oui)), f"{status} {reason}, {len(body)} bytes")
    lines = body.decode("utf-8").split("\r\n")
    check("the vendor list has CR LF lines in the program's format",
          len(lines) > 30000 and lines[-1] == "" and all(len(l) > 9 and l[2] == "-" and l[8] == " "
                                                        for l in lines[:-1]),
          f"{len(lines)} lines, first {lines[:2]}")
    # The manifest's vendors against the IEEE source itself: its last "(hex)" entry per prefix.
    ieee = {}
    with open(IEEE_OUI, encoding="utf-8") as f:
        for line in f:
            if "(hex)" in line:
                prefix, _, name = line.partition("(hex)")
                ieee[prefix.strip()] = name.strip()
    wrong = [(h["mac"], h["vendor"], ieee.get(h["mac"][:8], ""), [l[9:] for l in lines if l[:8] == h["mac"][:8]][-1:])
             for h in hosts if h["vendor"] != ieee.get(h["mac"][:8], "")
             or [l[9:] for l in lines if l[:8] == h["mac"][:8]][-1:] != ([h["vendor"]] if h["vendor"] else [])]
    check("every host's vendor in the manifest and in the served list is the IEEE list's last entry "
          "(none for locally administered MACs)", not wrong, f"{wrong}")
    check("the lab has vendors shared by two prefixes and by two hosts of one prefix",
          any(h["vendor"] and len({g["mac"][:8] for g in hosts if g["vendor"] == h["vendor"]}) > 1 for h in hosts)
          and any(len([g for g in hosts if g["mac"][:8] == h["mac"][:8]]) > 1 for h in hosts if h["vendor"]),
          "hosts.tsv lost them")
    version = f"{env['VERSION_PRODUCT']}\r\n{env['VERSION_NEWEST']}\r\n".encode()
    status, reason, _, body = http_get(host, env["VERSION_URL_PATH"])
    check("the version list is served", status == 200 and body == version, f"{status} {reason} {body!r}")
    status, reason, _, body = http_get(host, env["VERSION_VARIANTS_PATH"] + "/same.rev")
    check("the version list naming the program's own version is served",
          status == 200 and body == f"{env['VERSION_PRODUCT']}\r\n{env['VERSION_PROGRAM']}\r\n".encode(),
          f"{status} {reason} {body!r}")
    status, reason, _, _ = http_get(host, "/UpdateManager/no-such-file.txt")
    check("an unknown path is 404 Not Found", (status, reason) == (404, "Not Found"), f"{status} {reason}")
    status, reason, headers, body = http_get(host, "/auth" + env["VERSION_URL_PATH"])
    check("/auth/... is 401 Unauthorized with the file as body",
          (status, reason) == (401, "Unauthorized") and body == version and "WWW-Authenticate" in headers,
          f"{status} {reason} {body!r}")
    path, hops = "/redirect/3" + env["VERSION_URL_PATH"], 0
    for _ in range(10):
        status, reason, headers, body = http_get(host, path)
        if status != 302:
            break
        hops += 1
        path = headers["Location"]
    check("/redirect/3/... takes 3 redirects to the file", hops == 3 and status == 200 and body == version,
          f"{hops} hops, then {status} {reason}")
    start = time.monotonic()
    status, _, _, body = http_get(host, "/slow/2" + env["VERSION_URL_PATH"])
    elapsed = time.monotonic() - start
    check("/slow/2/... delivers the file over about 2 s", status == 200 and body == version and 1.5 < elapsed < 6,
          f"{status}, {elapsed:.2f} s")
    status, _, headers, body = http_get(host, "/huge/8")
    check("/huge/8 sends 8 MiB with a declared length",
          status == 200 and headers.get("Content-Length") == str(8 << 20) and len(body) == 8 << 20,
          f"{status} {headers.get('Content-Length')} {len(body)}")
    status, _, headers, body = http_get(host, "/huge/1/undeclared")
    check("/huge/1/undeclared sends 1 MiB without a length",
          status == 200 and "Content-Length" not in headers and len(body) == 1 << 20,
          f"{status} {headers.get('Content-Length')} {len(body)}")
    status, reason, _, _ = http_get(host, "/status/500")
    check("/status/500 is 500 Internal Server Error", (status, reason) == (500, "Internal Server Error"),
          f"{status} {reason}")
    with open(env["HTTP_LOG"], encoding="utf-8") as f:
        log = [json.loads(line) for line in f if line.strip()]
    check("the server logs each request with its headers",
          any(e["path"] == env["VERSION_URL_PATH"] and ["User-Agent", "qlab-smoke"] in e["headers"] for e in log),
          f"{len(log)} entries")


def check_smtp(env):
    token = uuid.uuid4().hex
    for exchanger, _, address in (e.split(":") for e in env["MAIL_DOMAIN_MX"].split(",")):
        msg = EmailMessage()
        msg["From"] = "QRVN Report <report@quorvane.test>"
        msg["To"] = "admin@" + env["MAIL_DOMAIN"]
        msg["Subject"] = "lab smoke " + token
        msg.set_content("token " + token + "\r\n")
        try:
            with smtplib.SMTP(exchanger, 25, timeout=10) as smtp:
                refused = smtp.send_message(msg, from_addr="report@quorvane.test", to_addrs=[msg["To"]])
            sent = not refused
        except (OSError, smtplib.SMTPException) as e:
            sent, refused = False, str(e)
        check(f"{exchanger} accepts a message", sent, f"{refused}")
        stored = None
        for _ in range(20):  # up to 2 s
            for name in sorted(os.listdir(env["SMTP_SPOOL"])):
                if not name.endswith(".json"):
                    continue
                with open(os.path.join(env["SMTP_SPOOL"], name), encoding="utf-8") as f:
                    meta = json.load(f)
                with open(os.path.join(env["SMTP_SPOOL"], name[:-5] + ".eml"), "rb") as f:
                    eml = f.read()
                if token.encode() in eml and meta["server"] == address:
                    stored = meta
            if stored:
                break
            time.sleep(0.1)
        check(f"{exchanger} stored it in the spool with its envelope",
              stored is not None and stored["mail_from"] == "report@quorvane.test"
              and stored["rcpt_tos"] == ["admin@" + env["MAIL_DOMAIN"]], f"{stored}")


def check_controls(hosts, env):
    if os.geteuid() != 0:
        print("SKIP: silence/unsilence/loss need root")
        return
    target = next(h for h in hosts if h["role"] == "host" and h["ports"])
    a, port = target["address"], int(target["ports"].split(",")[0])
    r = lab("silence", a)
    check(f"lab.sh silence {a}", r.returncode == 0, r.stderr.strip())
    silenced = ping_many([a], 1.5)[a]
    mac, state = neighbours().get(a, ("", "absent"))
    roles = {h["address"]: h["role"] for h in load_manifest()[0]}
    check(f"silenced {a} drops echo but answers TCP and ARP and is echo-silent in the manifest",
          silenced == 0 and connect(a, port) == "open" and mac == target["mac"] and roles[a] == "echo-silent",
          f"{silenced} replies, tcp {connect(a, port)}, neighbour {mac} {state}, role {roles[a]}")
    r = lab("unsilence", a)
    roles = {h["address"]: h["role"] for h in load_manifest()[0]}
    check(f"lab.sh unsilence {a} lets it answer again",
          r.returncode == 0 and ping_many([a], 2.0)[a] == 1 and roles[a] == "host", r.stderr.strip())

    r = lab("loss", "50")
    got = ping_many([env["GATEWAY"]], 2.0, rounds=200)[env["GATEWAY"]]
    check("lab.sh loss 50 drops about half of the answers", r.returncode == 0 and 50 <= got <= 150,
          f"{got} of 200 answered; {r.stderr.strip()}")
    r = lab("loss", "0")
    got = ping_many([env["GATEWAY"]], 2.0, rounds=50)[env["GATEWAY"]]
    check("lab.sh loss 0 drops nothing", r.returncode == 0 and got == 50, f"{got} of 50 answered")


def main():
    global STATE
    if len(sys.argv) > 1:
        STATE = sys.argv[1]
    hosts, env = load_manifest()
    for step in (check_routing, check_lan, check_ports, check_dns, check_http, check_smtp, check_controls):
        try:
            if step in (check_routing, check_smtp):
                step(env)
            else:
                step(hosts, env)
        except Exception as e:  # a broken step is a failure, and the other steps still run
            check(step.__name__, False, f"{type(e).__name__}: {e}")
    print(f"{results['passed']} passed, {results['failed']} failed")
    return 1 if results["failed"] else 0


if __name__ == "__main__":
    sys.exit(main())
