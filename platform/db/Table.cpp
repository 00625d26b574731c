/*
 * Names one table and builds the SELECT that DataSet runs for it, rowid first, then the chosen
 * columns or all of them. It also reports which fields the engine fills on insert. Changing the
 * name or the column list closes an open table first.
 */
#include "Table.h"

#include "DbError.h"
#include "Statement.h"

#include <QRegularExpression>

namespace db {

Table::Table(Connection *connection, const QString &tableName, QObject *parent)
    : DataSet(parent)
{
    setConnection(connection);
    setTableName(tableName);
}

void Table::setTableName(const QString &name)
{
    // Only word characters are accepted, and the name is checked before an open table is closed,
    // so a rejected name leaves the table as it was.
    static const QRegularExpression identifier(QStringLiteral("^\\w+$"));
    if (!identifier.match(name).hasMatch())
        throw DbError(QStringLiteral("Недопустимое имя таблицы «%1».").arg(name));
    if (isActive())
        close();
    m_tableName = name;
}

void Table::setColumnNames(const QStringList &names)
{
    if (isActive())
        close();
    m_columnNames = names;
}

QString Table::selectStatement() const
{
    if (m_tableName.isEmpty())
        throw DbError(QStringLiteral("Имя таблицы не задано."));
    // For example, names {Name, Sum} and table Money give SELECT rowid, "Name", "Sum" FROM
    // "Money"; an empty list gives SELECT rowid, * FROM "Money".
    QStringList columns;
    for (const QString &name : m_columnNames)
        columns << quotedIdentifier(name);
    // The first column is the engine's row key, by which edits find their row again.
    return QStringLiteral("SELECT rowid, %1 FROM %2")
        .arg(columns.isEmpty() ? QStringLiteral("*") : columns.join(u", "), quotedIdentifier(m_tableName));
}

void Table::markEngineAssigned(QList<FieldDef> &fields) const
{
    // An INTEGER primary key is the engine's row key: new rows get it from the engine.
    Statement info(databaseHandle(), QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(m_tableName)));
    // table_info gives one row per column: value 1 is its name, 2 its declared type, and 5 its
    // position in the primary key, or 0 when it is not part of it.
    while (info.step()) {
        const bool key = info.value(5, FieldType::Integer).toInteger() > 0;
        const QString type = info.value(2, FieldType::Text).toString();
        if (!key || type.compare(u"INTEGER", Qt::CaseInsensitive) != 0)
            continue;
        const QString name = info.value(1, FieldType::Text).toString();
        // Names are compared case-insensitively, as the engine compares identifiers.
        for (FieldDef &def : fields)
            if (def.name.compare(name, Qt::CaseInsensitive) == 0)
                def.autoIncrement = true;
    }
}

} // namespace db
