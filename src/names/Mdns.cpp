/*
 * Builds the legacy unicast mDNS queries for a host's name, services and device model, and pulls
 * those facts out of parsed answers. The queries go through EncodeDnsQuery with the unicast bit
 * set. The readers walk the DnsMessage records, match owner names without regard to case, and pass
 * every text through ShownText.
 */
#include "names/Mdns.h"

using namespace names;

namespace {

QByteArray withoutFinalDot(QByteArray name)
{
    // Only one final dot is removed, so "box.local." compares as "box.local".
    if (name.endsWith('.'))
        name.chop(1);
    return name;
}

bool endsWithName(QByteArrayView name, QByteArrayView suffix)
{
    return name.size() >= suffix.size() && SameDnsName(name.last(suffix.size()), suffix);
}

} // namespace

QByteArray names::MdnsReverseQuery(quint16 id, quint32 address)
{
    return EncodeDnsQuery(id, {{ReverseAddressName(address), DnsTypePtr, DnsClassIn}}, true);
}

QByteArray names::MdnsServicesQuery(quint16 id)
{
    return EncodeDnsQuery(id, {{ServiceEnumerationName, DnsTypePtr, DnsClassIn}}, true);
}

QByteArray names::MdnsDeviceInfoQuery(quint16 id, const QString &hostName)
{
    QByteArray host = hostName.toUtf8();
    // "box.local" or "box.LOCAL" becomes "box"; any name still holding a dot is refused, since the
    // device-info name takes a single label.
    if (endsWithName(host, ".local"))
        host.chop(6);
    if (host.isEmpty() || host.contains('.'))
        return {};
    return EncodeDnsQuery(id, {{host + "._device-info._tcp.local", DnsTypeTxt, DnsClassIn}}, true);
}

QString names::ShownText(QByteArrayView bytes)
{
    QByteArray kept;
    kept.reserve(bytes.size());
    for (const char c : bytes)
        if (quint8(c) >= 0x20 && c != 0x7F)
            kept += c;
    QString text = QString::fromUtf8(kept).trimmed();
    if (text.size() > MaxShownNameLength)
        text.truncate(MaxShownNameLength);
    return text;
}

QString names::MdnsHostName(const DnsMessage &answer, quint32 address)
{
    const QByteArray reverse = ReverseAddressName(address);
    for (const DnsRecord &r : answer.records)
        if (r.type == DnsTypePtr && SameDnsName(withoutFinalDot(r.owner), reverse)) {
            const QString name = ShownText(withoutFinalDot(r.target));
            if (!name.isEmpty())
                return name;
        }
    return {};
}

QStringList names::MdnsServiceTypes(const DnsMessage &answer)
{
    QStringList types;
    for (const DnsRecord &r : answer.records) {
        if (r.type != DnsTypePtr || !SameDnsName(r.owner, ServiceEnumerationName))
            continue;
        const QList<QByteArray> labels = withoutFinalDot(r.target).split('.');
        // "_ipp", "_tcp", "local": a service name of 1 to 15 characters (RFC 6335 section 5.1).
        if (labels.size() != 3 || !SameDnsName(labels[2], "local"))
            continue;
        const QByteArray protocol = labels[1].toLower();
        const QByteArray &service = labels[0];
        // Two to sixteen bytes including the underscore means 1 to 15 characters;
        // "_IPP._TCP.local" yields "_ipp._tcp".
        if ((protocol != "_tcp" && protocol != "_udp") || service.size() < 2 || service.size() > 16 ||
            !service.startsWith('_'))
            continue;
        const QString type = ShownText(QByteArray(service.toLower() + '.' + protocol));
        if (!types.contains(type))
            types << type;
    }
    return types;
}

QString names::MdnsDeviceModel(const DnsMessage &answer)
{
    for (const DnsRecord &r : answer.records) {
        if (r.type != DnsTypeTxt || !endsWithName(withoutFinalDot(r.owner), "._device-info._tcp.local"))
            continue;
        for (const QByteArray &text : r.texts)
            if (text.size() > 6 && SameDnsName(text.first(6), "model="))
                return ShownText(text.sliced(6));
    }
    return {};
}
