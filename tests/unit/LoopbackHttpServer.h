#pragma once
#include "common/UniqueFd.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A scripted HTTP server on 127.0.0.1 for the client's tests: a real listening socket, one
// connection at a time, each answered by the route of its path with whatever bytes the route
// writes (broken answers included), then closed. Unknown paths get a 404.
class LoopbackHttpServer
{
public:
    class Connection
    {
    public:
        Connection(int fd, int stopFd) : m_fd(fd), m_stopFd(stopFd) {}
        // False once the client has gone.
        bool send(const QByteArray &bytes)
        {
            qsizetype sent = 0;
            while (sent < bytes.size()) {
                const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    return false;
                sent += n;
            }
            return true;
        }
        // Waits `ms` milliseconds, less when the server stops or the client goes away.
        // Returns false then.
        bool pause(int ms)
        {
            pollfd fds[2] = {{m_stopFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
            const int n = ::poll(fds, 2, ms);
            if (n == 0)
                return true;
            if (fds[0].revents)
                return false;
            char c;
            return !(fds[1].revents && ::recv(m_fd, &c, 1, MSG_PEEK | MSG_DONTWAIT) <= 0);
        }

    private:
        int m_fd;
        int m_stopFd;
    };
    using Route = std::function<void(Connection &)>;

    LoopbackHttpServer()
    {
        int pipeFds[2] = {-1, -1};
        if (::pipe(pipeFds) == 0) {
            m_stopRead = pipeFds[0];
            m_stopWrite = pipeFds[1];
        }
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listen >= 0 && ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
            ::listen(m_listen, 16) == 0 && ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) == 0)
            m_port = ntohs(a.sin_port);
        if (m_port != 0 && m_stopRead >= 0)
            m_thread = std::thread([this] { serve(); });
    }

    ~LoopbackHttpServer()
    {
        if (m_stopWrite >= 0) {
            const char c = 'x';
            [[maybe_unused]] const ssize_t n = ::write(m_stopWrite, &c, 1);
        }
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_listen, m_stopRead, m_stopWrite})
            if (fd >= 0)
                ::close(fd);
    }

    bool isListening() const { return m_thread.joinable(); }
    quint16 port() const { return m_port; }
    QString url(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path); }

    void route(const QByteArray &path, Route answer)
    {
        const std::lock_guard lock(m_mutex);
        m_routes.insert(path, std::move(answer));
    }
    // Answers `path` with the same bytes every time.
    void route(const QByteArray &path, const QByteArray &response)
    {
        route(path, [response](Connection &c) { c.send(response); });
    }

    // The request heads received so far, in order, each up to and including its empty line.
    QList<QByteArray> requests() const
    {
        const std::lock_guard lock(m_mutex);
        return m_requests;
    }

    // A whole answer with a Content-Length.
    static QByteArray response(const QByteArray &statusLine, const QByteArray &body, const QByteArray &headers = {})
    {
        return statusLine + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + headers + "\r\n" + body;
    }

private:
    void serve()
    {
        for (;;) { // ends when the destructor writes to the stop pipe
            pollfd fds[2] = {{m_stopRead, POLLIN, 0}, {m_listen, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || fds[0].revents)
                return;
            const UniqueFd client(::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC));
            if (client.get() < 0)
                continue;
            const QByteArray head = readHead(client.get());
            if (head.isEmpty())
                continue;
            const QByteArray path = head.split(' ').value(1);
            Route answer;
            {
                const std::lock_guard lock(m_mutex);
                m_requests.append(head);
                answer = m_routes.value(path);
            }
            Connection connection(client.get(), m_stopRead);
            if (answer)
                answer(connection);
            else
                connection.send(response("HTTP/1.0 404 Not Found", "404 Not Found\r\n"));
            ::shutdown(client.get(), SHUT_WR);
            // Lets the client read the end before the socket goes (a close with unread input
            // would reset the connection).
            connection.pause(1000);
        }
    }

    // The request head, at most 64 KiB, waiting at most 5 s for it.
    QByteArray readHead(int fd)
    {
        QByteArray head;
        for (int rounds = 0; rounds < 100 && !head.contains("\r\n\r\n") && head.size() < 65536; ++rounds) {
            pollfd fds[2] = {{m_stopRead, POLLIN, 0}, {fd, POLLIN, 0}};
            if (::poll(fds, 2, 50) < 0 || fds[0].revents)
                return {};
            if (!fds[1].revents)
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, n);
        }
        const qsizetype end = head.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : head.left(end + 4);
    }

    mutable std::mutex m_mutex;
    QMap<QByteArray, Route> m_routes;
    QList<QByteArray> m_requests;
    int m_listen = -1;
    int m_stopRead = -1;
    int m_stopWrite = -1;
    quint16 m_port = 0;
    std::thread m_thread;
};
