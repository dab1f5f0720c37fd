// A generic plugin such as any user may name with -plugin and QT_PLUGIN_PATH: it writes what
// its process holds to the file named by QRVN_CAPPROBE_OUT, and tries to win CAP_NET_RAW back.
#include <QDir>
#include <QFile>
#include <QGenericPlugin>

#include <cerrno>
#include <cstring>
#include <linux/capability.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray CapLines(const QString &statusPath)
{
    QFile f(statusPath);
    QByteArray out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("CapPrm:") || line.startsWith("CapEff:") || line.startsWith("CapInh:") ||
            line.startsWith("CapAmb:"))
            out += line + '\n';
    }
    return out;
}

// Raises CAP_NET_RAW in the effective set, as a plugin that wanted it would.
bool RaiseNetRaw()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective |= 1u << CAP_NET_RAW;
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace

class CapProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "capprobe.json")

public:
    QObject *create(const QString &, const QString &) override
    {
        QByteArray report;
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            report += "task " + task.toLatin1() + '\n' + CapLines(tasks.filePath(task + QStringLiteral("/status")));
        report += QByteArray("raise ") + (RaiseNetRaw() ? "ok" : "refused") + '\n';
        const int fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        report += QByteArray("raw ") + (fd >= 0 ? QByteArray("opened") : qt_error_string(errno).toLocal8Bit()) + '\n';
        if (fd >= 0)
            ::close(fd);
        QFile out(qEnvironmentVariable("QRVN_CAPPROBE_OUT"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(report + "end\n");
        return new QObject(this);
    }
};

#include "CapProbePlugin.moc"
