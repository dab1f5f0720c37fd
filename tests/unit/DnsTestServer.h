#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <mutex>
#include <thread>

// Building blocks of DNS answers for the MX resolver's tests (RFC 1035 section 4.1).
namespace dnstest {

inline QByteArray u16(quint16 v)
{
    QByteArray b;
    b += char(v >> 8);
    b += char(v & 0xFF);
    return b;
}

inline QByteArray u32(quint32 v)
{
    return u16(quint16(v >> 16)) + u16(quint16(v & 0xFFFF));
}

// "mx1.example.org" as labels and a zero byte.
inline QByteArray name(const QByteArray &dotted)
{
    QByteArray out;
    for (const QByteArray &label : dotted.split('.')) {
        out += char(label.size());
        out += label;
    }
    return out + '\0';
}

inline QByteArray pointer(quint16 offset)
{
    return u16(quint16(0xC000 | offset));
}

// Header: identifier, flags (response, recursion desired and available, the response code),
// one question, `answers` answer records.
inline QByteArray header(quint16 id, quint16 answers, quint8 rcode = 0)
{
    return u16(id) + char(0x81) + char(0x80 | (rcode & 0x0F)) + u16(1) + u16(answers) + u16(0) + u16(0);
}

inline QByteArray question(const QByteArray &domain)
{
    return name(domain) + u16(15) + u16(1);
}

// One record: the owner as stored, type, class IN, TTL 300, and its data.
inline QByteArray record(const QByteArray &owner, quint16 type, const QByteArray &data)
{
    return owner + u16(type) + u16(1) + u32(300) + u16(quint16(data.size())) + data;
}

inline QByteArray mx(quint16 preference, const QByteArray &exchangeAsStored, const QByteArray &owner = pointer(12))
{
    return record(owner, 15, u16(preference) + exchangeAsStored);
}

// A whole answer: our identifier, the question, then the records.
inline QByteArray answer(const QByteArray &domain, const QList<QByteArray> &records, quint16 id = 0x11DF,
                         quint8 rcode = 0)
{
    QByteArray out = header(id, quint16(records.size()), rcode) + question(domain);
    for (const QByteArray &r : records)
        out += r;
    return out;
}

// A UDP DNS server on 127.0.0.1 for one test: it answers each query it gets (up to `queries`)
// with the datagrams `reply` makes of it, then ends. It gives up after 10 s without a query.
class Responder
{
public:
    using Reply = std::function<QList<QByteArray>(const QByteArray &query)>;
    // Also told the UDP port the query came from.
    using ReplyFrom = std::function<QList<QByteArray>(const QByteArray &query, quint16 fromPort)>;

    explicit Responder(Reply reply, int queries = 1)
        : Responder(ReplyFrom([reply = std::move(reply)](const QByteArray &q, quint16) { return reply(q); }), queries)
    {
    }
    explicit Responder(ReplyFrom reply, int queries = 1) : m_reply(std::move(reply))
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this, queries] { serve(queries); });
    }
    ~Responder()
    {
        m_thread.join();
        ::close(m_fd);
    }

    quint16 port() const { return m_port; }
    QList<QByteArray> queries() const
    {
        const std::lock_guard lock(m_mutex);
        return m_queries;
    }

private:
    void serve(int queries)
    {
        for (int i = 0; i < queries; ++i) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 10000) <= 0)
                return;
            char buffer[4096];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &len);
            if (n < 0)
                return;
            const QByteArray query(buffer, n);
            {
                const std::lock_guard lock(m_mutex);
                m_queries << query;
            }
            for (const QByteArray &datagram : m_reply(query, ntohs(from.sin_port)))
                ::sendto(m_fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr *>(&from),
                         len);
        }
    }

    ReplyFrom m_reply;
    int m_fd = -1;
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    QList<QByteArray> m_queries;
    std::thread m_thread;
};

} // namespace dnstest
