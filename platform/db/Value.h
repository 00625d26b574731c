#pragma once

#include "Currency.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <variant>

namespace db {

/// The logical type of a column, as the windows read it.
enum class FieldType { Integer, Text, Currency, Date, Boolean };

/// A nullable value of one of the column types. It is what a field holds, what a
/// statement parameter carries and what a filter compares with.
class Value
{
public:
    Value() = default;
    Value(qint64 v) : m_data(v) {}
    Value(int v) : m_data(qint64(v)) {}
    Value(const QString &v) : m_data(v) {}
    Value(const char16_t *v) : m_data(QString::fromUtf16(v)) {}
    Value(Currency v) : m_data(v) {}
    Value(QDate v) : m_data(v.isValid() ? Data(v) : Data()) {}
    Value(bool v) : m_data(v) {}

    bool isNull() const { return std::holds_alternative<std::monostate>(m_data); }

    /// Readings in the manner of the data components: a null reads as 0, "", false or an
    /// invalid date; a value of another type is converted where that makes sense.
    qint64 toInteger() const;
    QString toString() const;
    Currency toCurrency() const;
    QDate toDate() const;
    bool toBoolean() const;

    QVariant toVariant() const;
    static Value fromVariant(const QVariant &v);

    bool operator==(const Value &o) const { return m_data == o.m_data; }

private:
    using Data = std::variant<std::monostate, qint64, QString, Currency, QDate, bool>;
    Data m_data;
    friend class ValueAccess;
};

/// A column as the engine reports it.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::Text;
    int maxLength = 0;          ///< 0: no limit
    bool autoIncrement = false; ///< assigned by the engine
};

} // namespace db

Q_DECLARE_METATYPE(db::Currency)
