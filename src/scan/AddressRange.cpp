/*
 * Turns the text typed for a scan into a sorted, merged set of IPv4 addresses, and holds that set
 * so it can be walked and indexed without listing every address. CheckScanText sends a text with
 * no "/", "-" or "," to CheckNetworkText unchanged. Any other text is split on commas, and each
 * element is parsed by ParseListElement into an interval plus its normalised text. The
 * AddressRange constructor sorts and merges the intervals and keeps a running count of addresses
 * before each interval. at() and indexOf() binary-search that count, and const_iterator steps
 * through the intervals one address at a time.
 */
#include "scan/AddressRange.h"

#include "scan/IPUtils.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <optional>

using namespace scan;

namespace {

// English for now, like the command line's texts: the window's translations of them come with
// the window's use of them.
QString Message(const char *text)
{
    return QString::fromUtf8(text);
}

QString InvalidUserInput()
{
    // Unlike Message, this title is translated in the "NetworkScan" context.
    return QCoreApplication::translate("NetworkScan", "Invalid User Input");
}

// Four decimal octets 0..255 separated by "."; nothing else, no spaces inside.
std::optional<quint32> ParseAddress(QStringView text)
{
    quint32 value = 0;
    int octets = 0;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (octets < 4) {
        int digits = 0;
        quint32 octet = 0;
        // The digits < 4 bound stops a long run such as "00001" early, so the octet cannot
        // overflow; a fourth digit is then refused below. Leading zeros are read as decimal, so
        // "010" is 10.
        while (i < n && text[i] >= u'0' && text[i] <= u'9' && digits < 4) {
            octet = octet * 10 + quint32(text[i].unicode() - u'0');
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 3 || octet > 255)
            return std::nullopt;
        value = (value << 8) | octet;
        ++octets;
        if (octets < 4) {
            if (i >= n || text[i] != u'.')
                return std::nullopt;
            ++i;
        }
    }
    // Text left after the fourth octet, such as "1.2.3.4.5" or a trailing space, refuses the whole
    // address.
    if (i != n)
        return std::nullopt;
    return value;
}

std::optional<int> ParseSmallNumber(QStringView text)
{
    // At most three digits, so 0..999. Callers check the upper bound they need.
    if (text.isEmpty() || text.size() > 3)
        return std::nullopt;
    int value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

QString Text(quint32 hostOrder)
{
    // Addresses are kept in host order so they can be compared and counted; they are converted
    // back to network order only for display.
    return AddressToText(HostToNetworkOrder(hostOrder));
}

QString Net24Text(quint32 hostOrder)
{
    return Text(hostOrder & 0xFFFFFF00u);
}

AddressInterval Net24(quint32 hostOrder)
{
    const quint32 base = hostOrder & 0xFFFFFF00u;
    // The host part of the /24 without its network and broadcast addresses: .1 to .254.
    return {base + 1, base + 254};
}

// One element of the list, parsed; `error` names what is wrong with it (without the examples).
struct Element
{
    AddressInterval interval;
    QString text;
    bool net24 = false;
    QString error;
};

QString Quoted(QStringView text)
{
    return u'\'' + text.toString() + u'\'';
}

QString NotAnAddress(QStringView part)
{
    return Message("%1 is not an IPv4 address (four numbers from 0 to 255 separated by \".\").").arg(Quoted(part));
}

Element ParseCidr(QStringView element, qsizetype slash)
{
    Element e;
    const QStringView addressText = element.left(slash).trimmed();
    const QStringView prefixText = element.mid(slash + 1).trimmed();
    const std::optional<quint32> address = ParseAddress(addressText);
    if (!address) {
        e.error = NotAnAddress(addressText);
        return e;
    }
    const std::optional<int> prefix = ParseSmallNumber(prefixText);
    if (!prefix || *prefix < 16 || *prefix > 30) {
        e.error = Message("%1: the prefix length must be a number from 16 to 30.").arg(Quoted(element));
        return e;
    }
    const quint32 mask = ~quint32(0) << (32 - *prefix);
    const quint32 network = *address & mask;
    const quint32 broadcast = network | ~mask;
    e.interval = {network + 1, broadcast - 1};
    if (*prefix == 24) {
        // The same /24 as the address alone: the same name in History and reports.
        e.net24 = true;
        e.text = Net24Text(network);
    } else {
        e.text = Text(network) + u'/' + QString::number(*prefix);
    }
    return e;
}

Element ParseRange(QStringView element, qsizetype dash)
{
    Element e;
    const QStringView firstText = element.left(dash).trimmed();
    const QStringView lastText = element.mid(dash + 1).trimmed();
    const std::optional<quint32> first = ParseAddress(firstText);
    if (!first) {
        e.error = NotAnAddress(firstText);
        return e;
    }
    quint32 last = 0;
    // Anything of up to three digits is the short form, so "999" reaches the octet error rather
    // than the address error. A full address is longer than three characters and falls through to
    // ParseAddress.
    if (const std::optional<int> octet = ParseSmallNumber(lastText)) {
        if (*octet > 255) {
            e.error = Message("%1: the last address's octet must be from 0 to 255.").arg(Quoted(element));
            return e;
        }
        last = (*first & 0xFFFFFF00u) | quint32(*octet);
    } else if (const std::optional<quint32> full = ParseAddress(lastText)) {
        last = *full;
    } else {
        e.error = NotAnAddress(lastText);
        return e;
    }
    if (last < *first) {
        e.error = Message("%1 runs backwards: write the lower address first, as %2-%3.")
                      .arg(Quoted(element), Text(last), Text(*first));
        return e;
    }
    e.interval = {*first, last};
    const bool sameNet24 = (*first >> 8) == (last >> 8);
    e.text = Text(*first) + u'-' + (sameNet24 ? QString::number(last & 0xFF) : Text(last));
    return e;
}

Element ParseListElement(QStringView element)
{
    if (element.isEmpty()) {
        Element e;
        e.error = Message("an entry between commas is empty.");
        return e;
    }
    // "/" is looked for before "-", so an element that holds both is parsed as a block.
    const qsizetype slash = element.indexOf(u'/');
    if (slash >= 0)
        return ParseCidr(element, slash);
    const qsizetype dash = element.indexOf(u'-');
    if (dash >= 0)
        return ParseRange(element, dash);
    // An address alone names its /24, as the single network always has.
    Element e;
    const NetworkCheck check = CheckNetworkText(element.toString());
    if (!check.ok) {
        e.error = NotAnAddress(element);
        return e;
    }
    e.net24 = true;
    e.text = check.network;
    e.interval = Net24(check.base);
    return e;
}

RangeCheck Refuse(const QString &message)
{
    RangeCheck r;
    r.refusal = ScanRefusal::InvalidInput;
    r.title = InvalidUserInput();
    // Every refusal ends with the accepted forms, joined by a space.
    r.message = message + u' ' + ScanTextExamples();
    return r;
}

} // namespace

AddressRange::AddressRange(std::vector<AddressInterval> intervals)
{
    // Sorting by start lets a single pass merge. For example, {6..9} and {1..5} sort to
    // {1..5},{6..9} and then merge into {1..9} because 6 <= 5 + 1.
    std::sort(intervals.begin(), intervals.end(),
              [](const AddressInterval &a, const AddressInterval &b) { return a.first < b.first; });
    for (const AddressInterval &i : intervals) {
        // A reversed interval adds no addresses and is skipped.
        if (i.last < i.first)
            continue;
        // Overlapping or adjacent: one run (64-bit so that last + 1 cannot wrap).
        if (!m_intervals.empty() && quint64(i.first) <= quint64(m_intervals.back().last) + 1)
            m_intervals.back().last = std::max(m_intervals.back().last, i.last);
        else
            m_intervals.push_back(i);
    }
    m_before.reserve(m_intervals.size());
    for (const AddressInterval &i : m_intervals) {
        // m_before is a running count of the addresses in earlier intervals. For {10..19},{30..39}
        // it is {0,10}, and m_size is 20. Because no stored interval is empty, the entries
        // strictly increase.
        m_before.push_back(m_size);
        m_size += i.size();
    }
}

quint32 AddressRange::at(quint64 index) const
{
    // The last interval that starts at or before the index.
    const auto it = std::upper_bound(m_before.begin(), m_before.end(), index);
    // Example with m_before {0,10}: index 12 has no entry above it, so k = 1 and the result is 30
    // + (12 - 10) = 32. index must be below size(); otherwise the last interval is overrun.
    const size_t k = size_t(it - m_before.begin()) - 1;
    return m_intervals[k].first + quint32(index - m_before[k]);
}

qint64 AddressRange::indexOf(quint32 address) const
{
    const auto it = std::upper_bound(m_intervals.begin(), m_intervals.end(), address,
                                     [](quint32 a, const AddressInterval &i) { return a < i.first; });
    // The address lies below the first interval.
    if (it == m_intervals.begin())
        return -1;
    const size_t k = size_t(it - m_intervals.begin()) - 1;
    if (address > m_intervals[k].last)
        return -1;
    // Example with {10..19},{30..39}: address 15 picks k = 0, which is within 19, so the index is
    // 0 + 5 = 5. Address 25 also picks k = 0 but lies past 19, so the result is -1.
    return qint64(m_before[k] + (address - m_intervals[k].first));
}

AddressRange::const_iterator::const_iterator(const std::vector<AddressInterval> *intervals, size_t interval)
    : m_intervals(intervals), m_interval(interval)
{
    // end() is built with interval == size() and m_address left at 0, the same state operator++
    // reaches after the last address. That is why the two compare equal.
    if (m_interval < m_intervals->size())
        m_address = (*m_intervals)[m_interval].first;
}

AddressRange::const_iterator &AddressRange::const_iterator::operator++()
{
    if (m_address == (*m_intervals)[m_interval].last) {
        ++m_interval;
        m_address = m_interval < m_intervals->size() ? (*m_intervals)[m_interval].first : 0;
    } else {
        ++m_address;
    }
    return *this;
}

QString scan::ScanTextExamples()
{
    return Message("Enter a network such as 192.168.1.0, a block such as 10.0.0.0/22, a range such as "
                   "10.0.0.1-10.0.0.50 or 10.0.0.1-50, or several of these separated by commas.");
}

RangeCheck scan::CheckScanText(const QString &text)
{
    const QString trimmed = text.trimmed();
    const bool plain = !trimmed.contains(u'/') && !trimmed.contains(u'-') && !trimmed.contains(u',');
    if (plain) {
        // One network as it has always been typed: the same refusals, the same texts.
        const NetworkCheck check = CheckNetworkText(trimmed);
        RangeCheck r;
        if (!check.ok) {
            r.refusal = check.refusal;
            r.title = check.title;
            r.message = check.message;
            // With no "." the text was not meant as an address, so CheckNetworkText's message is
            // replaced. A non-empty text gets a quoted "is not a network" prefix; an empty text
            // gets only the examples.
            if (!trimmed.contains(u'.'))
                r.message = (trimmed.isEmpty() ? QString() : Message("%1 is not a network. ").arg(Quoted(trimmed))) +
                            ScanTextExamples();
            return r;
        }
        r.ok = true;
        r.singleNetwork = true;
        r.text = check.network;
        // A single network is always exactly one /24: .1 to .254, 254 addresses.
        r.range = AddressRange({Net24(check.base)});
        return r;
    }

    const QStringList parts = trimmed.split(u',');
    std::vector<AddressInterval> intervals;
    QStringList texts;
    bool net24 = false;
    for (const QString &part : parts) {
        const Element e = ParseListElement(QStringView(part).trimmed());
        // The first bad element refuses the whole text. Only a list says which text the element
        // came from.
        if (!e.error.isEmpty()) {
            const QString where = parts.size() > 1 ? Message("In %1: ").arg(Quoted(trimmed)) : QString();
            return Refuse(where + e.error);
        }
        intervals.push_back(e.interval);
        texts.append(e.text);
        // Overwritten on each pass; it is read only when there is a single part.
        net24 = e.net24;
    }
    AddressRange range(std::move(intervals));
    // Checked after merging, so overlapping elements are counted once. A /16 alone gives 65534
    // addresses and is accepted; two different /16s exceed the limit.
    if (range.size() > AddressRange::MaxAddresses)
        return Refuse(Message("%1 names %2 addresses; a scan takes at most %3 (a /16).")
                          .arg(Quoted(trimmed))
                          .arg(range.size())
                          .arg(AddressRange::MaxAddresses));
    RangeCheck r;
    r.ok = true;
    r.text = texts.join(u',');
    // 192.0.2.0/24 alone is the same scan as 192.0.2.0.
    r.singleNetwork = parts.size() == 1 && net24;
    r.range = std::move(range);
    return r;
}
