#pragma once
#include <QString>
#include <exception>

// The error a command raises for the top-level error box: its message is shown as it stands.
// Expected failures (a missing file, a refused socket) are returned as values instead.
class QrvnError : public std::exception
{
public:
    explicit QrvnError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
