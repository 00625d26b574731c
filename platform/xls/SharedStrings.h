#pragma once

#include <QList>
#include <QString>
#include <QStringView>

/// The distinct texts of a workbook, numbered in the order first seen, held compactly: their
/// characters one after another in one buffer, each text's start in a list, and an open-addressing
/// table of text numbers for finding a text again (no string object or hash node per text).
class SharedStrings
{
public:
    /// The number of `text`, added at the end if it is new.
    int add(QStringView text);
    int count() const { return int(m_starts.size()); }
    QStringView at(int index) const;

private:
    int find(QStringView text, size_t hash) const;
    void grow();

    QString m_chars;
    QList<quint32> m_starts;
    QList<quint32> m_slots; ///< text number + 1, 0 for an empty slot; a power of two long
};
