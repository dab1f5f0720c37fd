#pragma once
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The vendor list `qrvnoui.txt`: one entry per line, the vendor prefix in characters 1-8
// (00-1A-2B), one separator character of any kind, the vendor text from character 10. Lines in
// any other form never match, so headings and blank lines may stand between entries.

namespace mac {

inline constexpr char OuiFileName[] = "qrvnoui.txt";
inline constexpr int OuiVendorLength = 120;

// The file's path in the program directory (which ends in '/').
QString OuiListPath(const QString &programDirectory);

// The file's lines; an empty list when it is missing or unreadable (a missing list is not an
// error: the retrieval then runs without vendors).
QStringList LoadOuiList(const QString &programDirectory);

// Whether a lookup may be made with the list: a list of fewer than two lines counts as absent.
bool OuiListUsable(const QStringList &lines);

// Whether the file exists; its content is not examined (an empty file counts as present).
bool OuiListPresent(const QString &programDirectory);

// The vendor text for a MAC text: every line whose first 8 characters equal the MAC's first 8
// (case-sensitive) gives characters 10..129 of the line, leading and trailing spaces kept; the
// last such line decides. std::nullopt when no line matches, and for 00-00-00-00-00-00 (no MAC
// found), which is never looked up. The caller checks OuiListUsable.
std::optional<QString> LookupVendor(const QStringList &lines, const QString &mac);

} // namespace mac

// The same lookup made once per prefix: built from the list's lines in one walk (the last line
// with a prefix wins), it answers every MAC text of at least 8 characters exactly as
// LookupVendor does, without walking the list again for each host.
class OuiIndex
{
public:
    OuiIndex() = default;
    static OuiIndex fromLines(const QStringList &lines);

    // Whether the list it was built from was usable (at least two lines).
    bool isUsable() const { return m_usable; }
    std::optional<QString> vendorOf(const QString &mac) const;
    int prefixCount() const { return int(m_vendors.size()); }

private:
    QHash<QString, QString> m_vendors;
    bool m_usable = false;
};
