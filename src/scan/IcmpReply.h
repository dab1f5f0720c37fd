#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <cstddef>

namespace net {
struct InterfaceList;
} // namespace net

// Recognising the answer to one echo request (RFC 792) among the bytes a socket delivers.
// Plain functions over bytes: no socket, no clock, no threads.

namespace scan {

inline constexpr int EchoCookieSize = 8;

// What a probe chose when sending; an answer must carry it back.
struct EchoSignature
{
    quint32 destination = 0; // network order
    quint16 id = 0;
    bool checkId = false; // raw sockets only: the kernel rewrites the identifier on ping sockets
    quint16 sequence = 0;
    QByteArray cookie; // the request's first data bytes, at most EchoCookieSize
};

// Where received bytes come from, and so what they hold.
enum class IcmpInput {
    RawSocket,  // an IPv4 header and then the ICMP message
    PingSocket, // the ICMP message alone, as recvfrom() gives it on a ping socket
    ErrorQueue, // recvmsg(MSG_ERRQUEUE) on a ping socket: our request as the error quoted it,
                // and the control messages that IP_RECVERR adds (who sent the error, its type)
};

struct ReceivedIcmp
{
    IcmpInput input = IcmpInput::RawSocket;
    QByteArrayView data;
    QByteArrayView control; // ErrorQueue only: the control messages as recvmsg() filled them
    quint32 from = 0;       // PingSocket only: the sender recvfrom() named (network order)
};

struct IcmpMatch
{
    enum class Kind {
        NotOurs,   // another probe's, another program's, or malformed
        EchoReply, // the echo reply to our request
        Error,     // an ICMP error (unreachable, time exceeded, ...) about our request
    };
    Kind kind = Kind::NotOurs;
    // Network order: who sent the reply or the error. An error from the error queue that
    // names no sender counts as sent by the destination.
    quint32 sender = 0;
    int type = -1; // ICMP type and code of the answer
    int code = -1;
};

// Decides whether the bytes answer the probe. An echo reply must carry the probe's sequence
// number, its identifier where checked, and its cookie; an error must quote a request with
// them (and on a raw socket, the probe's destination), where a quote too short to hold the
// cookie is taken on the header alone. Truncated or malformed bytes are not ours; nothing
// is read past the end.
IcmpMatch MatchIcmpReply(const ReceivedIcmp &received, const EchoSignature &probe);

// The Internet checksum (RFC 1071) of an ICMP message, as it goes into the message's checksum field.
quint16 InternetChecksum(const unsigned char *data, size_t length);

// An ICMP error that this computer's own stack made up about another address (the neighbour
// did not answer ARP): its sender is one of this computer's own addresses, not the probed one.
// Nothing on the network answered then.
bool IsOwnStackError(const IcmpMatch &match, quint32 destination, const net::InterfaceList &own);

} // namespace scan
