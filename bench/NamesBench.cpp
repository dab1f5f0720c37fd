// One name exchange as the program runs it: an mDNS and a NetBIOS query to every given
// address, one SSDP search on the link, the description of each answering host. Run it inside
// the lab's workstation namespace; it prints its own time and every name found.
#include "common/CurlHttp.h"
#include "names/NameQuery.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <curl/curl.h>

#include <cstdio>

using namespace common;
using namespace names;

int main(int argc, char **argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QCoreApplication app(argc, argv);
    const QStringList addresses = app.arguments().mid(1);
    if (addresses.isEmpty()) {
        std::fprintf(stderr, "usage: names_bench ADDRESS...\n");
        return 2;
    }
    NameQuery query(UdpNameQueries(NameQueryTargets(), CurlHttpGet));
    NameQueryResult result;
    qint64 elapsedMs = -1;
    QElapsedTimer wall;
    QObject::connect(&query, &NameQuery::finished, &app, [&](const NameQueryResult &r) {
        result = r;
        elapsedMs = wall.elapsed();
        app.quit();
    });
    QTimer::singleShot(30000, &app, [&] { app.quit(); });
    NameQueryRequest request;
    request.addresses = addresses;
    wall.start();
    if (!query.start(request)) {
        std::fprintf(stderr, "the exchange did not start\n");
        return 1;
    }
    app.exec();
    if (elapsedMs < 0) {
        std::fprintf(stderr, "the exchange did not finish within 30 s\n");
        return 1;
    }
    int named = 0;
    for (const HostNames &host : std::as_const(result.hosts)) {
        named += host.names.isEmpty() ? 0 : 1;
        for (const FoundName &n : host.names)
            std::printf("name %s %s %s\n", qPrintable(host.address), qPrintable(NameSourceText(n.source)),
                        qPrintable(n.name));
    }
    std::printf("named=%d elapsed_ms=%lld\n", named, static_cast<long long>(elapsedMs));
    return 0;
}
