#pragma once

#include <QString>
#include <QStringList>

namespace db {

class Connection;

/// Reading whole tables and indexes page by page, so that the engine authenticates every page it
/// reads (the key's check of each page finds a damaged one) without the cost of its full check.
///
///     for (const QString &table : PageWalk::tables(connection))
///         PageWalk::readTable(connection, table);
namespace PageWalk {

/// Every table of the file, the engine's own among them (its schema, sqlite_sequence).
QStringList tables(Connection &connection);

/// The indexes of a table, the engine's own (of UNIQUE constraints) among them.
QStringList indexes(Connection &connection, const QString &table);

/// Reads every row of the table, NOT INDEXED and every column, so every page of it, and then
/// every index of it by readIndex(). Throws DbError, with the file noted as damaged, when a
/// page is damaged.
void readTable(Connection &connection, const QString &table);

/// Whether the engine answers the query from the index alone, in the index's order: one scan or
/// search of it, nothing else read, no sort of its own.
bool answeredByIndexAlone(Connection &connection, const QString &sql, const QString &index);

/// Reads every entry of an index through a query that the index alone answers, with the
/// engine's plan checked to say so. False, having read nothing, for an index that no such
/// query reads (one on an expression, or a partial one); the engine's full check covers it.
bool readIndex(Connection &connection, const QString &table, const QString &index);

} // namespace PageWalk
} // namespace db
