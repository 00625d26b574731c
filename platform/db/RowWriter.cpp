/*
 * Builds and runs single-row UPDATE, INSERT and DELETE statements for one table, with values
 * passed as bound parameters. Updates and deletes add a condition that repeats each column's
 * original value, and an affected-row count other than one is reported as a conflict.
 */
#include "RowWriter.h"

#include "DbError.h"
#include "Sqlite.h"
#include "Statement.h"

#include <QStringList>

namespace db {

namespace {

const QString ConflictText = QStringLiteral("Запись изменена или удалена другим пользователем после того, как была прочитана. ");

} // namespace

RowWriter::RowWriter(sqlite3 *db, const QString &table, const QList<FieldDef> &fields)
    : m_db(db), m_table(quotedIdentifier(table)), m_fields(fields)
{
}

QString RowWriter::matchCondition(qint64 key, const QList<Value> &original, QList<Value> &parameters) const
{
    // Parameters are appended after any the caller already placed, in placeholder order: first the
    // key, then each column's original value.
    QString condition = QStringLiteral("rowid = ?");
    parameters << Value(key);
    for (int c = 0; c < m_fields.size(); ++c) {
        // IS rather than = lets a null original value match a null stored value.
        const QString column = quotedIdentifier(m_fields.at(c).name);
        // Dates are compared by their day: a time of day written by another program is no conflict.
        condition += m_fields.at(c).type == FieldType::Date
            ? QStringLiteral(" AND substr(%1, 1, 10) IS ?").arg(column)
            : QStringLiteral(" AND %1 IS ?").arg(column);
        parameters << original.value(c);
    }
    return condition;
}

void RowWriter::run(const QString &sql, const QList<Value> &parameters) const
{
    Statement statement(m_db, sql);
    statement.bindAll(parameters);
    statement.step();
}

void RowWriter::update(qint64 key, const QList<Value> &original, const QList<Value> &changed) const
{
    QStringList assignments;
    QList<Value> parameters;
    for (int c = 0; c < m_fields.size(); ++c) {
        // Only the changed columns are assigned; when none changed, no statement runs and no
        // conflict is checked.
        if (changed.value(c) == original.value(c))
            continue;
        assignments << quotedIdentifier(m_fields.at(c).name) + QStringLiteral(" = ?");
        parameters << changed.value(c);
    }
    if (assignments.isEmpty())
        return;
    // The SET values come first, then the condition's, matching placeholder order: changing only
    // Sum gives "UPDATE t SET Sum = ? WHERE rowid = ? AND Name IS ? AND Sum IS ?" bound to the new
    // Sum, the key, the old Name and the old Sum.
    const QString where = matchCondition(key, original, parameters);
    run(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_table, assignments.join(QStringLiteral(", ")), where),
        parameters);
    if (sqlite3_changes(m_db) != 1)
        throw DbError(ConflictText + QStringLiteral("Изменения не сохранены: обновите данные и повторите правку."));
}

qint64 RowWriter::insert(const QList<Value> &values) const
{
    QStringList columns;
    QStringList marks;
    QList<Value> parameters;
    for (int c = 0; c < m_fields.size(); ++c) {
        // Leaving a column out lets the engine supply its default or assign the key.
        if (m_fields.at(c).autoIncrement || values.value(c).isNull())
            continue;
        columns << quotedIdentifier(m_fields.at(c).name);
        marks << QStringLiteral("?");
        parameters << values.value(c);
    }
    run(columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(m_table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        parameters);
    return sqlite3_last_insert_rowid(m_db);
}

void RowWriter::remove(qint64 key, const QList<Value> &original) const
{
    QList<Value> parameters;
    const QString where = matchCondition(key, original, parameters);
    run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where), parameters);
    if (sqlite3_changes(m_db) != 1)
        throw DbError(ConflictText + QStringLiteral("Она не удалена: обновите данные."));
}

} // namespace db
