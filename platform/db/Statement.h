#pragma once

#include "Value.h"

#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class RecordStore;

/// One prepared SQLite statement, finalised on destruction. Private to the data layer:
/// windows go through Connection, Table and Query.
class Statement
{
public:
    Statement(sqlite3 *db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    /// Binds a value in its storage form: whole numbers, amounts in ten-thousandths,
    /// dates as "yyyy-MM-dd", flags as 0 or 1.
    void bind(int index, const Value &value);
    void bindAll(const QList<Value> &values);
    bool step(); ///< true while a row is there
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QString declaredType(int column) const;
    int storageClass(int column) const; ///< SQLITE_INTEGER, SQLITE_TEXT, ...
    /// Reads a column as the given field type.
    Value value(int column, FieldType type) const;
    qint64 integer(int column) const;
    /// Reads a column as an amount, as value(column, FieldType::Currency) does, without the
    /// Value for the common case (whole ten-thousandths): for reading many rows.
    Currency currency(int column) const;
    /// Reads a column straight into a fetched row, without an intermediate Value.
    void readInto(RecordStore &store, int row, int storeColumn, int column, FieldType type) const;

    sqlite3_stmt *handle() const { return m_stmt; }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

/// An identifier between double quotes, as the engine reads a table or column name.
QString quotedIdentifier(const QString &identifier);

/// The data layer's message for the last error on a handle, in words for the user.
QString engineErrorMessage(sqlite3 *db, int code);

/// A file that the engine has found damaged, on any connection of the process, takes no further
/// write: once noted, a statement that would write is refused before it runs on every
/// connection to that file, and a commit already under way is turned into a rollback (see
/// Connection::open). The mark lasts until the last connection to the file closes.
namespace DamagedFiles {
/// Registers a connection just opened, with the file it has open.
void track(sqlite3 *db);
/// Marks the connection's file as damaged, for every connection of the process.
void note(sqlite3 *db);
bool isNoted(sqlite3 *db);
/// The connection is closing; its file's mark goes with the last connection to it.
void forget(sqlite3 *db);
QString message(sqlite3 *db);
} // namespace DamagedFiles

} // namespace db
