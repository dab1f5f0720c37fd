// One MAC and vendor retrieval as the program runs it: the neighbour resolution of every given
// address (one table read, every missing neighbour asked at once, one bounded wait) and the
// vendor list read once, on the retrieval's worker, then the vendor of every MAC. Run it
// inside the lab's workstation namespace; it prints its own time and what it found.
#include "mac/MacLookup.h"
#include "mac/MacRetrieval.h"
#include "net/HardwareAddress.h"
#include "net/Interfaces.h"
#include "net/NeighbourTable.h"
#include "net/RoutingTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

using namespace mac;
using namespace net;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString ouiPath;
    bool listHosts = false;
    QStringList addresses;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--oui") && i + 1 < args.size())
            ouiPath = args[++i];
        else if (args[i] == QLatin1String("--list"))
            listHosts = true;
        else
            addresses.append(args[i]);
    }
    if (addresses.isEmpty()) {
        std::fprintf(stderr, "usage: mac_bench [--oui VENDOR_LIST] [--list] ADDRESS...\n");
        return 2;
    }

    const MacQueries system{SystemInterfaces(), SystemNeighbourTable(), SystemRoutingTable()};
    MacRetrieval retrieval([system](const QStringList &a) { return ResolveMacs(a, system); });
    MacRetrievalResult result;
    qint64 elapsedMs = -1;
    QElapsedTimer wall;
    QObject::connect(&retrieval, &MacRetrieval::finished, &app, [&](const MacRetrievalResult &r) {
        result = r;
        int vendors = 0;
        for (const QString &address : r.addresses)
            vendors += r.vendors.vendorOf(r.macs.value(address)).has_value() ? 1 : 0;
        elapsedMs = wall.elapsed();
        std::printf("vendors=%d\n", vendors);
        app.quit();
    });
    QTimer::singleShot(30000, &app, [&] { app.quit(); });
    MacRetrievalRequest request{addresses, ouiPath};
    wall.start();
    if (!retrieval.start(request)) {
        std::fprintf(stderr, "the retrieval did not start\n");
        return 1;
    }
    app.exec();
    if (elapsedMs < 0) {
        std::fprintf(stderr, "the retrieval did not finish within 30 s\n");
        return 1;
    }
    int resolved = 0;
    for (const QString &address : std::as_const(result.addresses)) {
        const QString mac = result.macs.value(address);
        if (mac != QLatin1String(NoMacText))
            ++resolved;
        if (listHosts)
            std::printf("host %s %s %s\n", qPrintable(address), qPrintable(mac),
                        qPrintable(result.vendors.vendorOf(mac).value_or(QString())));
    }
    std::printf("resolved=%d unresolved=%lld elapsed_ms=%lld\n", resolved,
                static_cast<long long>(result.addresses.size() - resolved), static_cast<long long>(elapsedMs));
    return 0;
}
