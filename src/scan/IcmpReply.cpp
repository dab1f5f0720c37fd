#include "scan/IcmpReply.h"

#include "common/ByteReader.h"
#include "net/Interfaces.h"
#include "scan/IPUtils.h"

#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

using namespace scan;

namespace {

constexpr int Ipv4Protocol = 4;

using Kind = IcmpMatch::Kind;

// Our echo request (type 8) as it was sent, from its ICMP header on. An ICMP error may quote
// only the first 8 bytes of it (RFC 792): the cookie must match where the quote holds it.
bool IsOurRequest(ByteReader icmp, const EchoSignature &probe)
{
    if (icmp.u8() != ICMP_ECHO)
        return false;
    icmp.skip(3); // code, checksum
    const quint16 id = icmp.u16be();
    const quint16 sequence = icmp.u16be();
    if (sequence != probe.sequence || (probe.checkId && id != probe.id))
        return false;
    if (!icmp.has(size_t(probe.cookie.size())))
        return true;
    return icmp.bytes(size_t(probe.cookie.size())) == probe.cookie;
}

// An echo reply (type 0) to our request: it returns the request's data, so the cookie must be there.
bool IsOurReply(ByteReader icmp, const EchoSignature &probe)
{
    if (icmp.u8() != ICMP_ECHOREPLY)
        return false;
    icmp.skip(3);
    const quint16 id = icmp.u16be();
    const quint16 sequence = icmp.u16be();
    if (sequence != probe.sequence || (probe.checkId && id != probe.id))
        return false;
    return icmp.bytes(size_t(probe.cookie.size())) == probe.cookie;
}

// An IPv4 header whose payload is ICMP; `packet` moves past it (options included). False for
// anything else.
bool ReadIpv4Header(ByteReader &packet, quint32 &source, quint32 &destination)
{
    const size_t start = packet.position();
    const quint8 versionIhl = packet.u8();
    const size_t ihl = size_t(versionIhl & 0x0F) * 4;
    if ((versionIhl >> 4) != Ipv4Protocol || ihl < 20)
        return false;
    packet.skip(8); // type of service, length, identification, fragment, TTL
    if (packet.u8() != IPPROTO_ICMP)
        return false;
    packet.skip(2); // checksum
    // Addresses are read as stored, which is the network-order value.
    source = packet.u32host();
    destination = packet.u32host();
    packet.seek(start + ihl);
    return true;
}

IcmpMatch FromRawSocket(ByteReader packet, const EchoSignature &probe)
{
    IcmpMatch match;
    quint32 source = 0;
    quint32 destination = 0;
    if (!ReadIpv4Header(packet, source, destination))
        return match;
    const ByteReader icmp = packet.rest();
    ByteReader header = icmp;
    const quint8 type = header.u8();
    const quint8 code = header.u8();
    if (type == ICMP_ECHOREPLY) {
        if (IsOurReply(icmp, probe))
            match = {Kind::EchoReply, source, type, code};
        return match;
    }
    if (type != ICMP_DEST_UNREACH && type != ICMP_TIME_EXCEEDED)
        return match;
    // The error quotes our request's IP header and at least the first 8 bytes after it.
    header.skip(6); // checksum and the unused word
    quint32 quotedSource = 0;
    quint32 quotedDestination = 0;
    if (ReadIpv4Header(header, quotedSource, quotedDestination) && quotedDestination == probe.destination &&
        IsOurRequest(header, probe))
        match = {Kind::Error, source, type, code};
    return match;
}

IcmpMatch FromPingSocket(const ReceivedIcmp &received, const EchoSignature &probe)
{
    IcmpMatch match;
    if (IsOurReply(ByteReader(received.data), probe))
        match = {Kind::EchoReply, received.from, ICMP_ECHOREPLY, 0};
    return match;
}

// The control messages of one recvmsg(MSG_ERRQUEUE): a cmsghdr (a size_t length, level and
// type) then its data, each padded to the size of a size_t.
IcmpMatch FromErrorQueue(const ReceivedIcmp &received, const EchoSignature &probe)
{
    IcmpMatch match;
    if (!IsOurRequest(ByteReader(received.data), probe))
        return match;
    static_assert(sizeof(cmsghdr::cmsg_len) == 8, "a 64-bit cmsg_len");
    constexpr size_t HeaderSize = CMSG_ALIGN(sizeof(cmsghdr));
    ByteReader control(received.control);
    while (!control.atEnd()) {
        const size_t start = control.position();
        const quint64 length = control.u64host();
        const qint32 level = control.i32host();
        const qint32 type = control.i32host();
        if (length < HeaderSize || length > control.size() - start)
            return match; // malformed: nothing after it can be found either
        control.seek(start + HeaderSize);
        ByteReader data = control.sub(size_t(length) - HeaderSize);
        control.seek(std::min(start + CMSG_ALIGN(size_t(length)), control.size()));
        if (level != SOL_IP || type != IP_RECVERR)
            continue;
        data.skip(4); // errno
        const quint8 origin = data.u8();
        const quint8 icmpType = data.u8();
        const quint8 icmpCode = data.u8();
        data.skip(9); // pad, info, data
        if (origin != SO_EE_ORIGIN_ICMP)
            continue;
        quint32 sender = probe.destination;
        // SO_EE_OFFENDER: a sockaddr_in right after the extended error, when the kernel knows one.
        if (data.has(8) && data.u16host() == AF_INET) {
            data.skip(2); // port
            sender = data.u32host();
        }
        return {Kind::Error, sender, icmpType, icmpCode};
    }
    return match;
}

} // namespace

IcmpMatch scan::MatchIcmpReply(const ReceivedIcmp &received, const EchoSignature &probe)
{
    try {
        switch (received.input) {
        case IcmpInput::RawSocket:
            return FromRawSocket(ByteReader(received.data), probe);
        case IcmpInput::PingSocket:
            return FromPingSocket(received, probe);
        case IcmpInput::ErrorQueue:
            return FromErrorQueue(received, probe);
        }
    } catch (const ShortReadError &) {
        // Truncated or malformed: not an answer to anything we sent.
    }
    return {};
}

bool scan::IsOwnStackError(const IcmpMatch &match, quint32 destination, const net::InterfaceList &own)
{
    return match.kind == IcmpMatch::Kind::Error && match.sender != destination &&
           own.ownsAddress(AddressToText(match.sender));
}

quint16 scan::InternetChecksum(const unsigned char *data, size_t length)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2)
        sum += (quint32(data[i]) << 8) | data[i + 1];
    if (length & 1)
        sum += quint32(data[length - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}
