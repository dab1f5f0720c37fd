#pragma once
// Sets a sysctl of the test's network namespace, by its /proc/sys path, for the object's life;
// the value it had comes back when the object ends.
#include <QByteArray>
#include <QFile>
#include <QString>

class Sysctl
{
public:
    Sysctl(const QString &path, const QByteArray &value) : m_path(path)
    {
        QFile f(m_path);
        if (f.open(QIODevice::ReadOnly))
            m_saved = f.readAll().trimmed();
        ok = write(value);
    }
    ~Sysctl()
    {
        if (!m_saved.isEmpty())
            write(m_saved);
    }
    Sysctl(const Sysctl &) = delete;
    Sysctl &operator=(const Sysctl &) = delete;

    bool ok = false;

private:
    bool write(const QByteArray &value) const
    {
        QFile f(m_path);
        return f.open(QIODevice::WriteOnly) && f.write(value + '\n') > 0;
    }
    QString m_path;
    QByteArray m_saved;
};
