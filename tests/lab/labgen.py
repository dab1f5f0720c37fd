#!/usr/bin/python3
"""Helpers of lab.sh that are easier in Python than in shell.

  labgen.py oui IEEE_OUI_TXT OUT            the IEEE list in the program's vendor-list format
  labgen.py manifest HOSTS_TSV VENDOR_LIST OUT   the per-host truth table
  labgen.py sysctl NS:KEY=VALUE ...         sysctls inside lab namespaces, in one process
  labgen.py versions DIR PRODUCT NEWEST PROGRAM   version lists for each verdict of the check
"""
import ctypes
import os
import sys

CLONE_NEWNET = 0x40000000


def convert_oui(src, dst):
    # The vendor list is one entry per line: "XX-XX-XX", one separator, the vendor text;
    # lines end in CR LF. The IEEE "(hex)" lines carry exactly that, in file order, so
    # duplicated prefixes stay duplicated (the last entry decides, as in the program).
    out = []
    with open(src, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\r\n")
            if "(hex)" not in line:
                continue
            prefix, _, rest = line.partition("(hex)")
            prefix = prefix.strip()
            if len(prefix) != 8:
                continue
            out.append(prefix.upper() + " " + rest.strip())
    if len(out) < 2:
        sys.exit(f"labgen: no vendor entries found in {src}")
    tmp = dst + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="") as f:
        f.write("".join(entry + "\r\n" for entry in out))
    os.replace(tmp, dst)


def vendor_lookup(lines, mac):
    # Same rule as the program: every line whose first 8 characters equal the prefix
    # overwrites the result with characters 10 to 129; the last match wins.
    vendor = ""
    prefix = mac[:8]
    for line in lines:
        if line[:8] == prefix:
            vendor = line[9:129]
    return vendor


def read_hosts(path):
    hosts = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\r\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) != 5:
                sys.exit(f"labgen: {path}:{n}: expected 5 tab-separated columns, found {len(cols)}")
            hosts.append(cols)
    return hosts


def namespace_of(address, role):
    if role == "workstation":
        return "qlab-ws"
    if role == "router":
        return "qlab-rt"
    return "qlab-h" + address.rsplit(".", 1)[1]


def write_manifest(hosts_tsv, vendor_list, out):
    with open(vendor_list, encoding="utf-8", newline="") as f:
        lines = f.read().split("\r\n")
    rows = ["address\tmac\tvendor\tports\tptr\trole\tnamespace"]
    for address, mac, ports, ptr, role in read_hosts(hosts_tsv):
        dash = lambda v: "" if v == "-" else v
        rows.append("\t".join([address, mac, vendor_lookup(lines, mac), dash(ports), dash(ptr), role,
                               namespace_of(address, role)]))
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        f.write("\n".join(rows) + "\n")
    os.replace(tmp, out)


def write_versions(directory, product, newest, program):
    # One version list per answer the check must judge; the real one stays where it is.
    variants = {
        "newer.rev": f"{product}\r\n{newest}\r\n",
        "same.rev": f"{product}\r\n{program}\r\n",
        "same-lf.rev": f"{product}\n{program}\n",
        "older.rev": f"{product}\r\n0.0.0.0\r\n",
        "wrong-product.rev": f"{product.lower()}\r\n{newest}\r\n",
        "no-version.rev": f"{product}\r\n",
    }
    os.makedirs(directory, exist_ok=True)
    for name, text in variants.items():
        with open(os.path.join(directory, name), "w", encoding="utf-8", newline="") as f:
            f.write(text)


def set_sysctls(items):
    libc = ctypes.CDLL(None, use_errno=True)
    home = os.open("/proc/self/ns/net", os.O_RDONLY)
    try:
        for item in items:
            ns, _, assignment = item.partition(":")
            key, _, value = assignment.partition("=")
            fd = os.open("/run/netns/" + ns, os.O_RDONLY)
            try:
                if libc.setns(fd, CLONE_NEWNET) != 0:
                    sys.exit(f"labgen: setns {ns}: {os.strerror(ctypes.get_errno())}")
                # /proc/sys/net shows the namespace of the task that opens the file.
                with open("/proc/sys/" + key.replace(".", "/"), "w") as f:
                    f.write(value)
            finally:
                os.close(fd)
    finally:
        libc.setns(home, CLONE_NEWNET)
        os.close(home)


def main():
    if len(sys.argv) >= 2 and sys.argv[1] == "oui" and len(sys.argv) == 4:
        convert_oui(sys.argv[2], sys.argv[3])
    elif len(sys.argv) >= 2 and sys.argv[1] == "manifest" and len(sys.argv) == 5:
        write_manifest(sys.argv[2], sys.argv[3], sys.argv[4])
    elif len(sys.argv) >= 2 and sys.argv[1] == "versions" and len(sys.argv) == 6:
        write_versions(*sys.argv[2:])
    elif len(sys.argv) >= 2 and sys.argv[1] == "sysctl":
        set_sysctls(sys.argv[2:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
