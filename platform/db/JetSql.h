#pragma once

#include "Value.h"

#include <QString>

namespace db {

/// Turns statement texts written for the Jet engine into SQLite with the same effect:
///  - CREATE TABLE / ALTER TABLE ... ADD COLUMN with Jet types: AutoIncrement (Counter) becomes
///    an engine-assigned key counted from 1, Text(n) refuses a longer text, Long is a whole number,
///    Currency an exact amount, DateTime a date, Bit a yes/no flag that existing rows read as false;
///  - "Table.Column" in the SET and WHERE of an UPDATE, which SQLite does not accept, loses the
///    table name when it is the updated table.
/// Every other text passes unchanged.
namespace JetSql {

QString translate(const QString &statement);

/// Declared SQLite type names that the translation writes, and their reading back.
FieldType fieldTypeOf(const QString &declaredType, int *maxLength = nullptr);

/// The name of the CHECK constraint that limits a text column; lengthConstraintInfo() reads it back.
QString lengthConstraintName(const QString &column, int maxLength);
bool lengthConstraintInfo(const QString &constraintName, QString *column, int *maxLength);

} // namespace JetSql
} // namespace db
