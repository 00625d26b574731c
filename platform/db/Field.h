#pragma once

#include "Value.h"

namespace db {

class DataSet;

/// A column of a data set's current record, reached by name or position
/// (`dataSet->fieldByName("qMoney").asCurrency()`). Cheap to copy; valid while the data set is open.
class Field
{
public:
    Field(DataSet *dataSet, int index) : m_dataSet(dataSet), m_index(index) {}

    int index() const { return m_index; }
    const FieldDef &def() const;
    QString name() const { return def().name; }
    FieldType type() const { return def().type; }

    Value value() const;
    bool isNull() const { return value().isNull(); }
    QString asString() const;
    qint64 asInteger() const { return value().toInteger(); }
    bool asBoolean() const { return value().toBoolean(); }
    Currency asCurrency() const { return value().toCurrency(); }
    QDate asDate() const { return value().toDate(); }

    /// Only while the data set is being edited or inserted.
    void setValue(const Value &value);

private:
    DataSet *m_dataSet;
    int m_index;
};

} // namespace db
