// The name engine against the lab's real responders (avahi-daemon, nmbd, minidlna), compared
// with the names "lab.sh up" wrote to names.tsv.
#include "LabManifest.h"

#include "../../unit/NamePrinters.h"

#include "common/CurlHttp.h"
#include "names/NameQuery.h"
#include "names/NameRules.h"

#include <QFile>
#include <gtest/gtest.h>

#include <curl/curl.h>

using namespace common;
using namespace names;

namespace {

const bool CurlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;

QString suggestionText(const std::optional<TypeSuggestion> &s)
{
    if (!s)
        return QStringLiteral("-");
    return s->subtype.isEmpty() ? s->type : s->type + QLatin1Char('/') + s->subtype;
}

QString namesText(const QList<FoundName> &names)
{
    QStringList out;
    for (const FoundName &n : names)
        out << NameSourceText(n.source) + QLatin1Char(':') + n.name;
    return out.join(QLatin1String(", "));
}

} // namespace

TEST(NamesLab, EveryAnnouncedNameAndSuggestionIsFound)
{
    ASSERT_TRUE(CurlReady);
    const LabManifest lab = LabManifest::load();
    ASSERT_FALSE(lab.hosts.isEmpty()) << "the lab is not up (tests/lab/lab.sh up)";
    const QList<LabNames> expected = LabNames::load();
    ASSERT_FALSE(expected.isEmpty()) << "no names.tsv in the lab's state";

    NameQueryRequest request;
    request.addresses = lab.echoingAddresses();
    const std::atomic<bool> stop{false};
    const NameQueryResult result = UdpNameQueries(NameQueryTargets(), CurlHttpGet)(request, stop);
    ASSERT_EQ(result.hosts.size(), request.addresses.size());

    for (const HostNames &host : result.hosts) {
        QList<LabNames> rows;
        for (const LabNames &r : expected)
            if (r.address == host.address)
                rows << r;
        const std::string where = host.address.toStdString() + " (" + namesText(host.names).toStdString() + ")";
        if (rows.isEmpty()) {
            EXPECT_TRUE(host.names.isEmpty()) << where;
            EXPECT_TRUE(host.services.isEmpty()) << where;
            continue;
        }
        for (const LabNames &r : rows) {
            if (r.kind == QLatin1String("mdns")) {
                EXPECT_TRUE(host.names.contains(FoundName{r.name + QStringLiteral(".local"), NameSource::Mdns}))
                    << where;
                for (const QString &service : r.extra.split(QLatin1Char(',')))
                    EXPECT_TRUE(host.services.contains(service)) << where << " lacks " << service.toStdString();
            } else if (r.kind == QLatin1String("netbios")) {
                EXPECT_TRUE(host.names.contains(FoundName{r.name, NameSource::Netbios})) << where;
                EXPECT_EQ(host.workgroup, r.extra) << where;
            } else if (r.kind == QLatin1String("upnp")) {
                EXPECT_TRUE(host.names.contains(FoundName{r.name, NameSource::Upnp})) << where;
                EXPECT_EQ(host.upnp.friendlyName, r.name) << where;
            }
            EXPECT_EQ(suggestionText(SuggestDeviceType(host.evidence())), r.suggestion) << where;
        }
        // The reverse lookup's name, where the lab's DNS has one, goes before every other.
        const QString ptr = lab.ptrOf(host.address);
        if (!ptr.isEmpty() && ptr != QLatin1String("-")) {
            QList<FoundName> all = host.names;
            all << FoundName{ptr, NameSource::Dns};
            EXPECT_EQ(BestName(all), (FoundName{ptr, NameSource::Dns})) << where;
        }
    }
}
