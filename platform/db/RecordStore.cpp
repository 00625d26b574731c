/*
 * Keeps fetched rows column by column. A number column is a vector of 64-bit values, and a text
 * column is a TextColumn whose rows are spans into one growing character buffer; each column also
 * holds a byte per row for null. The keys vector gives the row count, and appendNullRow, removeRow
 * and clearRows change every vector together so their lengths agree. A text edit that outgrows its
 * old place is written at the buffer's end, and the released characters are counted until the
 * buffer is rewritten in row order.
 */
#include "RecordStore.h"

#include "DbError.h"

#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace db {

// ---- TextColumn -----------------------------------------------------------------------

namespace {

// Spans hold 32-bit offsets and sizes, so a column's buffer may not go beyond this many
// characters.
constexpr size_t MaxChars = std::numeric_limits<uint32_t>::max();
// Holes smaller than this are not worth a pass over the column.
constexpr size_t CompactionThreshold = 64 * 1024;

} // namespace

RecordStore::TextColumn::TextColumn(TextColumn &&other) noexcept
    : m_chars(std::exchange(other.m_chars, nullptr))
    , m_used(std::exchange(other.m_used, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_spans(std::move(other.m_spans))
    , m_unused(std::exchange(other.m_unused, 0))
{
}

RecordStore::TextColumn &RecordStore::TextColumn::operator=(TextColumn &&other) noexcept
{
    // Frees this block before taking the other's, and leaves the source empty so its destructor
    // frees nothing.
    if (this != &other) {
        std::free(m_chars);
        m_chars = std::exchange(other.m_chars, nullptr);
        m_used = std::exchange(other.m_used, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_spans = std::move(other.m_spans);
        m_unused = std::exchange(other.m_unused, 0);
    }
    return *this;
}

RecordStore::TextColumn::~TextColumn()
{
    std::free(m_chars);
}

QStringView RecordStore::TextColumn::view(size_t row) const
{
    const Span span = m_spans[row];
    // An empty text still points somewhere, so that it reads as empty rather than null.
    static const char16_t none = 0;
    return span.size ? QStringView(m_chars + span.offset, span.size) : QStringView(&none, 0);
}

void RecordStore::TextColumn::grow(size_t needed)
{
    if (needed <= m_capacity)
        return;
    if (needed > MaxChars)
        throw DbError(QStringLiteral("Слишком много текста в одном столбце."));
    // The buffer grows by half plus 256 characters at least: with a capacity of 1000 and 1010
    // needed, the new capacity is 1756.
    const size_t capacity = std::min(MaxChars, std::max(needed, m_capacity + m_capacity / 2 + 256));
    // realloc keeps the old block when it fails, so the column is intact when bad_alloc is thrown.
    auto *chars = static_cast<char16_t *>(std::realloc(m_chars, capacity * sizeof(char16_t)));
    if (!chars)
        throw std::bad_alloc();
    m_chars = chars;
    m_capacity = capacity;
}

void RecordStore::TextColumn::release(size_t row)
{
    // The characters stay behind as a hole; only the waste count grows, and the row's span becomes
    // empty.
    m_unused += m_spans[row].size;
    m_spans[row] = {};
}

char16_t *RecordStore::TextColumn::place(size_t row, size_t size)
{
    // Releasing first makes the old text count as waste, so that compaction can reclaim it when
    // the end would pass the limit.
    release(row);
    if (m_used + size > MaxChars)
        compact();
    grow(m_used + size);
    m_spans[row] = {uint32_t(m_used), uint32_t(size)};
    char16_t *at = m_chars + m_used;
    m_used += size;
    return at;
}

void RecordStore::TextColumn::set(size_t row, QStringView text)
{
    const Span old = m_spans[row];
    if (text.isEmpty()) {
        release(row);
    } else if (size_t(text.size()) <= old.size) {
        // It fits where the old text was.
        std::memcpy(m_chars + old.offset, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        m_spans[row].size = uint32_t(text.size());
        // A shorter text leaves the tail of its old span unused: 10 characters replaced by 6 add 4
        // to the waste.
        m_unused += old.size - size_t(text.size());
    } else {
        char16_t *at = place(row, size_t(text.size()));
        std::memcpy(at, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    }
    compactIfWasteful();
}

void RecordStore::TextColumn::setFromUtf8(size_t row, QByteArrayView utf8)
{
    // UTF-16 never takes more units than UTF-8 takes bytes.
    char16_t *at = place(row, size_t(utf8.size()));
    // The decoder is stateless, so no partial sequence carries over from one cell to the next.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    auto *out = reinterpret_cast<QChar *>(at);
    const size_t size = size_t(decoder.appendToBuffer(out, utf8) - out);
    m_spans[row].size = uint32_t(size);
    // The new span is the last in the buffer, so the room reserved but not decoded is returned by
    // moving the end back: 12 bytes of Cyrillic decode to 6 units, and m_used drops by 6.
    m_used -= size_t(utf8.size()) - size;
    compactIfWasteful();
}

void RecordStore::TextColumn::clear(size_t row)
{
    release(row);
    compactIfWasteful();
}

void RecordStore::TextColumn::erase(size_t row)
{
    release(row);
    // Later rows move down one index with their spans; their offsets stay valid because the buffer
    // is untouched.
    m_spans.erase(m_spans.begin() + std::ptrdiff_t(row));
    compactIfWasteful();
}

void RecordStore::TextColumn::clearRows()
{
    m_spans.clear();
    // The block and its capacity are kept for the next fetch.
    m_used = 0;
    m_unused = 0;
}

void RecordStore::TextColumn::compactIfWasteful()
{
    // Both conditions must hold: more than 64K characters of holes, and more holes than live text.
    // With 200K used and 120K unused it compacts; with 80K unused it does not.
    if (m_unused > CompactionThreshold && m_unused * 2 > m_used)
        compact();
}

void RecordStore::TextColumn::compact()
{
    if (m_unused == 0)
        return;
    // Spans may lie in any order after edits; copy them row by row into a fresh block.
    const size_t used = m_used - m_unused;
    // At least one character is allocated, so malloc never gets a zero size, even when every text
    // is empty.
    auto *chars = static_cast<char16_t *>(std::malloc(std::max<size_t>(used, 1) * sizeof(char16_t)));
    if (!chars)
        throw std::bad_alloc();
    size_t at = 0;
    // The texts are copied in row order, so afterwards the spans lie back to back with no holes.
    for (Span &span : m_spans) {
        std::memcpy(chars + at, m_chars + span.offset, span.size * sizeof(char16_t));
        span.offset = uint32_t(at);
        at += span.size;
    }
    std::free(m_chars);
    m_chars = chars;
    m_used = at;
    m_capacity = std::max<size_t>(used, 1);
    m_unused = 0;
}

void RecordStore::TextColumn::squeeze()
{
    compact();
    // An empty buffer keeps its block, and a failed shrink keeps the larger one.
    if (m_capacity > m_used && m_used > 0) {
        if (auto *chars = static_cast<char16_t *>(std::realloc(m_chars, m_used * sizeof(char16_t)))) {
            m_chars = chars;
            m_capacity = m_used;
        }
    }
}

// ---- RecordStore ----------------------------------------------------------------------

void RecordStore::reset(const QList<FieldDef> &fields)
{
    // Clearing before resizing gives every column the new type and no rows, whatever the store
    // held before.
    m_columns.clear();
    m_texts.clear();
    m_keys.clear();
    m_columns.resize(size_t(fields.size()));
    m_texts.resize(size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i)
        m_columns[size_t(i)].type = fields.at(i).type;
}

void RecordStore::reserve(int rows)
{
    m_keys.reserve(size_t(rows));
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        c.nulls.reserve(size_t(rows));
        if (c.type == FieldType::Text)
            m_texts[i].reserveRows(size_t(rows));
        else
            c.numbers.reserve(size_t(rows));
    }
}

void RecordStore::clearRows()
{
    m_keys.clear();
    for (size_t i = 0; i < m_columns.size(); ++i) {
        m_columns[i].numbers.clear();
        m_columns[i].nulls.clear();
        m_texts[i].clearRows();
    }
}

void RecordStore::squeeze()
{
    // The number arrays' spare room is never touched, so it costs no memory; the text
    // buffers give theirs back.
    for (TextColumn &texts : m_texts)
        texts.squeeze();
}

QString RecordStore::text(int row, int column) const
{
    if (isNull(row, column))
        return {};
    return textView(row, column).toString();
}

Value RecordStore::value(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    if (c.nulls[size_t(row)])
        return {};
    switch (c.type) {
    case FieldType::Text: return textView(row, column).toString();
    case FieldType::Integer: return c.numbers[size_t(row)];
    case FieldType::Currency: return Currency::fromUnits(c.numbers[size_t(row)]);
    case FieldType::Date: return QDate::fromJulianDay(c.numbers[size_t(row)]);
    case FieldType::Boolean: return c.numbers[size_t(row)] != 0;
    }
    return {};
}

void RecordStore::setValue(int row, int column, const Value &value)
{
    Column &c = m_columns[size_t(column)];
    const size_t r = size_t(row);
    // The null flag is written first; the Date case below may set it again.
    c.nulls[r] = value.isNull() ? 1 : 0;
    switch (c.type) {
    case FieldType::Text:
        if (value.isNull())
            m_texts[size_t(column)].clear(r);
        else
            m_texts[size_t(column)].set(r, value.toString());
        break;
    case FieldType::Integer: c.numbers[r] = value.toInteger(); break;
    case FieldType::Currency: c.numbers[r] = value.toCurrency().units(); break;
    case FieldType::Date:
        c.numbers[r] = value.toDate().toJulianDay();
        // A date that is not valid is stored as null, so no one reads its day number.
        if (!value.toDate().isValid())
            c.nulls[r] = 1;
        break;
    case FieldType::Boolean: c.numbers[r] = value.toBoolean() ? 1 : 0; break;
    }
}

QList<Value> RecordStore::row(int row) const
{
    QList<Value> values;
    values.reserve(columnCount());
    for (int c = 0; c < columnCount(); ++c)
        values << value(row, c);
    return values;
}

void RecordStore::setRow(int row, const QList<Value> &values)
{
    // Extra values are ignored; with fewer values, the remaining columns keep what they held.
    for (int c = 0; c < columnCount() && c < values.size(); ++c)
        setValue(row, c, values.at(c));
}

int RecordStore::appendRow(qint64 key, const QList<Value> &values)
{
    const int row = appendNullRow(key);
    setRow(row, values);
    return row;
}

int RecordStore::appendNullRow(qint64 key)
{
    m_keys.push_back(key);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        // Each cell starts as null, with a zero number or an empty span, so setNumber and setText
        // only clear the flag for the cells they fill.
        c.nulls.push_back(1);
        if (c.type == FieldType::Text)
            m_texts[i].appendEmpty();
        else
            c.numbers.push_back(0);
    }
    return rowCount() - 1;
}

void RecordStore::setNumber(int row, int column, qint64 number)
{
    Column &c = m_columns[size_t(column)];
    c.numbers[size_t(row)] = number;
    c.nulls[size_t(row)] = 0;
}

void RecordStore::setText(int row, int column, QStringView text)
{
    m_texts[size_t(column)].set(size_t(row), text);
    m_columns[size_t(column)].nulls[size_t(row)] = 0;
}

void RecordStore::setTextFromUtf8(int row, int column, QByteArrayView utf8)
{
    m_texts[size_t(column)].setFromUtf8(size_t(row), utf8);
    m_columns[size_t(column)].nulls[size_t(row)] = 0;
}

void RecordStore::removeRow(int row)
{
    const auto at = [row](auto &vector) { vector.erase(vector.begin() + row); };
    at(m_keys);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column &c = m_columns[i];
        at(c.nulls);
        if (c.type == FieldType::Text)
            m_texts[i].erase(size_t(row));
        else
            at(c.numbers);
    }
}

} // namespace db
