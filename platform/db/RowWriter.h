#pragma once

#include "Value.h"

#include <QList>
#include <QString>

struct sqlite3;

namespace db {

/// Writes single rows of one table through to the engine by their row key. An update or a
/// delete matches the row on every column as it was read, so a row that another program
/// has changed or deleted since is left alone and the write fails with a clear message
/// (optimistic locking).
class RowWriter
{
public:
    RowWriter(sqlite3 *db, const QString &table, const QList<FieldDef> &fields);

    /// Writes the columns in which `changed` differs from `original`.
    void update(qint64 key, const QList<Value> &original, const QList<Value> &changed) const;
    /// Adds a row of the given values, leaving engine-assigned and empty columns to the
    /// engine, and returns its row key.
    qint64 insert(const QList<Value> &values) const;
    void remove(qint64 key, const QList<Value> &original) const;

private:
    QString matchCondition(qint64 key, const QList<Value> &original, QList<Value> &parameters) const;
    void run(const QString &sql, const QList<Value> &parameters) const;

    sqlite3 *m_db;
    QString m_table;
    QList<FieldDef> m_fields;
};

} // namespace db
