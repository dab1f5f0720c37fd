/*
 * Checks the naming and type-suggestion rules. BestName and OrderedNames rank found names by
 * source: DNS, then mDNS, then NetBIOS, then UPnP. SuggestionRules must name only catalogue types
 * and subtypes, and no rule may be shadowed by an earlier one. SuggestDeviceType turns service,
 * UPnP and model evidence into a single suggestion with its reason. Each test is table-driven, and
 * the row's description is streamed into the failure output so a broken row is named.
 */
#include "names/NameRules.h"

#include "devices/DeviceTypes.h"

#include "NamePrinters.h"

#include <gtest/gtest.h>

using namespace devices;
using namespace names;

namespace {

// Shorthands that tag a Latin-1 literal with its source so each table row fits on one line; they
// differ only in the NameSource they set.
FoundName dns(const char *n)
{
    return {QString::fromLatin1(n), NameSource::Dns};
}
FoundName mdns(const char *n)
{
    return {QString::fromLatin1(n), NameSource::Mdns};
}
FoundName netbios(const char *n)
{
    return {QString::fromLatin1(n), NameSource::Netbios};
}
FoundName upnp(const char *n)
{
    return {QString::fromLatin1(n), NameSource::Upnp};
}

} // namespace

TEST(NameRules, BestNameFollowsTheSourceOrder)
{
    // One row: the found names in arrival order and the expected best, which is nullopt when no
    // usable name exists.
    struct Case
    {
        const char *what;
        QList<FoundName> found;
        std::optional<FoundName> best;
    } cases[] = {
        {"nothing", {}, std::nullopt},
        {"DNS before all", {upnp("TV"), netbios("PC"), mdns("pc.local"), dns("pc.example")}, dns("pc.example")},
        {"mDNS before NetBIOS and UPnP", {upnp("TV"), netbios("PC"), mdns("pc.local")}, mdns("pc.local")},
        {"NetBIOS before UPnP", {upnp("Living Room"), netbios("LABNAS")}, netbios("LABNAS")},
        {"UPnP alone", {upnp("Living Room")}, upnp("Living Room")},
        {"an empty name is no name", {dns(""), netbios("PC")}, netbios("PC")},
        {"first of one source as found", {mdns("b.local"), mdns("a.local")}, mdns("b.local")},
    };
    // Each row is checked on its own, and the streamed what names the failing row. The last row
    // shows that ties within one source keep arrival order: b.local came first, so it wins over
    // a.local.
    for (const Case &c : cases)
        EXPECT_EQ(BestName(c.found), c.best) << c.what;

    // Besides sorting by source, OrderedNames drops repeats within one source without regard to
    // case and keeps the first spelling. Here netbios pc after netbios PC, mdns PC.local after
    // mdns pc.local, and the second upnp TV all vanish, leaving four names.
    EXPECT_EQ(OrderedNames({upnp("TV"), netbios("PC"), mdns("pc.local"), netbios("pc"), dns("pc.example"),
                            mdns("PC.local"), upnp("TV")}),
              (QList<FoundName>{dns("pc.example"), mdns("pc.local"), netbios("PC"), upnp("TV")}));
    // The same text from two sources stays twice: the hint names both.
    EXPECT_EQ(OrderedNames({netbios("box"), mdns("box")}), (QList<FoundName>{mdns("box"), netbios("box")}));
    // Pins the label text of each of the four sources.
    EXPECT_EQ(NameSourceText(NameSource::Dns), QStringLiteral("DNS"));
    EXPECT_EQ(NameSourceText(NameSource::Mdns), QStringLiteral("mDNS"));
    EXPECT_EQ(NameSourceText(NameSource::Netbios), QStringLiteral("NetBIOS"));
    EXPECT_EQ(NameSourceText(NameSource::Upnp), QStringLiteral("UPnP"));
}

TEST(NameRules, EveryRuleSuggestsATypeOfTheCatalogue)
{
    // Every rule's type must resolve through FindDeviceType. A rule with a subtype must also match
    // one of that type's subtype captions exactly, with case-sensitive ==.
    for (const SuggestionRule &rule : SuggestionRules()) {
        const DeviceType *type = FindDeviceType(rule.type);
        // ASSERT ends this test at the first unknown type, because type is dereferenced below.
        ASSERT_NE(type, nullptr) << rule.key.toStdString();
        if (rule.subtype.isEmpty())
            continue;
        bool found = false;
        // Linear scan that ORs over all subtypes; once found is true it stays true.
        for (const DeviceSubtype &s : type->subtypes)
            found = found || s.caption == rule.subtype;
        EXPECT_TRUE(found) << rule.key.toStdString() << ": " << rule.subtype.toStdString();
    }
}

TEST(NameRules, RuleKeysAreReachable)
{
    // A rule hidden behind an earlier one of the same kind and key would never apply.
    const QList<SuggestionRule> &rules = SuggestionRules();
    for (qsizetype i = 0; i < rules.size(); ++i)
        for (qsizetype j = 0; j < i; ++j) {
            // Model keys match by prefix, so an earlier Model key that is a case-insensitive
            // prefix of a later one shadows it, e.g. ab before abc. Other kinds match whole keys,
            // so only an equal key shadows. Only j below i is checked, because the earlier rule is
            // the one that would take the match first.
            const bool hidden = rules[j].kind == rules[i].kind &&
                                (rules[j].kind == EvidenceKind::Model
                                     ? rules[i].key.startsWith(rules[j].key, Qt::CaseInsensitive)
                                     : rules[i].key.compare(rules[j].key, Qt::CaseInsensitive) == 0);
            EXPECT_FALSE(hidden) << rules[i].key.toStdString() << " behind " << rules[j].key.toStdString();
        }
}

TEST(NameRules, SuggestionsFromServicesUpnpAndModels)
{
    // Full UPnP device-type URNs. The reason expected for them is only the device-type segment,
    // e.g. MediaRenderer or InternetGatewayDevice.
    const QString renderer = QStringLiteral("urn:schemas-upnp-org:device:MediaRenderer:1");
    const QString gateway = QStringLiteral("urn:schemas-upnp-org:device:InternetGatewayDevice:1");
    const QString mediaServer = QStringLiteral("urn:schemas-upnp-org:device:MediaServer:1");
    // One row: evidence as service list, UPnP device type and model, then the expected type,
    // subtype and reason. The reason is the single piece of evidence that decided the suggestion.
    struct Case
    {
        const char *what;
        DeviceEvidence evidence;
        const char *type; // nullptr: no suggestion
        const char *subtype;
        const char *reason;
    } cases[] = {
        {"nothing", {}, nullptr, "", ""},
        {"unknown service", {{"_http._tcp", "_foo._udp"}, {}, {}}, nullptr, "", ""},
        {"unknown UPnP type", {{}, QStringLiteral("urn:schemas-upnp-org:device:Basic:1"), {}}, nullptr, "", ""},
        {"IPP printer with web page and SMB",
         {{"_http._tcp", "_smb._tcp", "_ipp._tcp"}, {}, {}},
         "Printer",
         "",
         "_ipp._tcp"},
        {"LPD printer", {{"_printer._tcp"}, {}, {}}, "Printer", "", "_printer._tcp"},
        {"cast TV with SSH", {{"_ssh._tcp", "_googlecast._tcp"}, {}, {}}, "Media", "TV", "_googlecast._tcp"},
        {"AirPlay box", {{"_airplay._tcp", "_raop._tcp"}, {}, {}}, "Media", "Audio/Video Renderer", "_airplay._tcp"},
        {"speaker", {{"_raop._tcp"}, {}, {}}, "Media", "Audio Renderer", "_raop._tcp"},
        {"UPnP renderer", {{}, renderer, {}}, "Media", "Audio/Video Renderer", "MediaRenderer"},
        {"UPnP router", {{}, gateway, {}}, "Router", "", "InternetGatewayDevice"},
        {"router running SSH", {{"_ssh._tcp"}, gateway, {}}, "Router", "", "InternetGatewayDevice"},
        {"NAS: media server, SMB, SSH",
         {{"_ssh._tcp", "_smb._tcp"}, mediaServer, {}},
         "Server",
         "Storage",
         "MediaServer"},
        {"Samba share only", {{"_smb._tcp"}, {}, {}}, "Server", "Storage", "_smb._tcp"},
        {"Linux workstation", {{"_ssh._tcp", "_workstation._tcp"}, {}, {}}, "Computer", "PC", "_workstation._tcp"},
        {"service names without case", {{"_IPP._TCP"}, {}, {}}, "Printer", "", "_ipp._tcp"},
        {"laptop model before its AirPlay and SMB",
         {{"_airplay._tcp", "_smb._tcp"}, {}, QStringLiteral("MacBookPro18,3")},
         "Computer",
         "Laptop",
         "MacBookPro18,3"},
        {"desktop model", {{}, {}, QStringLiteral("Macmini9,1")}, "Computer", "PC", "Macmini9,1"},
        {"phone model", {{}, {}, QStringLiteral("iPhone15,2")}, "Other", "Mobile Phone", "iPhone15,2"},
        {"NAS posing as a server model", {{"_smb._tcp"}, {}, QStringLiteral("Xserve")}, "Server", "Storage", "Xserve"},
        {"unknown model falls to services",
         {{"_ipp._tcp"}, {}, QStringLiteral("LaserJet")},
         "Printer",
         "",
         "_ipp._tcp"},
    };
    // The rows fix the precedence. A known model beats UPnP and services, but an unknown model
    // falls through to services. A UPnP type beats services. Among services a specific one beats
    // generic ones such as _http._tcp and _ssh._tcp whatever the list order, as the printer row
    // shows with _ipp._tcp given last. Services match without regard to case, and the reason comes
    // out in the rule's lower-case spelling.
    for (const Case &c : cases) {
        const std::optional<TypeSuggestion> s = SuggestDeviceType(c.evidence);
        if (!c.type) {
            EXPECT_FALSE(s.has_value()) << c.what;
            continue;
        }
        // ASSERT because *s is read next; a missing suggestion stops the test at that row.
        ASSERT_TRUE(s.has_value()) << c.what;
        // The whole TypeSuggestion is compared at once, so type, subtype and reason must all
        // match.
        EXPECT_EQ(*s, (TypeSuggestion{QString::fromLatin1(c.type), QString::fromLatin1(c.subtype),
                                      QString::fromLatin1(c.reason)}))
            << c.what;
    }
}
