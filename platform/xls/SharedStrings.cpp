/*
 * Stores each new text's characters at the end of one buffer, together with its start offset. A
 * text ends where the next one starts, or at the end of the buffer. add() keeps the slot table at
 * most half full by doubling it and rehashing every stored text. It then probes linearly from the
 * hash until it finds the text or an empty slot.
 */
#include "SharedStrings.h"

#include <QHash>

QStringView SharedStrings::at(int index) const
{
    const qsizetype start = m_starts.at(index);
    const qsizetype end = index + 1 < m_starts.size() ? qsizetype(m_starts.at(index + 1)) : m_chars.size();
    return QStringView(m_chars).sliced(start, end - start);
}

// The slot holding `text`, or the empty slot where it would go.
int SharedStrings::find(QStringView text, size_t hash) const
{
    const qsizetype mask = m_slots.size() - 1;
    // The mask works because the length is a power of two. The probe always stops, because the
    // table is never full.
    for (qsizetype slot = qsizetype(hash) & mask;; slot = (slot + 1) & mask) {
        const quint32 entry = m_slots.at(slot);
        if (entry == 0 || at(int(entry - 1)) == text)
            return int(slot);
    }
}

int SharedStrings::add(QStringView text)
{
    if (2 * (m_starts.size() + 1) > m_slots.size())
        grow();
    const int slot = find(text, qHash(text));
    if (const quint32 entry = m_slots.at(slot))
        return int(entry - 1);
    m_starts.append(quint32(m_chars.size()));
    m_chars.append(text);
    m_slots[slot] = quint32(m_starts.size());
    return int(m_starts.size() - 1);
}

void SharedStrings::grow()
{
    m_slots = QList<quint32>(std::max<qsizetype>(64, 2 * m_slots.size()), 0);
    for (int i = 0; i < m_starts.size(); ++i)
        m_slots[find(at(i), qHash(at(i)))] = quint32(i + 1);
}
