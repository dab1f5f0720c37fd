#pragma once
// Short ways to write the texts and addresses of test cases.
#include <QString>
#include <QStringList>

#include <initializer_list>

// A UTF-8 literal as a QString.
inline QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// The lines of a file or the items of a list, in order.
inline QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *t : texts)
        result.append(s(t));
    return result;
}

// A host of the test LAN, 192.0.2.0/24 (TEST-NET-1: reserved for documentation, never routed).
inline QString Ip(int host)
{
    return QStringLiteral("192.0.2.") + QString::number(host);
}

inline QStringList Ips(std::initializer_list<int> hosts)
{
    QStringList list;
    for (int h : hosts)
        list.append(Ip(h));
    return list;
}
