#pragma once
// Answers a captured echo request with a forged echo reply, sent through a raw socket on
// loopback: tests of the ICMP socket and the sweep show which replies are taken and which not.
#include "scan/IcmpReply.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

// Sends an echo reply to `request` (a whole IPv4 packet as captured) from `from`; `tamper`
// changes the reply's ICMP message before its checksum is made. False when it could not be sent.
inline bool SendForgedEchoReply(const std::vector<unsigned char> &request, const char *from,
                                const std::function<void(std::vector<unsigned char> &)> &tamper = {})
{
    const size_t ihl = size_t(request[0] & 0x0F) * 4;
    std::vector<unsigned char> icmp(request.begin() + long(ihl), request.end());
    icmp[0] = 0; // echo reply
    if (tamper)
        tamper(icmp);
    icmp[2] = icmp[3] = 0;
    const quint16 sum = scan::InternetChecksum(icmp.data(), icmp.size());
    icmp[2] = quint8(sum >> 8);
    icmp[3] = quint8(sum & 0xFF);
    std::vector<unsigned char> packet(20, 0);
    packet[0] = 0x45;
    packet[8] = 64;
    packet[9] = IPPROTO_ICMP;
    inet_pton(AF_INET, from, &packet[12]);
    std::memcpy(&packet[16], &request[12], 4);
    packet.insert(packet.end(), icmp.begin(), icmp.end());
    const int raw = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_RAW);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    std::memcpy(&to.sin_addr, &request[12], 4);
    const bool sent = raw >= 0 &&
                      ::sendto(raw, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr *>(&to),
                               sizeof to) == ssize_t(packet.size());
    if (raw >= 0)
        ::close(raw);
    return sent;
}
