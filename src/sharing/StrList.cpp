#include "sharing/StrList.h"

#include "common/QrvnError.h"

TStrList::TStrList() : m_slots(1)
{
}

void TStrList::Add(const QString &text)
{
    // The first Add fills the slot that exists from the start; later ones grow the array.
    if (m_slots.size() < m_count + 1)
        m_slots.resize(m_count + 1);
    m_slots[m_count] = text;
    ++m_count;
}

QString TStrList::Get(int index) const
{
    if (index < 0 || index >= m_slots.size())
        throw QrvnError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_slots.at(index);
}
