#pragma once

#include "Value.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace db {

/// The rows that a data set fetched, held column by column so that a table of a million
/// records stays compact and a filter scans plain arrays. Whole numbers, amounts (in
/// ten-thousandths), dates (as Julian day numbers) and flags share one number array; the
/// texts of a column share one character buffer (see TextColumn).
class RecordStore
{
public:
    struct Column
    {
        FieldType type = FieldType::Text;
        std::vector<qint64> numbers; ///< empty for a text column
        std::vector<uint8_t> nulls;
    };

    void reset(const QList<FieldDef> &fields);
    void reserve(int rows);
    /// Drops every row and keeps the columns and the room they had.
    void clearRows();
    /// Gives back the text buffers' room beyond the texts they hold.
    void squeeze();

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
    void setText(int row, int column, QStringView text);
    /// The same from the engine's UTF-8, decoded straight into the column's buffer.
    void setTextFromUtf8(int row, int column, QByteArrayView utf8);
    void removeRow(int row);

    const Column &column(int column) const { return m_columns[size_t(column)]; }
    bool isNull(int row, int column) const { return m_columns[size_t(column)].nulls[size_t(row)] != 0; }
    /// The text of a text column's cell (null: a null string, empty: an empty one).
    QString text(int row, int column) const;
    /// The same without a copy; valid until the column's next change.
    QStringView textView(int row, int column) const { return m_texts[size_t(column)].view(size_t(row)); }

private:
    /// The texts of one column: all characters in one buffer, each row a span of it. An
    /// edit that does not fit its old place goes to the end; the holes left behind are
    /// closed up once they make half the buffer.
    class TextColumn
    {
    public:
        TextColumn() = default;
        TextColumn(TextColumn &&other) noexcept;
        TextColumn &operator=(TextColumn &&other) noexcept;
        ~TextColumn();

        QStringView view(size_t row) const;
        void reserveRows(size_t rows) { m_spans.reserve(rows); }
        void clearRows();
        void appendEmpty() { m_spans.push_back({}); }
        void set(size_t row, QStringView text);
        void setFromUtf8(size_t row, QByteArrayView utf8);
        void clear(size_t row);
        void erase(size_t row);
        void squeeze();

    private:
        struct Span
        {
            uint32_t offset = 0;
            uint32_t size = 0;
        };
        char16_t *place(size_t row, size_t size);
        void release(size_t row);
        void grow(size_t needed);
        void compactIfWasteful();
        void compact();

        // A malloc'ed block, so that growing it large remaps pages instead of copying them
        // and the fetch of a big table never holds its texts twice.
        char16_t *m_chars = nullptr;
        size_t m_used = 0;
        size_t m_capacity = 0;
        std::vector<Span> m_spans;
        size_t m_unused = 0; ///< characters no span covers any more
    };

    std::vector<Column> m_columns;
    std::vector<TextColumn> m_texts; ///< one per column; used by text columns only
    std::vector<qint64> m_keys;
};

} // namespace db
