#include "DatabaseCheck.h"

#include "Connection.h"
#include "DbError.h"
#include "PageWalk.h"

#include <QHash>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct TableShape
{
    QString table;
    QStringList columns;
};

// The tables and columns that the windows read or write; `Settings` is the upgrader's alone.
const QList<TableShape> &requiredTables()
{
    static const QList<TableShape> tables = {
        {u"MoneyTable"_s, {u"ID"_s, u"BillNo"_s, u"Reason"_s, u"WhoID"_s, u"ClientID"_s, u"PartnerID"_s, u"Data"_s,
                           u"qMoney"_s, u"CategoryID"_s, u"isDebt"_s}},
        {u"Persons"_s, {u"PersonID"_s, u"Person"_s, u"Password"_s, u"AddOnly"_s}},
        {u"Categories"_s, {u"ID"_s, u"Category"_s}},
        {u"Clients"_s, {u"ClientID"_s, u"Name"_s}},
        {u"Partners"_s, {u"PartnerID"_s, u"Name"_s}},
    };
    return tables;
}

// What the upgrade adds to a database of the former version.
const QStringList UpgradeColumns = {u"BillNo"_s, u"ClientID"_s, u"isDebt"_s, u"PartnerID"_s};
const QStringList UpgradeTables = {u"Clients"_s, u"Partners"_s};

bool containsName(const QStringList &names, const QString &name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

class SchemaReader
{
public:
    explicit SchemaReader(db::Connection &connection)
    {
        for (const TableShape &shape : requiredTables())
            m_columns.insert(shape.table, connection.columnNames(shape.table));
    }

    bool hasTable(const QString &table) const { return !m_columns.value(table).isEmpty(); }
    QStringList columns(const QString &table) const { return m_columns.value(table); }

    bool hasNoneOfOurTables() const
    {
        return std::none_of(m_columns.cbegin(), m_columns.cend(), [](const QStringList &c) { return !c.isEmpty(); });
    }

    // The former version's tables are there, and nothing that the upgrade adds.
    bool isFormerVersion() const
    {
        if (!hasTable(u"MoneyTable"_s) || !hasTable(u"Persons"_s) || !hasTable(u"Categories"_s))
            return false;
        const bool anyTableAdded = std::any_of(UpgradeTables.cbegin(), UpgradeTables.cend(),
                                               [this](const QString &t) { return hasTable(t); });
        const QStringList money = columns(u"MoneyTable"_s);
        const bool anyColumnAdded = std::any_of(UpgradeColumns.cbegin(), UpgradeColumns.cend(),
                                                [&money](const QString &c) { return containsName(money, c); });
        return !anyTableAdded && !anyColumnAdded;
    }

    // The first table or column that is missing, as a phrase; empty when all are there.
    QString firstMissing() const
    {
        for (const TableShape &shape : requiredTables()) {
            const QStringList present = columns(shape.table);
            if (present.isEmpty())
                return u"нет таблицы «%1»"_s.arg(shape.table);
            for (const QString &column : shape.columns)
                if (!containsName(present, column))
                    return u"нет поля «%1» в таблице «%2»"_s.arg(column, shape.table);
        }
        // The password change takes the user's key by position.
        if (columns(u"Persons"_s).first().compare(u"PersonID"_s, Qt::CaseInsensitive) != 0)
            return u"первое поле таблицы «Persons» — не «PersonID»"_s;
        return {};
    }

private:
    QHash<QString, QStringList> m_columns;
};

// Every page but those of the records (MoneyTable's rows and its indexes) is read here, and the
// engine authenticates each page that it reads: a damaged page of the lists, of the engine's own
// tables or of Settings stops start-up here. Their size does not grow with the records. The
// records are read on a thread of their own while the login window shows (RecordsCheck).
void readAllButTheRecords(db::Connection &connection)
{
    for (const QString &table : db::PageWalk::tables(connection))
        if (table.compare(DatabaseCheck::RecordsTable, Qt::CaseInsensitive) != 0)
            db::PageWalk::readTable(connection, table);
}

} // namespace

namespace DatabaseCheck {

void verify(db::Connection &connection)
{
    const SchemaReader schema(connection);
    const QString file = connection.filePath();
    if (schema.hasNoneOfOurTables())
        throw db::DbError(u"Файл «%1» не является базой данных Purso: в нём нет её таблиц."_s.arg(file));
    if (schema.isFormerVersion())
        throw db::DbError(u"Файл «%1» — база данных прежней версии Purso (1.3.2). Обновите его программой renovo "
                          "и откройте получившийся файл base.money2."_s.arg(file));
    const QString missing = schema.firstMissing();
    if (!missing.isEmpty())
        throw db::DbError(u"Файл «%1» не подходит для Purso 2.0: %2."_s.arg(file, missing));
    readAllButTheRecords(connection);
}

} // namespace DatabaseCheck
