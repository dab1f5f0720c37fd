/*
 * Holds the MAC library's entries in memory as field lists, reads and writes them as one
 * comma-text line each, and answers which type and subtype a MAC was given. Every change goes
 * through setEntries, associate, updateEntry or removeEntry, each emitting a signal with the
 * position so views can follow. Lookups take the last entry with a MAC, so when a file repeats a
 * MAC the lowest line wins. load() remembers a path it failed to read, and save() then refuses to
 * overwrite that file.
 */
#include "devices/MacLibrary.h"

#include "common/CommaText.h"
#include "common/LineFile.h"
#include "common/QrvnError.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace devices;

namespace {

[[noreturn]] void throwIndexOutOfBounds()
{
    throw QrvnError(QStringLiteral("Index out of bounds"));
}

} // namespace

// Plain concatenation, so the directory must already end in '/': "/opt/app/" gives
// "/opt/app/QRVNMACLibrary.txt".
QString MacLibrary::filePath(const QString &programDirectory)
{
    return programDirectory + QLatin1String(FileName);
}

MacLibrary::MacLibrary(QObject *parent) : QObject(parent)
{
}

const MacLibraryEntry &MacLibrary::entry(int position) const
{
    if (position < 0 || position >= m_entries.size())
        throwIndexOutOfBounds();
    return m_entries.at(position);
}

// QList::value gives an empty QString for an index past the end, so a short line's missing type or
// subtype reads as empty instead of failing.
QString MacLibrary::field(const MacLibraryEntry &entry, int index)
{
    return entry.value(index);
}

void MacLibrary::setEntries(const QList<MacLibraryEntry> &entries)
{
    m_entries = entries;
    Q_EMIT entriesReset();
}

QString MacLibrary::load(const QString &path)
{
    // A missing file also clears the unread mark, so a later save to this path creates the file.
    if (!QFileInfo::exists(path)) {
        m_unreadPath.clear();
        setEntries({});
        return {};
    }
    const common::LineFileResult read = common::ReadLineFile(path);
    if (!read.ok) {
        // The entries stay as they were and the path is remembered; a save to this same path is
        // then refused, so lines that were never loaded are not overwritten.
        m_unreadPath = path;
        return read.error;
    }
    m_unreadPath.clear();
    setEntries(entriesFromLines(read.lines));
    return {};
}

QString MacLibrary::save(const QString &path) const
{
    // Only the path that failed to load is blocked; saving to any other path writes normally.
    if (!m_unreadPath.isEmpty() && m_unreadPath == path)
        return QCoreApplication::translate("MacLibrary",
                                           "Cannot write %1: it could not be read at start and is left as it was")
            .arg(path);
    return common::WriteLineFile(path, linesFromEntries(m_entries));
}

QList<MacLibraryEntry> MacLibrary::entriesFromLines(const QStringList &lines)
{
    QList<MacLibraryEntry> entries;
    entries.reserve(lines.size());
    // Each line keeps exactly the fields FromCommaText yields, with no padding, so a two-field
    // line stays two fields and is written back the same by linesFromEntries.
    for (const QString &line : lines)
        entries.append(common::FromCommaText(line));
    return entries;
}

QStringList MacLibrary::linesFromEntries(const QList<MacLibraryEntry> &entries)
{
    QStringList lines;
    lines.reserve(entries.size());
    for (const MacLibraryEntry &entry : entries)
        lines.append(common::ToCommaText(entry));
    return lines;
}

int MacLibrary::lastIndexOf(const QString &mac) const
{
    // Scans from the bottom so the last match wins; comparison is exact text, so "AA-BB" and
    // "aa-bb" count as different MACs.
    for (int i = int(m_entries.size()) - 1; i >= 0; --i) {
        if (field(m_entries.at(i), MacField) == mac)
            return i;
    }
    return -1;
}

std::optional<MacClassification> MacLibrary::lookup(const QString &mac) const
{
    const int i = lastIndexOf(mac);
    if (i < 0)
        return std::nullopt;
    const MacLibraryEntry &found = m_entries.at(i);
    return MacClassification{field(found, TypeField), field(found, SubTypeField)};
}

// Example: with entries [X,A,s] and [Y,B,t], associating Y with type B gives SameType at 1 and
// leaves the subtype as it was; Y with type C gives Conflict at 1; Z with C prepends [Z,C,u],
// moves the others down one, and gives Added at 0.
MacAssociation MacLibrary::associate(const QString &mac, const QString &deviceType, const QString &subType)
{
    const int found = lastIndexOf(mac);
    if (found < 0) {
        // Stored as the fields themselves, so spaces and commas inside them survive.
        m_entries.prepend({mac, deviceType, subType});
        // Emitted after the prepend, so a listener calling entry(0) already sees the new entry.
        Q_EMIT entryInserted(0);
        return {MacAssociationOutcome::Added, 0, m_entries.first()};
    }
    const MacLibraryEntry &current = m_entries.at(found);
    const auto outcome = field(current, TypeField) == deviceType ? MacAssociationOutcome::SameType
                                                                 : MacAssociationOutcome::Conflict;
    return {outcome, found, current};
}

void MacLibrary::updateEntry(int position, const QString &deviceType, const QString &subType)
{
    if (position < 0 || position >= m_entries.size())
        throwIndexOutOfBounds();
    MacLibraryEntry &target = m_entries[position];
    // Pads a short entry with empty fields through index 2, so a one-field entry gains type and
    // subtype before both are set.
    while (target.size() <= SubTypeField)
        target.append(QString());
    target[TypeField] = deviceType;
    target[SubTypeField] = subType;
    Q_EMIT entryChanged(position);
}

void MacLibrary::removeEntry(int position)
{
    // With no entries any position, even a negative one, is ignored without an error.
    if (m_entries.isEmpty())
        return;
    if (position < 0 || position >= m_entries.size())
        throwIndexOutOfBounds();
    m_entries.removeAt(position);
    Q_EMIT entryRemoved(position);
}

// Reads the current entry through field(), so a short entry shows nothing after "Device Type: " or
// "Sub Type: ".
QString devices::MacAssociationDetails(const MacLibraryEntry &current, const QString &mac, const QString &deviceType,
                                       const QString &subType)
{
    const QStringList lines = {
        QStringLiteral("Current Association"),
        QStringLiteral("MAC: ") + MacLibrary::field(current, MacLibrary::MacField),
        QStringLiteral("Device Type: ") + MacLibrary::field(current, MacLibrary::TypeField),
        QStringLiteral("Sub Type: ") + MacLibrary::field(current, MacLibrary::SubTypeField),
        QString(),
        QStringLiteral("New Association"),
        QStringLiteral("MAC: ") + mac,
        QStringLiteral("Device Type: ") + deviceType,
        QStringLiteral("Sub Type: ") + subType,
    };
    return lines.join(QStringLiteral("\r\n"));
}
