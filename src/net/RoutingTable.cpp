#include "net/RoutingTable.h"

#include <QFile>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>

using namespace net;

namespace {

// Route flags of <linux/route.h>.
constexpr uint RtfUp = 0x0001;
constexpr uint RtfReject = 0x0200;

QString DottedText(quint32 networkOrder)
{
    in_addr address{networkOrder};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return QString::fromLatin1(text);
}

class ProcRoutingTable final : public RoutingTable
{
public:
    std::optional<DefaultRoute> defaultRoute() const override
    {
        QFile file(QStringLiteral("/proc/net/route"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return ParseDefaultRoute(QString::fromLatin1(file.readAll()));
    }
};

} // namespace

std::optional<DefaultRoute> net::ParseDefaultRoute(const QString &routeTable)
{
    std::optional<DefaultRoute> best;
    qint64 bestMetric = 0;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList lines = routeTable.split(u'\n');
    // Columns: Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT.
    for (qsizetype l = 1; l < lines.size(); ++l) {
        const QStringList columns = lines.at(l).split(blanks, Qt::SkipEmptyParts);
        if (columns.size() < 8)
            continue;
        bool okDest = false, okGateway = false, okFlags = false, okMetric = false, okMask = false;
        // The kernel prints each address as the 32-bit value it holds in network order,
        // so the parsed number is already a network-order value on this machine.
        const quint32 destination = columns.at(1).toUInt(&okDest, 16);
        const quint32 gateway = columns.at(2).toUInt(&okGateway, 16);
        const uint flags = columns.at(3).toUInt(&okFlags, 16);
        const qint64 metric = columns.at(6).toLongLong(&okMetric, 10);
        const quint32 mask = columns.at(7).toUInt(&okMask, 16);
        if (!(okDest && okGateway && okFlags && okMetric && okMask))
            continue;
        if (destination != 0 || mask != 0 || !(flags & RtfUp) || (flags & RtfReject))
            continue;
        if (best && metric >= bestMetric)
            continue;
        best = DefaultRoute{columns.at(0), gateway == 0 ? QString() : DottedText(gateway)};
        bestMetric = metric;
    }
    return best;
}

std::shared_ptr<const RoutingTable> net::SystemRoutingTable()
{
    return std::make_shared<ProcRoutingTable>();
}
