#pragma once

#include "Value.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <vector>

namespace db {

/// The rows that a data set fetched, held column by column so that a table of a million
/// records stays compact and a filter scans plain arrays. Whole numbers, amounts (in
/// ten-thousandths), dates (as Julian day numbers) and flags share one number array.
class RecordStore
{
public:
    struct Column
    {
        FieldType type = FieldType::Text;
        std::vector<qint64> numbers;
        std::vector<QString> texts;
        std::vector<uint8_t> nulls;
    };

    void reset(const QList<FieldDef> &fields);
    void reserve(int rows);

    int rowCount() const { return int(m_keys.size()); }
    int columnCount() const { return int(m_columns.size()); }

    Value value(int row, int column) const;
    void setValue(int row, int column, const Value &value);
    QList<Value> row(int row) const;
    void setRow(int row, const QList<Value> &values);

    /// The engine's row id, 0 for a row not yet in the file.
    qint64 key(int row) const { return m_keys[size_t(row)]; }
    void setKey(int row, qint64 key) { m_keys[size_t(row)] = key; }

    int appendRow(qint64 key, const QList<Value> &values);
    /// A row of nulls, to be filled in column by column by setNumber / setText.
    int appendNullRow(qint64 key);
    void setNumber(int row, int column, qint64 number);
    void setText(int row, int column, QString &&text);
    void removeRow(int row);

    const Column &column(int column) const { return m_columns[size_t(column)]; }
    bool isNull(int row, int column) const { return m_columns[size_t(column)].nulls[size_t(row)] != 0; }
    /// The text of a text column's cell (null: an empty string).
    QString text(int row, int column) const { return m_columns[size_t(column)].texts[size_t(row)]; }

private:
    std::vector<Column> m_columns;
    std::vector<qint64> m_keys;
};

} // namespace db
