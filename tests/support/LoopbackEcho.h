#pragma once
// Loopback as a test's own network: a firewall rule that keeps the kernel from answering echo
// requests, and a sniffer that sees the requests go out so that a test can answer them with
// packets of its own making (ForgedEcho.h). Needs the loopback-only namespace and root.
#include "ForgedEcho.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

// Drops echo requests to `addresses` (nft syntax: an address, a prefix, a range or a set "{ a, b }")
// on the input hook (the kernel does not answer them) or the output hook (the send fails) for
// the object's life.
class DropEcho
{
public:
    DropEcho(const char *hook, const QString &addresses)
    {
        m_nft = QStandardPaths::findExecutable(QStringLiteral("nft"));
        if (m_nft.isEmpty())
            return;
        static int counter = 0;
        m_table = QStringLiteral("qrvn_echo_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        QProcess add;
        add.start(m_nft, {QStringLiteral("-f"), QStringLiteral("-")});
        add.write(QStringLiteral("table ip %1 {\n chain c {\n type filter hook %2 priority 0; policy accept;\n"
                                 " ip daddr %3 icmp type echo-request drop\n }\n}\n")
                      .arg(m_table, QString::fromUtf8(hook), addresses)
                      .toUtf8());
        add.closeWriteChannel();
        ok = add.waitForFinished(10000) && add.exitCode() == 0;
    }
    ~DropEcho()
    {
        if (ok)
            QProcess::execute(m_nft,
                              {QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("ip"), m_table});
    }
    DropEcho(const DropEcho &) = delete;
    DropEcho &operator=(const DropEcho &) = delete;
    bool ok = false;

private:
    QString m_nft;
    QString m_table;
};

// Sees the echo requests crossing loopback, before the firewall's input hook.
class EchoSniffer
{
public:
    using Clock = std::chrono::steady_clock;

    struct Request
    {
        std::vector<unsigned char> packet; // IPv4 header and ICMP message, as it went out
        Clock::time_point at;
        quint32 destination = 0; // host byte order
    };

    EchoSniffer()
    {
        m_socket = ::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP));
        sockaddr_ll lo{};
        lo.sll_family = AF_PACKET;
        lo.sll_protocol = htons(ETH_P_IP);
        lo.sll_ifindex = int(if_nametoindex("lo"));
        ok = m_socket >= 0 && ::bind(m_socket, reinterpret_cast<const sockaddr *>(&lo), sizeof lo) == 0;
    }
    ~EchoSniffer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    EchoSniffer(const EchoSniffer &) = delete;
    EchoSniffer &operator=(const EchoSniffer &) = delete;
    bool ok = false;

    // The next echo request seen before `deadline`.
    std::optional<Request> next(Clock::time_point deadline)
    {
        unsigned char buffer[1500];
        while (Clock::now() < deadline) {
            pollfd p{m_socket, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const ssize_t n = ::recv(m_socket, buffer, sizeof buffer, 0);
            const auto at = Clock::now();
            if (n < 28 || (buffer[0] >> 4) != 4 || buffer[9] != IPPROTO_ICMP)
                continue;
            const size_t ihl = size_t(buffer[0] & 0x0F) * 4;
            if (size_t(n) < ihl + 8 || buffer[ihl] != 8)
                continue;
            quint32 destination;
            std::memcpy(&destination, buffer + 16, 4);
            return Request{std::vector<unsigned char>(buffer, buffer + n), at, ntohl(destination)};
        }
        return std::nullopt;
    }

    // The first echo request to each of `targets` (host byte order), in their order, until all
    // were seen or `wait` passed; empty packets where none went out.
    std::vector<Request> firstTo(const std::vector<quint32> &targets, std::chrono::milliseconds wait)
    {
        std::vector<Request> seen(targets.size());
        size_t missing = targets.size();
        const auto deadline = Clock::now() + wait;
        while (missing > 0) {
            const std::optional<Request> request = next(deadline);
            if (!request)
                break;
            for (size_t i = 0; i < targets.size(); ++i) {
                if (seen[i].packet.empty() && targets[i] == request->destination) {
                    seen[i] = *request;
                    --missing;
                }
            }
        }
        return seen;
    }

private:
    int m_socket = -1;
};

// Dotted text to host byte order, for the sniffer's targets.
inline quint32 HostOrder(const char *dotted)
{
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return ntohl(a.s_addr);
}
