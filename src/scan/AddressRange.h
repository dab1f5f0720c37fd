#pragma once
#include "scan/NetworkText.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <iterator>
#include <vector>

// What a scan takes: the addresses named by the network box or the command line.
//
// Accepted texts, each element of a comma-separated list being one of:
// - an address, or a.b.c.0: its /24, .1 to .254, exactly as a single network has always been
//   read (192.168.1.77 scans 192.168.1.1 to 192.168.1.254);
// - a.b.c.d/n with n from 16 to 30: the block without its network and broadcast addresses
//   (10.0.0.0/22 scans 10.0.0.1 to 10.0.3.254); host bits may be set (10.0.1.9/22 is 10.0.0.0/22);
// - a.b.c.d-e.f.g.h, or the short form a.b.c.d-h (last octet only): every address from the
//   first to the last, both included, .0 and .255 too, since a range names them itself.
// Octets are decimal (a leading zero does not make one octal). Overlapping or adjacent elements
// are merged: each address is probed once, in ascending order, whatever the list's order. At
// most MaxAddresses addresses after merging.
// Refused: a reversed range (the message shows it written the right way round), a prefix
// outside 16..30 (/31 and /32 name no hosts to sweep the way a block is swept; below /16 is more
// than one scan takes), an empty element, and anything else malformed; every message quotes
// what was typed and shows an accepted form.

namespace scan {

// One run of consecutive addresses, host byte order, both ends included.
struct AddressInterval
{
    quint32 first = 0;
    quint32 last = 0;
    quint64 size() const { return quint64(last) - first + 1; }
    friend bool operator==(const AddressInterval &, const AddressInterval &) = default;
};

} // namespace scan

class AddressRange
{
public:
    static constexpr quint64 MaxAddresses = 65536;

    AddressRange() = default;
    // Sorted and merged; empty intervals cannot be expressed.
    explicit AddressRange(std::vector<scan::AddressInterval> intervals);

    const std::vector<scan::AddressInterval> &intervals() const { return m_intervals; }
    quint64 size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool contains(quint32 address) const { return indexOf(address) >= 0; }
    // The index-th address in ascending order (index < size()).
    quint32 at(quint64 index) const;
    // Position of the address in ascending order, or -1 when it is not in the range.
    qint64 indexOf(quint32 address) const;

    // Walks the addresses in ascending order without materialising them.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = quint32;
        using difference_type = std::ptrdiff_t;
        using pointer = const quint32 *;
        using reference = quint32;
        const_iterator() = default;
        quint32 operator*() const { return m_address; }
        const_iterator &operator++();
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator &a, const const_iterator &b)
        {
            return a.m_interval == b.m_interval && a.m_address == b.m_address;
        }

    private:
        friend class AddressRange;
        const_iterator(const std::vector<scan::AddressInterval> *intervals, size_t interval);
        const std::vector<scan::AddressInterval> *m_intervals = nullptr;
        size_t m_interval = 0;
        quint32 m_address = 0;
    };
    const_iterator begin() const { return const_iterator(&m_intervals, 0); }
    const_iterator end() const { return const_iterator(&m_intervals, m_intervals.size()); }

private:
    std::vector<scan::AddressInterval> m_intervals;
    std::vector<quint64> m_before; // addresses in the intervals before each one
    quint64 m_size = 0;
};

namespace scan {

// The text checked and parsed once.
struct RangeCheck
{
    bool ok = false;
    ScanRefusal refusal = ScanRefusal::None;
    QString title;   // "Invalid User Input" for InvalidInput
    QString message; // the text to show when refused
    // The text written the one way: a single /24 (typed as an address or as a.b.c.d/24) as its
    // network text a.b.c.0, as it names History entries and reports; otherwise each element
    // normalised (10.0.1.9/22 -> 10.0.0.0/22, 10.0.0.1-10.0.0.9 -> 10.0.0.1-9) and joined by ",".
    QString text;
    // True for one /24 alone: the scan keeps its single-network behaviour.
    bool singleNetwork = false;
    AddressRange range;
};

// Parses what a scan takes. One element alone without "/", "-" or "," is read exactly as the
// network box has always read it (CheckNetworkText: same refusals and messages), except that a
// text without "." now also shows the new forms.
RangeCheck CheckScanText(const QString &text);

// The accepted forms as the messages show them.
QString ScanTextExamples();

} // namespace scan
