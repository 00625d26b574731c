#include "RecordStore.h"

namespace db {

void RecordStore::reset(const QList<FieldDef> &fields)
{
    m_columns.clear();
    m_keys.clear();
    m_columns.resize(size_t(fields.size()));
    for (int i = 0; i < fields.size(); ++i)
        m_columns[size_t(i)].type = fields.at(i).type;
}

void RecordStore::reserve(int rows)
{
    m_keys.reserve(size_t(rows));
    for (Column &c : m_columns) {
        c.nulls.reserve(size_t(rows));
        if (c.type == FieldType::Text)
            c.texts.reserve(size_t(rows));
        else
            c.numbers.reserve(size_t(rows));
    }
}

Value RecordStore::value(int row, int column) const
{
    const Column &c = m_columns[size_t(column)];
    if (c.nulls[size_t(row)])
        return {};
    switch (c.type) {
    case FieldType::Text: return c.texts[size_t(row)];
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
    c.nulls[r] = value.isNull() ? 1 : 0;
    switch (c.type) {
    case FieldType::Text: c.texts[r] = value.isNull() ? QString() : value.toString(); break;
    case FieldType::Integer: c.numbers[r] = value.toInteger(); break;
    case FieldType::Currency: c.numbers[r] = value.toCurrency().units(); break;
    case FieldType::Date:
        c.numbers[r] = value.toDate().toJulianDay();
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
    for (Column &c : m_columns) {
        c.nulls.push_back(1);
        if (c.type == FieldType::Text)
            c.texts.emplace_back();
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

void RecordStore::setText(int row, int column, QString &&text)
{
    Column &c = m_columns[size_t(column)];
    c.texts[size_t(row)] = std::move(text);
    c.nulls[size_t(row)] = 0;
}

void RecordStore::removeRow(int row)
{
    const auto at = [row](auto &vector) { vector.erase(vector.begin() + row); };
    at(m_keys);
    for (Column &c : m_columns) {
        at(c.nulls);
        if (c.type == FieldType::Text)
            at(c.texts);
        else
            at(c.numbers);
    }
}

} // namespace db
