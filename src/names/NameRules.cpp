/*
 * Turns a host's gathered names and announcements into what the list shows. OrderedNames cleans
 * and ranks names, and BestName takes the first of them. SuggestDeviceType walks the shared rule
 * table in order and returns the first match. Apart from that table, which is built once, nothing
 * here keeps state.
 */
#include "names/NameRules.h"

#include "names/UpnpDescription.h"

#include <algorithm>

using namespace names;

QString names::NameSourceText(NameSource source)
{
    // Each enumerator has its text; the empty result is reached only by a value outside the
    // enumeration.
    switch (source) {
    case NameSource::Dns:
        return QStringLiteral("DNS");
    case NameSource::Mdns:
        return QStringLiteral("mDNS");
    case NameSource::Netbios:
        return QStringLiteral("NetBIOS");
    case NameSource::Upnp:
        return QStringLiteral("UPnP");
    }
    return {};
}

QList<FoundName> names::OrderedNames(const QList<FoundName> &names)
{
    QList<FoundName> ordered;
    // Repeats are found by scanning what was kept so far, so the first spelling seen wins: "NAS"
    // then "nas" from UPnP keeps "NAS", while the same text from mDNS and from UPnP is kept once
    // per source.
    for (const FoundName &n : names) {
        if (n.name.isEmpty())
            continue;
        const bool repeat = std::any_of(ordered.cbegin(), ordered.cend(), [&n](const FoundName &o) {
            return o.source == n.source && o.name.compare(n.name, Qt::CaseInsensitive) == 0;
        });
        if (!repeat)
            ordered << n;
    }
    // The sort follows the enumeration's declared order, Dns first and Upnp last, and being stable
    // it keeps names of one source in the order found: [nas/UPnP, box/mDNS, pc/UPnP] becomes
    // [box/mDNS, nas/UPnP, pc/UPnP].
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FoundName &a, const FoundName &b) { return a.source < b.source; });
    return ordered;
}

std::optional<FoundName> names::BestName(const QList<FoundName> &names)
{
    // Going through the full ordering means an empty name is never chosen, and an input of only
    // empty names gives nullopt.
    const QList<FoundName> ordered = OrderedNames(names);
    if (ordered.isEmpty())
        return std::nullopt;
    return ordered.first();
}

const QList<SuggestionRule> &names::SuggestionRules()
{
    using K = EvidenceKind;
    // A function-local static is built on the first call, its initialisation guarded by the
    // language against concurrent first calls, and the same list is returned by reference
    // afterwards.
    static const QList<SuggestionRule> rules = [] {
        const auto rule = [](K kind, const char *key, const char *type, const char *subtype = "") {
            return SuggestionRule{kind, QString::fromLatin1(key), QString::fromLatin1(type),
                                  QString::fromLatin1(subtype)};
        };
        // Order is behaviour. A model key that begins with a shorter model key must sit above it,
        // or the prefix test lets the shorter key win. Moving a general computer service above a
        // specific one would turn printers or storage boxes that also run it into computers.
        return QList<SuggestionRule>{
            // Models of the device-info record name the product itself.
            rule(K::Model, "MacBook", "Computer", "Laptop"),
            rule(K::Model, "iMac", "Computer", "PC"),
            rule(K::Model, "Macmini", "Computer", "PC"),
            rule(K::Model, "MacPro", "Computer", "PC"),
            rule(K::Model, "Mac", "Computer", "PC"),
            rule(K::Model, "Xserve", "Server", "Storage"),
            rule(K::Model, "RackMac", "Server", "Storage"),
            rule(K::Model, "AppleTV", "Media", "Audio/Video Renderer"),
            rule(K::Model, "AudioAccessory", "Media", "Audio Renderer"),
            rule(K::Model, "AirPort", "WiFi", "WiFi Router"),
            rule(K::Model, "TimeCapsule", "WiFi", "WiFi Router"),
            rule(K::Model, "iPhone", "Other", "Mobile Phone"),
            rule(K::Model, "iPad", "Other", "PDA"),
            // Printers and scanners also announce web pages and file services.
            rule(K::Service, "_ipp._tcp", "Printer"),
            rule(K::Service, "_ipps._tcp", "Printer"),
            rule(K::Service, "_printer._tcp", "Printer"),
            rule(K::Service, "_pdl-datastream._tcp", "Printer"),
            rule(K::Service, "_uscan._tcp", "Printer"),
            rule(K::Service, "_scanner._tcp", "Printer"),
            rule(K::Upnp, "Printer", "Printer"),
            // Routers and access points.
            rule(K::Upnp, "InternetGatewayDevice", "Router"),
            rule(K::Upnp, "WANDevice", "Router"),
            rule(K::Upnp, "WANConnectionDevice", "Router"),
            rule(K::Upnp, "WLANAccessPointDevice", "WiFi", "Access Point"),
            // Media devices.
            rule(K::Service, "_googlecast._tcp", "Media", "TV"),
            rule(K::Service, "_androidtvremote2._tcp", "Media", "TV"),
            rule(K::Upnp, "dial", "Media", "TV"),
            rule(K::Service, "_airplay._tcp", "Media", "Audio/Video Renderer"),
            rule(K::Upnp, "MediaRenderer", "Media", "Audio/Video Renderer"),
            rule(K::Service, "_raop._tcp", "Media", "Audio Renderer"),
            rule(K::Service, "_spotify-connect._tcp", "Media", "Audio Renderer"),
            rule(K::Service, "_sonos._tcp", "Media", "Audio Renderer"),
            rule(K::Service, "_axis-video._tcp", "Media", "IP Camera"),
            rule(K::Service, "_rtsp._tcp", "Media", "IP Camera"),
            rule(K::Upnp, "DigitalSecurityCamera", "Media", "IP Camera"),
            // Telephony.
            rule(K::Service, "_sip._udp", "VoIP", "IP Phone"),
            // Storage: a media server or file service is what a NAS is for.
            rule(K::Upnp, "MediaServer", "Server", "Storage"),
            rule(K::Service, "_adisk._tcp", "Server", "Storage"),
            rule(K::Service, "_afpovertcp._tcp", "Server", "Storage"),
            rule(K::Service, "_nfs._tcp", "Server", "Storage"),
            rule(K::Service, "_smb._tcp", "Server", "Storage"),
            // Phones and small devices.
            rule(K::Service, "_apple-mobdev2._tcp", "Other", "Mobile Phone"),
            rule(K::Service, "_hap._tcp", "Other", "Embedded Computer"),
            // General computers last: many devices above run these too.
            rule(K::Service, "_workstation._tcp", "Computer", "PC"),
            rule(K::Service, "_rfb._tcp", "Computer", "PC"),
            rule(K::Service, "_ssh._tcp", "Computer", "PC"),
            rule(K::Service, "_sftp-ssh._tcp", "Computer", "PC"),
        };
    }();
    return rules;
}

std::optional<TypeSuggestion> names::SuggestDeviceType(const DeviceEvidence &evidence)
{
    // The UPnP type's name is worked out once, before the loop, and compared as a whole with each
    // Upnp rule's key.
    const QString upnpName = UpnpDeviceTypeName(evidence.upnpDeviceType);
    for (const SuggestionRule &rule : SuggestionRules()) {
        // An empty reason means this rule did not match; a non-empty one ends the search at this
        // rule.
        QString reason;
        switch (rule.kind) {
        case EvidenceKind::Model:
            // This is a prefix test without regard to case, so a model text with a numeric tail
            // still matches its key. The reason is then the whole model text rather than the key.
            if (evidence.model.startsWith(rule.key, Qt::CaseInsensitive))
                reason = evidence.model;
            break;
        case EvidenceKind::Service:
            for (const QString &service : evidence.services)
                if (service.compare(rule.key, Qt::CaseInsensitive) == 0) {
                    // The reason takes the rule's spelling of the service, not the host's, and the
                    // break leaves only the inner loop over services.
                    reason = rule.key;
                    break;
                }
            break;
        case EvidenceKind::Upnp:
            if (!upnpName.isEmpty() && upnpName.compare(rule.key, Qt::CaseInsensitive) == 0)
                reason = upnpName;
            break;
        }
        if (!reason.isEmpty())
            return TypeSuggestion{rule.type, rule.subtype, reason};
    }
    return std::nullopt;
}
