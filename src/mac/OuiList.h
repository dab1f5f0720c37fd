#pragma once
#include <QString>
#include <QStringList>

#include <optional>

// The vendor list `qrvnoui.txt`: one entry per line, the vendor prefix in characters 1-8
// (00-1A-2B), one separator character of any kind, the vendor text from character 10. Lines in
// any other form never match, so headings and blank lines may stand between entries.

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
// last such line decides. std::nullopt when no line matches. The caller checks OuiListUsable.
std::optional<QString> LookupVendor(const QStringList &lines, const QString &mac);
