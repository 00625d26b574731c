/*
 * Builds database files for tests by running the schema scripts through an engine connection.
 * make() is the base the other builders start from: the former schema first, then for Current each
 * upgrade statement, then the shipped rows if asked. addRecords() fills MoneyTable in one
 * transaction. damagePage() overwrites bytes of one page in place. makeWithDamagedRecords()
 * combines all three so that the damaged page falls among the records. connect() opens a file with
 * the connection string DatabaseSettings gives for its path, and scalar() reads one value back as
 * text.
 */
#include "TestDatabase.h"

#include "BalanceIndex.h"
#include "Currency.h"
#include "DatabaseFile.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "Query.h"
#include "UpgradeStatements.h"

#include <QDate>
#include <QFile>
#include <QTest>

namespace TestDatabase {

namespace {

// Reads a script from the schema folder and runs it statement by statement, as
// DatabaseFile::splitScript splits it; a file that cannot be read throws DbError before any
// statement runs.
void runScript(db::Connection &connection, const QString &name)
{
    QFile file(QStringLiteral(PURSO_SCHEMA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw db::DbError(QStringLiteral("cannot read %1").arg(file.fileName()));
    for (const QString &statement : db::DatabaseFile::splitScript(QString::fromUtf8(file.readAll())))
        connection.execute(statement);
}

} // namespace

void make(const QString &path, Shape shape, bool withShippedRows)
{
    db::DatabaseFile::create(path);
    auto connection = connect(path);
    // Every shape starts from the former schema; Current then applies each of
    // UpgradeStatements::All on top, in their order.
    runScript(*connection, QStringLiteral("former-schema.sql"));
    if (shape == Shape::Current)
        for (const char16_t *statement : UpgradeStatements::All)
            connection->execute(QString::fromUtf16(statement));
    if (withShippedRows)
        runScript(*connection, QStringLiteral("shipped-data.sql"));
}

void addRecords(const QString &path, int count)
{
    auto connection = connect(path);
    // One explicit transaction around all the inserts, so the count rows are committed together
    // rather than one commit per row.
    connection->execute(QStringLiteral("BEGIN"));
    // Row i gets bill number "i", reason "запись i" and i units as its amount; for count 3 the
    // amounts are 0, 1 and 2 units.
    for (int i = 0; i < count; ++i)
        connection->execute(QStringLiteral("INSERT INTO MoneyTable (BillNo, Reason, WhoID, ClientID, PartnerID, Data, qMoney, "
                                           "CategoryID, isDebt) VALUES (?, ?, 1, 0, 0, ?, ?, 1, 0)"),
                            {QString::number(i), QStringLiteral("запись %1").arg(i), QDate(2011, 1, 1), db::Currency::fromUnits(i)});
    connection->execute(QStringLiteral("COMMIT"));
}

void damagePage(const QString &path, qint64 page)
{
    // Pages are counted from 1, so page 3 is changed from byte (3 − 1) × 1024 + 300 = 2348 on. On
    // failure QVERIFY and QCOMPARE record it and return from this function.
    constexpr qint64 PageSize = 1024;
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek((page - 1) * PageSize + 300));
    QCOMPARE(file.write("\xde\xad\xbe\xef", 4), 4);
}

void makeWithDamagedRecords(const QString &path, int count)
{
    // The balance index is dropped before the records go in and made again after them, so its
    // pages follow theirs. The page count is taken in between, so pages / 2 lands in the middle of
    // the file as it was before the index.
    make(path);
    const QString index = QString::fromUtf16(BalanceIndex::Name);
    connect(path)->execute(QStringLiteral("DROP INDEX ") + index);
    addRecords(path, count);
    auto connection = connect(path);
    const qint64 pages = scalar(connection.get(), QStringLiteral("PRAGMA page_count")).toLongLong();
    connection->execute(QString::fromUtf16(BalanceIndex::Create));
    // The connection is closed before the bytes change, so the engine holds nothing of the file
    // while it is overwritten.
    connection.reset();
    damagePage(path, pages / 2);
}

std::unique_ptr<db::Connection> connect(const QString &path)
{
    auto connection = std::make_unique<db::Connection>();
    connection->setConnectionString(db::DatabaseSettings::connectionString(path));
    connection->open();
    return connection;
}

QString scalar(db::Connection *connection, const QString &sql, const QList<db::Value> &parameters)
{
    db::Query query;
    query.setConnection(connection);
    query.setSql(sql);
    query.setParameters(parameters);
    query.open();
    if (query.isEmpty())
        return QStringLiteral("<none>");
    return query.field(0).isNull() ? QStringLiteral("<null>") : query.field(0).asString();
}

QString shippedFile()
{
    return QStringLiteral(PURSO_BIN_DIR "/base.money2");
}

} // namespace TestDatabase
