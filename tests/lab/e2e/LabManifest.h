#pragma once
#include "hostlist/HostList.h"

#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The lab's truth, written by "lab.sh up": one row per live address and a KEY=VALUE file.
struct LabHost
{
    QString address, mac, vendor, ports, ptr, role;
};

struct LabManifest
{
    QList<LabHost> hosts; // in address order
    QHash<QString, QString> env;

    static QString stateDir() { return QStringLiteral("/run/qrvn-lab"); }

    // The lines of a tab-separated file of the state directory, split into their fields; blank
    // lines skipped, none when the file cannot be read.
    static QList<QStringList> table(const QString &fileName)
    {
        QList<QStringList> rows;
        QFile file(stateDir() + QLatin1Char('/') + fileName);
        if (!file.open(QIODevice::ReadOnly))
            return rows;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            rows.append(line.split(QLatin1Char('\t')));
        return rows;
    }

    static LabManifest load()
    {
        LabManifest m;
        const QList<QStringList> rows = table(QStringLiteral("manifest.tsv"));
        for (qsizetype i = 1; i < rows.size(); ++i) { // line 0 names the columns
            const QStringList &f = rows.at(i);
            if (f.size() >= 6)
                m.hosts.append({f[0], f[1], f[2], f[3], f[4], f[5]});
        }
        QFile env(stateDir() + QStringLiteral("/manifest.env"));
        if (env.open(QIODevice::ReadOnly)) {
            for (const QString &line : QString::fromUtf8(env.readAll()).split(QLatin1Char('\n'))) {
                const qsizetype eq = line.indexOf(QLatin1Char('='));
                if (eq > 0)
                    m.env.insert(line.left(eq), line.mid(eq + 1));
            }
        }
        return m;
    }

    // Addresses that answer echo, in numeric address order.
    QStringList echoingAddresses() const
    {
        QList<LabHost> sorted = hosts;
        std::sort(sorted.begin(), sorted.end(), [](const LabHost &a, const LabHost &b) {
            return a.address.section(QLatin1Char('.'), 3).toInt() < b.address.section(QLatin1Char('.'), 3).toInt();
        });
        QStringList out;
        for (const LabHost &h : sorted)
            if (h.role != QLatin1String("echo-silent") && h.role != QLatin1String("unplugged"))
                out << h.address;
        return out;
    }

    QString ptrOf(const QString &address) const
    {
        for (const LabHost &h : hosts)
            if (h.address == address)
                return h.ptr;
        return {};
    }

    // A host address of the LAN with no host behind it.
    QString deadAddress() const
    {
        for (int n = 254; n >= 1; --n) {
            const QString a = QStringLiteral("192.0.2.%1").arg(n);
            if (std::none_of(hosts.begin(), hosts.end(), [&](const LabHost &h) { return h.address == a; }))
                return a;
        }
        return {};
    }
};

// The cells of one column over the rows of the first group, in row order.
inline QStringList columnOf(const HostListModel &list, const QString &caption)
{
    QStringList out;
    if (list.groupCount() == 0)
        return out;
    for (int i = 0; i < list.groupRowCount(0); ++i)
        out << list.cell(0, i, caption);
    return out;
}

// One responder of names.tsv (written by "lab.sh up"): address, kind (mdns, netbios, upnp), the
// name it announces, what else (services, workgroup), the suggested type ("Media/TV", "-").
struct LabNames
{
    QString address, kind, name, extra, suggestion;

    static QList<LabNames> load()
    {
        QList<LabNames> rows;
        for (const QStringList &f : LabManifest::table(QStringLiteral("names.tsv"))) {
            if (f.size() >= 5)
                rows.append({f[0], f[1], f[2], f[3], f[4]});
        }
        return rows;
    }

    // The name as the program reports it: an mDNS host name lives under ".local".
    QString foundName() const
    {
        return kind == QLatin1String("mdns") ? QString(name + QStringLiteral(".local")) : name;
    }
    // "mDNS", "NetBIOS", "UPnP"
    QString source() const
    {
        return kind == QLatin1String("mdns")      ? QStringLiteral("mDNS")
               : kind == QLatin1String("netbios") ? QStringLiteral("NetBIOS")
                                                  : QStringLiteral("UPnP");
    }
    int rank() const { return kind == QLatin1String("mdns") ? 1 : kind == QLatin1String("netbios") ? 2 : 3; }
};

// The name a host's "DNS" cell should show: its PTR name, else the best its responders announce
// (mDNS, NetBIOS, UPnP in that order); empty for none.
inline QString ExpectedShownName(const LabManifest &lab, const QList<LabNames> &names, const QString &address)
{
    const QString ptr = lab.ptrOf(address);
    if (!ptr.isEmpty() && ptr != QLatin1String("-"))
        return ptr;
    const LabNames *best = nullptr;
    for (const LabNames &n : names)
        if (n.address == address && (!best || n.rank() < best->rank()))
            best = &n;
    return best ? best->foundName() : QString();
}
