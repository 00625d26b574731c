#include "PageWalk.h"

#include "Connection.h"
#include "DbError.h"
#include "Statement.h"

namespace db::PageWalk {

namespace {

QStringList names(Connection &connection, const QString &sql, const QList<Value> &parameters = {})
{
    Statement statement(connection.handle(), sql);
    statement.bindAll(parameters);
    QStringList result;
    while (statement.step())
        result << statement.value(0, FieldType::Text).toString();
    return result;
}

// The engine's plan for a one-table query, one line such as
// "SCAN TABLE Clients USING COVERING INDEX sqlite_autoindex_Clients_1".
QStringList plan(Connection &connection, const QString &sql)
{
    Statement explain(connection.handle(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    QStringList lines;
    while (explain.step())
        lines << explain.value(explain.columnCount() - 1, FieldType::Text).toString();
    return lines;
}

// Steps through every row: the engine reads each column of it, overflow pages included.
void readAll(Connection &connection, const QString &sql)
{
    Statement statement(connection.handle(), sql);
    while (statement.step()) {
    }
}

} // namespace

QStringList tables(Connection &connection)
{
    return QStringList{QStringLiteral("sqlite_master")}
           + names(connection, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rootpage"));
}

QStringList indexes(Connection &connection, const QString &table)
{
    return names(connection,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? ORDER BY rootpage"),
                 {table});
}

void readTable(Connection &connection, const QString &table)
{
    readAll(connection, QStringLiteral("SELECT * FROM %1 NOT INDEXED").arg(quotedIdentifier(table)));
    for (const QString &index : indexes(connection, table))
        readIndex(connection, table, index);
}

bool answeredByIndexAlone(Connection &connection, const QString &sql, const QString &index)
{
    // A partial index refuses a query that names it; any other plan than one step over the
    // index would read the table too, or instead, or sort on its own.
    QStringList steps;
    try {
        steps = plan(connection, sql);
    } catch (const DbError &) {
        if (connection.isDamaged())
            throw;
        return false;
    }
    if (steps.size() != 1)
        return false;
    const QString &step = steps.first();
    const QString covering = QStringLiteral(" USING COVERING INDEX ") + index;
    return (step.startsWith(QStringLiteral("SCAN ")) || step.startsWith(QStringLiteral("SEARCH ")))
           && (step.endsWith(covering) || step.contains(covering + QStringLiteral(" (")));
}

bool readIndex(Connection &connection, const QString &table, const QString &index)
{
    QStringList columns;
    Statement info(connection.handle(), QStringLiteral("PRAGMA index_info(%1)").arg(quotedIdentifier(index)));
    while (info.step()) {
        const Value column = info.value(2, FieldType::Text);
        if (column.isNull())
            return false;
        columns << quotedIdentifier(column.toString());
    }
    if (columns.isEmpty())
        return false;
    const QString sql = QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3")
                            .arg(columns.join(u", "), quotedIdentifier(table), quotedIdentifier(index));
    if (!answeredByIndexAlone(connection, sql, index))
        return false;
    readAll(connection, sql);
    return true;
}

} // namespace db::PageWalk
