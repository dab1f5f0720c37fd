#pragma once
#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

namespace devices {

// The MAC library: per MAC text, the device type and subtype the user gave a host, so that the
// next MAC retrieval labels a known device by itself. Its file `QRVNMACLibrary.txt` holds one
// entry per line in comma text.
//
// An entry is its fields as read: normally MAC, device type, subtype. A hand-edited line may
// read as more fields (an unquoted "Web Server" is two) or fewer; such an entry keeps exactly
// the fields it read and is written back unchanged. Wherever a field is missing (type or
// subtype of a line with fewer than three fields) it counts as the empty text: retrieval then
// writes empty cells, and the association compares with an empty type, so it asks whether to
// update. Updating gives the entry its type and subtype fields.
using MacLibraryEntry = QStringList;

struct MacClassification
{
    QString deviceType;
    QString subType;
};

enum class MacAssociationOutcome {
    Added,    // no entry had the MAC: a new one was inserted at the top
    SameType, // the last entry with the MAC has this type: nothing changed, even the subtype
    Conflict, // the last entry with the MAC has another type: ask, then updateEntry() or not
};

struct MacAssociation
{
    MacAssociationOutcome outcome = MacAssociationOutcome::Added;
    int position = 0;        // the entry added or found
    MacLibraryEntry current; // the entry found (SameType, Conflict) as it was
};

} // namespace devices

class MacLibrary : public QObject
{
    Q_OBJECT

public:
    static constexpr char FileName[] = "QRVNMACLibrary.txt";
    // The file's path in the program directory (which ends in '/').
    static QString filePath(const QString &programDirectory);

    explicit MacLibrary(QObject *parent = nullptr);

    int count() const { return int(m_entries.size()); }
    const QList<devices::MacLibraryEntry> &entries() const { return m_entries; }
    // Throws QrvnError("Index out of bounds") outside 0..count-1.
    const devices::MacLibraryEntry &entry(int position) const;
    // Field `index` of an entry, the empty text when the entry has fewer fields.
    static QString field(const devices::MacLibraryEntry &entry, int index);
    enum Field { MacField = 0, TypeField = 1, SubTypeField = 2 };

    void setEntries(const QList<devices::MacLibraryEntry> &entries);

    // Reads the file, one entry per line in file order, replacing the entries. A missing file
    // gives an empty library and no error. A file that exists but cannot be read leaves the
    // library as it was and returns the error text; otherwise returns the empty text.
    QString load(const QString &path);
    // Replaces the file atomically with one comma-text line per entry, top to bottom (an empty
    // library gives an empty file). Returns the error text; the old file survives a failure.
    // A file that load() could not read is not replaced: its entries were never seen.
    QString save(const QString &path) const;
    static QList<devices::MacLibraryEntry> entriesFromLines(const QStringList &lines);
    static QStringList linesFromEntries(const QList<devices::MacLibraryEntry> &entries);

    // Position of the last entry whose MAC equals `mac` exactly, -1 for none.
    int lastIndexOf(const QString &mac) const;
    // Type and subtype of the last entry with this MAC.
    std::optional<devices::MacClassification> lookup(const QString &mac) const;

    // The association of a host's MAC, type and subtype, against the last entry with the MAC.
    // Only Added changes the library; a Conflict is settled by the caller.
    devices::MacAssociation associate(const QString &mac, const QString &deviceType, const QString &subType);
    // Sets an entry's type and subtype in place (fields beyond the third are kept).
    void updateEntry(int position, const QString &deviceType, const QString &subType);
    // Deletes one entry. With an empty library nothing happens; otherwise a position outside
    // 0..count-1 throws QrvnError("Index out of bounds") and nothing changes.
    void removeEntry(int position);

Q_SIGNALS:
    void entriesReset();
    void entryInserted(int position);
    void entryChanged(int position);
    void entryRemoved(int position);

private:
    QList<devices::MacLibraryEntry> m_entries;
    QString m_unreadPath; // the file load() failed to read
};

namespace devices {

// The association dialog's details: the nine lines "Current Association", "MAC: ...",
// "Device Type: ...", "Sub Type: ...", "", "New Association", "MAC: ...", "Device Type: ...",
// "Sub Type: ...", joined by CR LF with none after the last.
QString MacAssociationDetails(const MacLibraryEntry &current, const QString &mac, const QString &deviceType,
                              const QString &subType);

} // namespace devices
