#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Which of a host's names is shown, and which device type its own announcements suggest. Both
// are data: the order of the sources and one table of rules.

namespace names {

// Where a name came from, best first: the list shows a name of the first source that has one.
enum class NameSource { Dns, Mdns, Netbios, Upnp };

// "DNS", "mDNS", "NetBIOS", "UPnP": in the hint and, as they stand, in the JSON's name_source.
QString NameSourceText(NameSource source);

struct FoundName
{
    QString name;
    NameSource source = NameSource::Dns;

    bool operator==(const FoundName &) const = default;
};

// The names by source (best first), within one source as found; empty names and repeats (the
// same text, without regard to case, from the same source) are dropped.
QList<FoundName> OrderedNames(const QList<FoundName> &names);

// The name to show: the first of OrderedNames; nullopt when there is none.
std::optional<FoundName> BestName(const QList<FoundName> &names);

// What a host announced about itself, as evidence for its type.
struct DeviceEvidence
{
    QStringList services;   // mDNS service types, "_ipp._tcp"
    QString upnpDeviceType; // "urn:schemas-upnp-org:device:MediaRenderer:1"
    QString model;          // mDNS device-info model, "MacBookPro18,3"
};

enum class EvidenceKind {
    Model,   // the device-info model starts with the key (letters compared without case)
    Service, // one of the services is the key (without case)
    Upnp,    // the UPnP device type's name is the key (without case)
};

struct SuggestionRule
{
    EvidenceKind kind;
    QString key;
    QString type;    // a caption of DeviceTypes()
    QString subtype; // one of that type's subtypes, or empty
};

// The rules in the order they are tried: the first that matches wins. The most telling come
// first (a model names the device itself; a printer also runs a web page; a media box or a NAS
// often runs SSH), general computer services last.
const QList<SuggestionRule> &SuggestionRules();

struct TypeSuggestion
{
    QString type;
    QString subtype;
    QString reason; // the evidence that matched: the service, UPnP type name or model

    bool operator==(const TypeSuggestion &) const = default;
};

// The suggestion of the first rule that matches; nullopt when none does.
std::optional<TypeSuggestion> SuggestDeviceType(const DeviceEvidence &evidence);

} // namespace names
