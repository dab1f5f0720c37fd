#!/usr/bin/env python3
"""Writes the seed corpora under tests/fuzz/corpus/<target>/: known-good inputs of each parser
(and a few known-bad ones), so that every fuzzing run starts from the real formats.
Inputs that once broke a parser are kept there too, under their libFuzzer names; this
script leaves those alone."""
import os
import socket
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    d = os.path.join(HERE, 'corpus', target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), 'wb') as f:
        f.write(data)


# --- rtnetlink neighbour dumps (host byte order, as the kernel sends them) ---
SEQ = 4242
RTM_NEWNEIGH, NLMSG_DONE, NLMSG_ERROR = 28, 3, 2
NDA_DST, NDA_LLADDR, NDA_CACHEINFO = 1, 2, 3
NUD = dict(INCOMPLETE=0x01, REACHABLE=0x02, STALE=0x04, DELAY=0x08, PROBE=0x10, FAILED=0x20, NOARP=0x40,
           PERMANENT=0x80)


def align(n):
    return (n + 3) & ~3


def nlmsg(type_, body, seq=SEQ):
    raw = struct.pack('=IHHII', 16 + len(body), type_, 2, seq, 0) + body
    return raw + b'\0' * (align(len(raw)) - len(raw))


def rtattr(type_, payload):
    raw = struct.pack('=HH', 4 + len(payload), type_) + payload
    return raw + b'\0' * (align(len(raw)) - len(raw))


def neigh(family, state, dst, lladdr, seq=SEQ, cacheinfo=None):
    body = struct.pack('=BBHiHBB', family, 0, 0, 2, state, 0, 1)
    if dst:
        body += rtattr(NDA_DST, dst)
    if lladdr:
        body += rtattr(NDA_LLADDR, lladdr)
    if cacheinfo is not None:
        # struct nda_cacheinfo: ages of the last use, confirmation and update, in clock ticks
        body += rtattr(NDA_CACHEINFO, struct.pack('=IIII', *cacheinfo))
    return nlmsg(RTM_NEWNEIGH, body, seq)


ip = socket.inet_aton
mac1 = bytes.fromhex('001a2b3c4d5e')
mac2 = bytes.fromhex('deadbeef0001')
write('neighbour_table', 'dump', neigh(2, NUD['REACHABLE'], ip('192.0.2.1'), mac1)
      + neigh(2, NUD['STALE'], ip('192.0.2.2'), mac2) + neigh(2, NUD['FAILED'], ip('192.0.2.3'), bytes(6))
      + neigh(2, NUD['INCOMPLETE'], ip('192.0.2.4'), b'') + neigh(10, NUD['REACHABLE'], b'\xfe' * 16, mac1)
      + neigh(2, NUD['PROBE'], ip('192.0.2.7'), mac1, SEQ + 1)
      + neigh(2, NUD['PERMANENT'] | NUD['NOARP'], ip('192.0.2.8'), mac2) + nlmsg(NLMSG_DONE, bytes(4)))
write('neighbour_table', 'error', nlmsg(NLMSG_ERROR, struct.pack('=i', -1) + bytes(16)))
write('neighbour_table', 'ack-then-done', nlmsg(NLMSG_ERROR, struct.pack('=i', 0) + bytes(16)) + nlmsg(NLMSG_DONE, bytes(4)))
write('neighbour_table', 'cacheinfo', neigh(2, NUD['DELAY'], ip('192.0.2.210'), mac1, SEQ, (2, 2900, 0, 1))
      + neigh(2, NUD['STALE'], ip('192.0.2.211'), mac2, SEQ, (0, 0xffffffff, 0, 1)) + nlmsg(NLMSG_DONE, bytes(4)))
write('neighbour_table', 'truncated', neigh(2, NUD['REACHABLE'], ip('192.0.2.1'), mac1)[:30])

# --- ICMP answers: byte 0 = socket kind (0 raw, 1 ping, 2 error queue) ---
US, TARGET, ROUTER = ip('192.0.2.100'), ip('192.0.2.7'), ip('192.0.2.1')
COOKIE = bytes.fromhex('c0ffee0011223344')


def icmp(type_, code, ident, seq, data):
    return struct.pack('!BBHHH', type_, code, 0, ident, seq) + data


def ipv4(src, dst, payload, proto=1):
    return struct.pack('!BBHHHBBH4s4s', 0x45, 0, 20 + len(payload), 0, 0, 64, proto, 0, src, dst) + payload


request = icmp(8, 0, 0x1234, 0x4242, COOKIE + b'p' * 24)
reply = icmp(0, 0, 0x1234, 0x4242, COOKIE + b'p' * 24)
write('icmp_reply', 'raw-reply', b'\0' + ipv4(TARGET, US, reply))
write('icmp_reply', 'raw-time-exceeded', b'\0' + ipv4(ROUTER, US, icmp(11, 0, 0, 0, ipv4(US, TARGET, request))))
write('icmp_reply', 'raw-unreachable-8-bytes', b'\0' + ipv4(ROUTER, US, icmp(3, 1, 0, 0, ipv4(US, TARGET, request[:8]))))
write('icmp_reply', 'ping-reply', b'\1' + reply)
SO_EE_ORIGIN_ICMP, SOL_IP, IP_RECVERR = 2, 0, 11
ee = struct.pack('=IBBBBII', 113, SO_EE_ORIGIN_ICMP, 11, 0, 0, 0, 0)
offender = struct.pack('=HH4s8x', socket.AF_INET, 0, ROUTER)
cmsg = struct.pack('=Qii', 16 + len(ee) + len(offender), SOL_IP, IP_RECVERR) + ee + offender
write('icmp_reply', 'queued-time-exceeded', b'\2' + bytes([len(request)]) + request + cmsg)
other = struct.pack('=Qii', 20, SOL_IP, 2) + bytes(8)
write('icmp_reply', 'queued-after-other', b'\2' + bytes([8]) + request[:8] + other + cmsg)

# --- line files ---
write('line_file', 'mixed-ends', b'one\rtwo\nthree\r\n\r\nfour')
write('line_file', 'bom-report', b'\xef\xbb\xbfqRVN;0.1.0.1\r\nTitle;1/2/24;1/2/24;\r\n')
write('line_file', 'double-bom', b'\xef\xbb\xbf\xef\xbb\xbfx\r\n')
write('line_file', 'nul', b'a\r\nb\0c\r\n')
write('line_file', 'invalid-utf8', b'a\xff\xfeb\r\n\xc3\r\nz\xf0\x9f\x98')
write('line_file', 'settings', '\r\n'.join(['0', '1', 'Default', '192.168.1.0', 'caf\u00e9', '']).encode())

# --- comma text (UTF-16, machine order) ---
for name, text in [('ports', '21,FTP,"File Transfer"'), ('empty-fields', 'a,,b,'), ('one-empty', '""'),
                   ('quotes', '"say ""hi""",x'), ('unterminated', '"open field, still'), ('blanks', ' \t a \x01 b ,'),
                   ('fields', 'a b\uffff\uffffc,d\uffff"')]:
    write('comma_text', name, text.encode('utf-16-le'))

# --- conversions ---
for name, text in [('address', '192.168.1.254'), ('wrap', '10.0.0.300'), ('five-parts', '1.2.3.4.5'),
                   ('min', ' -2147483648'), ('plus', '+12'), ('too-big', '2147483648'), ('empty-part', '10..0.1'),
                   ('letters', 'host.example')]:
    write('conversions', name, text.encode('latin-1'))

# --- network box text ---
for name, text in [('address', '192.168.1.77'), ('leading-zero', '10.01.2.3'), ('out-of-range', '192.168.300.0'),
                   ('five-parts', '1.2.3.4.5'), ('no-dot', 'abc'), ('blanks', ' 10.1.2.3 '), ('short', '192.168'),
                   ('signs', '+1.-0.2.0')]:
    write('network_text', name, text.encode())

# --- report files ---
REPORT_ROWS = (b'Gateway,192.0.2.1,router.example,1,64,Router,,"21,FTP",C8-0E-14-4C-A1-01,"Acme Inc.",,,\r\n'
               b'"This PC",192.0.2.100,,0,128,Computer,Desktop,,00-1A-2B-3C-4D-5E,"say ""hi""",,,\r\n')
for name, data in [
        ('current', b'qRVN;0.1.0.1\r\nOffice LAN;05/03/2024;07/03/2024;\r\n'
                    b'Default;Status;Device IP;DNS;Time;TTL;Device Type;Sub Type;Ports;MAC;MAC OUI;\r\n'
                    b'Notes\r\n\r\n\r\n\r\n' + REPORT_ROWS),
        ('first-magic-lf', b'QRVN;1\nT;1;2;\n\nNotes\n\n\n\n1,2\n"x,y","q""q"\n'),
        ('oldest-magic-cr', b'zolt\rT;a;b;\r\r\r'),
        ('other-case', b'Qrvn;1\r\nT;1;2;\r\n\r\nNotes\r\n'),
        ('three-lines', b'qRVN;1\r\nT;1;2;\r\n\r\n'),
        ('two-separators', b'qRVN;1\r\nT;1;2\r\n\r\nNotes\r\n'),
        ('odd-rows', b'qRVN;1\r\n;;;\r\n\r\n\r\n\r\n\r\n\r\na b,c\r\na,,b\r\nlast,\r\n"unclosed\r\n\r\n'),
        ('nul-inside', b'qRVN;1\r\nT;1;2;\r\n\0after nul\r\n'),
        ('bom-and-bad-utf8', b'\xef\xbb\xbfqRVN;\xff\xfe\r\n\xc3;;;\r\n\r\nNotes\r\n\r\n\r\n\r\ncaf\xc3\xa9,\x01\x1f\r\n')]:
    write('report_reader', name, data)

# --- device names: multicast DNS answers, NetBIOS node status, SSDP answers, UPnP descriptions ---
def dns_name(dotted):
    out = b''
    for label in dotted.split(b'.'):
        out += bytes([len(label)]) + label
    return out + b'\0'


def dns_record(owner, type_, data, cls=1):
    return owner + struct.pack('>HHIH', type_, cls, 120, len(data)) + data


def mdns_answer(ident, questions, records, flags=0x8400):
    out = struct.pack('>HHHHHH', ident, flags, len(questions), len(records), 0, 0)
    for q in questions:
        out += q
    for r in records:
        out += r
    return out


REVERSE = b'7.2.0.192.in-addr.arpa'
ENUM = b'_services._dns-sd._udp.local'
ptr_q = dns_name(REVERSE) + struct.pack('>HH', 12, 0x8001)
for name, data in [
        ('reverse', mdns_answer(0x5A17, [ptr_q], [dns_record(b'\xc0\x0c', 12, dns_name(b'box.local'))])),
        ('reverse-compressed-target', mdns_answer(0x5A17, [dns_name(b'x.local') + struct.pack('>HH', 1, 1)],
                                                  [dns_record(dns_name(REVERSE), 12, b'\x03box\xc0\x0e')])),
        ('services', mdns_answer(0x0102, [dns_name(ENUM) + struct.pack('>HH', 12, 0x8001)],
                                 [dns_record(b'\xc0\x0c', 12, dns_name(b'_ipp._tcp.local')),
                                  dns_record(b'\xc0\x0c', 12, dns_name(b'_ssh._tcp.local'))])),
        ('device-info', mdns_answer(0x0203, [], [dns_record(dns_name(b'box._device-info._tcp.local'), 16,
                                                            b'\x14model=MacBookPro18,3\x09osxvers=21')])),
        ('srv-a-txt', mdns_answer(0x0304, [], [
            dns_record(dns_name(b'Office._ipp._tcp.local'), 33, struct.pack('>HHH', 0, 0, 631) + dns_name(b'p.local')),
            dns_record(dns_name(b'p.local'), 1, bytes([192, 0, 2, 7]), cls=0x8001),
            dns_record(dns_name(b'p.local'), 16, b'\x05rp=ip\x00')])),
        ('self-pointer', mdns_answer(0x5A17, [], [dns_record(b'\xc0\x0c', 12, dns_name(b'box.local'))])),
        ('truncated', mdns_answer(0x5A17, [ptr_q], [dns_record(b'\xc0\x0c', 12, dns_name(b'box.local'))])[:-5]),
        ('wrong-id', mdns_answer(0x5A17, [ptr_q], [])[:1] + b'\x00' + mdns_answer(0x5A17, [ptr_q], [])[2:]),
        ('query', mdns_answer(0x5A17, [ptr_q], [], flags=0))]:
    write('dns_message', name, data)


def nb_entry(name, suffix, group):
    return name.ljust(15, b' ') + bytes([suffix]) + struct.pack('>H', 0x8400 if group else 0x0400)


NB_WILDCARD = b'\x20CK' + b'A' * 30 + b'\0'


def nb_answer(ident, entries, unit=bytes.fromhex('001a2b3c4d5e'), count=None, flags=0x8400):
    data = bytes([len(entries) if count is None else count]) + b''.join(entries) + unit
    if len(unit) == 6:
        data += bytes(40)
    return (struct.pack('>HHHHHH', ident, flags, 0, 1, 0, 0) + NB_WILDCARD + struct.pack('>HHIH', 0x21, 1, 0, len(data))
            + data)


WINDOWS = [nb_entry(b'DESKTOP-7', 0, False), nb_entry(b'WORKGROUP', 0, True), nb_entry(b'DESKTOP-7', 0x20, False)]
SAMBA = [nb_entry(b'LABNAS', 0x20, False), nb_entry(b'\x01\x02__MSBROWSE__\x02', 1, True), nb_entry(b'LAB', 0, True)]
for name, data in [('windows', nb_answer(0x4E42, WINDOWS)), ('samba-zero-mac', nb_answer(0x4E42, SAMBA, bytes(6))),
                   ('no-unit-id', nb_answer(0x4E42, WINDOWS, b'')),
                   ('count-too-big', nb_answer(0x4E42, WINDOWS, b'', count=9)),
                   ('truncated', nb_answer(0x4E42, WINDOWS)[:60]), ('query', nb_answer(0x4E42, WINDOWS, flags=0))]:
    write('netbios_status', name, data)

for name, data in [
        ('minidlna', b'HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n'
                     b'LOCATION: http://192.0.2.20:8200/rootDesc.xml\r\nSERVER: Debian/12 UPnP/1.0 MiniDLNA/1.3.0\r\n'
                     b'ST: upnp:rootdevice\r\nUSN: uuid:4d696e69-444c-164e::upnp:rootdevice\r\n\r\n'),
        ('bare-lf', b'HTTP/1.0 200 OK\nlocation: http://192.0.2.20/d.xml\nst: ssdp:all\n\n'),
        ('foreign-location', b'HTTP/1.1 200 OK\r\nLOCATION: http://198.51.100.1/d.xml\r\n\r\n'),
        ('notify', b'NOTIFY * HTTP/1.1\r\nLOCATION: http://192.0.2.20/d.xml\r\nNTS: ssdp:alive\r\n\r\n'),
        ('control', b'HTTP/1.1 200 OK\r\nLOCATION: http://192.0.2.20/\x1b.xml\r\n\r\n')]:
    write('ssdp_answer', name, data)

ROOT = (b'<?xml version="1.0"?>\n<root xmlns="urn:schemas-upnp-org:device-1-0">'
        b'<specVersion><major>1</major><minor>0</minor></specVersion><device>%s</device></root>')
RENDERER = (b'<deviceType>urn:schemas-upnp-org:device:MediaRenderer:1</deviceType><friendlyName>Living Room TV'
            b'</friendlyName><manufacturer>Acme</manufacturer><modelName>Vision 55</modelName>')
for name, data in [
        ('renderer', ROOT % RENDERER),
        ('embedded', ROOT % (b'<deviceList><device><friendlyName>Inner</friendlyName></device></deviceList>' + RENDERER)),
        ('escapes-cdata', ROOT % b'<friendlyName>Tom &amp; Jerry&#10;</friendlyName><modelName><![CDATA[A<b>]]></modelName>'),
        ('external-entity', (ROOT % b'<friendlyName>&e;</friendlyName>').replace(
            b'?>\n', b'?>\n<!DOCTYPE root [<!ENTITY e SYSTEM "file:///etc/passwd">]>\n', 1)),
        ('broken', ROOT % b'<friendlyName>TV</modelName>')]:
    write('upnp_description', name, data)
