/*
 * Checks that the upgrade statements turn a database of the former shape into the upgraded one and
 * that the connection keeps the engine's rules. init builds a fresh file in a new temporary
 * directory and connects to it before each test. The upgrade helper then runs every statement of
 * UpgradeStatements::All on that connection. Results are read back through Table, and failures are
 * expected as DbError.
 */
#include "Connection.h"
#include "DbError.h"
#include "Query.h"
#include "Table.h"
#include "TestDatabase.h"
#include "UpgradeStatements.h"

#include <QTemporaryDir>
#include <QTest>

using namespace db;

// The upgrade statements, written for the Jet engine, run unchanged on ours with the same effect.
class JetSqlTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void upgradeAddsTablesAndColumns();
    void formerRowsAfterUpgrade();
    void newKeysStartAtOneAndAreNeverReused();
    void textWidthIsEnforced_data();
    void textWidthIsEnforced();
    void upgradeTwiceIsRejected();
    void qualifiedUpdateRunsWithBoundValues();

private:
    void upgrade();
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_connection;
};

// Qt Test calls this before every test function, so each test starts from its own database of the
// former shape.
void JetSqlTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(u"base.money"_qs);
    TestDatabase::make(path, TestDatabase::Shape::Former, true);
    m_connection = TestDatabase::connect(path);
}

void JetSqlTest::upgrade()
{
    // Statements run in their listed order with no bound values, and a DbError from any of them
    // propagates out of the test.
    for (const char16_t *statement : UpgradeStatements::All)
        m_connection->execute(QString::fromUtf16(statement));
}

void JetSqlTest::upgradeAddsTablesAndColumns()
{
    upgrade();
    Table money(m_connection.get(), u"MoneyTable"_qs);
    money.open();
    QStringList names;
    for (const FieldDef &def : money.fieldDefs())
        names << def.name;
    // The first six columns are the former ones. The upgrade appends the four new columns after
    // them in this order, so BillNo is index 6, ClientID 7 and isDebt 8.
    QCOMPARE(names.mid(6), (QStringList{u"BillNo"_qs, u"ClientID"_qs, u"isDebt"_qs, u"PartnerID"_qs}));
    QCOMPARE(money.fieldDefs().at(6).maxLength, 50);
    QCOMPARE(money.fieldDefs().at(8).type, FieldType::Boolean);
    QCOMPARE(money.fieldDefs().at(7).type, FieldType::Integer);
    for (const QString &table : {u"Clients"_qs, u"Partners"_qs, u"Settings"_qs}) {
        Table t(m_connection.get(), table);
        t.open();
        QCOMPARE(t.recordCount(), 0);
    }
}

void JetSqlTest::formerRowsAfterUpgrade()
{
    // The row is inserted before the upgrade to show what the added columns hold on existing rows.
    // isDebt gets false rather than null, and the other three stay null, while amount and date
    // survive unchanged.
    m_connection->execute(u"INSERT INTO MoneyTable (WhoID, Data, qMoney, CategoryID, Reason) VALUES (?, ?, ?, ?, ?)"_qs,
                          {1, QDate(2011, 2, 3), Currency::fromUnits(-255000), 2, u"старая запись"_qs});
    upgrade();
    Table money(m_connection.get(), u"MoneyTable"_qs);
    money.open();
    QCOMPARE(money.recordCount(), 1);
    QCOMPARE(money.fieldByName(u"isDebt"_qs).isNull(), false);
    QCOMPARE(money.fieldByName(u"isDebt"_qs).asBoolean(), false);
    QVERIFY(money.fieldByName(u"BillNo"_qs).isNull());
    QVERIFY(money.fieldByName(u"ClientID"_qs).isNull());
    QVERIFY(money.fieldByName(u"PartnerID"_qs).isNull());
    QCOMPARE(money.fieldByName(u"qMoney"_qs).asCurrency().units(), -255000);
    QCOMPARE(money.fieldByName(u"Data"_qs).asDate(), QDate(2011, 2, 3));
}

void JetSqlTest::newKeysStartAtOneAndAreNeverReused()
{
    upgrade();
    // Deleting the only row, key 1, must not let the next insert take 1 again.
    for (const auto &[table, key] : {std::pair{u"Clients"_qs, u"ClientID"_qs}, std::pair{u"Partners"_qs, u"PartnerID"_qs}}) {
        Table t(m_connection.get(), table);
        t.open();
        t.insert();
        t.fieldByName(u"Name"_qs).setValue(u"Первый"_qs);
        t.post();
        QCOMPARE(t.fieldByName(key).asInteger(), 1);
        t.remove();
        t.insert();
        t.fieldByName(u"Name"_qs).setValue(u"Второй"_qs);
        t.post();
        QCOMPARE(t.fieldByName(key).asInteger(), 2);
    }
}

void JetSqlTest::textWidthIsEnforced_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("50") << 50 << true;
    QTest::newRow("51") << 51 << false;
}

void JetSqlTest::textWidthIsEnforced()
{
    QFETCH(int, length);
    QFETCH(bool, accepted);
    upgrade();
    // Ж is one UTF-16 unit but two UTF-8 bytes, so a limit counted in UTF-8 bytes would reject
    // even the 50 row.
    const QString bill(length, QChar(u'Ж'));
    try {
        m_connection->execute(u"INSERT INTO MoneyTable (BillNo, isDebt) VALUES (?, ?)"_qs, {bill, false});
        QVERIFY(accepted);
    } catch (const DbError &e) {
        QVERIFY2(!accepted, qPrintable(e.message()));
        // The message must name the column and its width of 50.
        QVERIFY2(e.message().contains(u"BillNo"_qs) && e.message().contains(u"50"_qs), qPrintable(e.message()));
    }
}

void JetSqlTest::upgradeTwiceIsRejected()
{
    upgrade();
    // Rerunning just the first statement must fail once the upgrade is in place, so the upgrade
    // cannot be applied twice.
    QVERIFY_THROWS_EXCEPTION(DbError, m_connection->execute(QString::fromUtf16(UpgradeStatements::All[0])));
}

void JetSqlTest::qualifiedUpdateRunsWithBoundValues()
{
    // Both SET and WHERE use table-qualified names. The password holds quotes and a statement
    // separator, and as a bound value it must be stored verbatim, changing exactly one row.
    const int changed = m_connection->execute(u"UPDATE Persons SET Persons.Password = ? WHERE Persons.PersonID = ?;"_qs,
                                              {u"ABC\"'; DROP TABLE Persons"_qs, 2});
    QCOMPARE(changed, 1);
    Table persons(m_connection.get(), u"Persons"_qs);
    persons.open();
    persons.setRecNo(1);
    QCOMPARE(persons.fieldByName(u"Password"_qs).asString(), u"ABC\"'; DROP TABLE Persons"_qs);
}

QTEST_GUILESS_MAIN(JetSqlTest)
#include "JetSqlTest.moc"
