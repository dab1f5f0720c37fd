#pragma once
#include <QString>
#include <QStringList>

// A minimal list of strings: slots and a count. It starts with count 0 and one empty slot, so
// Get(0) is valid even before the first Add and then gives the empty text.
class TStrList
{
public:
    TStrList();

    void Add(const QString &text);
    // Throws QrvnError("List index out of bounds (<index>)") outside 0..max(Count, 1) - 1.
    QString Get(int index) const;
    int Count() const { return m_count; }

    // The texts added, in order (Count of them).
    QStringList toStringList() const { return m_slots.mid(0, m_count); }

private:
    QStringList m_slots;
    int m_count = 0;
};
