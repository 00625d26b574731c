/*
 * Runs a query's statement on its connection, and refines how an untyped result column is
 * described. For an aggregate, sum, min or max of one column, it looks up that column's declared
 * type in the first table after FROM. Otherwise it falls back to the value's storage class.
 */
#include "Query.h"

#include "Connection.h"
#include "DbError.h"
#include "JetSql.h"
#include "Sqlite.h"
#include "Statement.h"

#include <QRegularExpression>

namespace db {

int Query::execSql()
{
    // Without a connection nothing runs; the DbError carries a message for the user.
    if (!connection())
        throw DbError(QStringLiteral("У запроса нет соединения с базой данных."));
    return connection()->execute(m_sql, m_parameters);
}

FieldDef Query::describeUntypedColumn(const Statement &statement, int column) const
{
    FieldDef def = DataSet::describeUntypedColumn(statement, column);
    // An aggregate of a column ("sum(qMoney)") has that column's type, so a sum of amounts
    // reads as an amount.
    static const QRegularExpression aggregate(QStringLiteral("^\\s*(?:sum|min|max)\\s*\\(\\s*(?:\\w+\\.)?(\\w+)\\s*\\)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+\"?(\\w+)\"?"), QRegularExpression::CaseInsensitiveOption);
    const auto m = aggregate.match(def.name);
    const auto f = from.match(m_sql);
    if (m.hasMatch() && f.hasMatch()) {
        Statement info(databaseHandle(), QStringLiteral("PRAGMA table_info(\"%1\")").arg(f.captured(1)));
        while (info.step()) {
            if (info.value(1, FieldType::Text).toString().compare(m.captured(1), Qt::CaseInsensitive) == 0)
                def.type = JetSql::fieldTypeOf(info.value(2, FieldType::Text).toString(), &def.maxLength);
        }
        return def;
    }
    // Only an integer storage class is typed here; every other class keeps the base description.
    switch (statement.storageClass(column)) {
    case SQLITE_INTEGER: def.type = FieldType::Integer; break;
    default: break;
    }
    return def;
}

} // namespace db
