#include "BalanceIndex.h"
#include "Query.h"
#include "ServiceUnit.h"
#include "Table.h"
#include "TestDatabase.h"

#include <QTest>

// The shipped database lets the built-in users in with the passwords that the README and
// the help text give.
class ShippedDatabaseTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void builtInUsers_data();
    void builtInUsers();
    void balanceQueryReadsOnlyItsIndex();
};

void ShippedDatabaseTest::builtInUsers_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("addOnly");
    QTest::newRow("Admin") << u"Admin"_qs << u"admin"_qs << false;
    QTest::newRow("Кассир") << u"Кассир"_qs << u"user"_qs << true;
    QTest::newRow("Оператор") << u"Оператор"_qs << u"user"_qs << true;
}

void ShippedDatabaseTest::builtInUsers()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, addOnly);
    auto connection = TestDatabase::connect(TestDatabase::shippedFile());
    db::Table persons(connection.get(), u"Persons"_qs);
    persons.open();
    persons.setFilter(u"Person = '%1'"_qs.arg(user));
    persons.setFiltered(true);
    QCOMPARE(persons.recordCount(), 1);
    QCOMPARE(persons.fieldByName(u"Password"_qs).asString(), passwordDigest(password));
    QCOMPARE(persons.fieldByName(u"AddOnly"_qs).asBoolean(), addOnly);
}

// The main window's balance statement is answered from the shipped index alone: no pass
// over the table and no sorting for its GROUP BY.
void ShippedDatabaseTest::balanceQueryReadsOnlyItsIndex()
{
    auto connection = TestDatabase::connect(TestDatabase::shippedFile());
    db::Query plan;
    plan.setConnection(connection.get());
    plan.setSql(u"EXPLAIN QUERY PLAN SELECT isDebt, sum(qMoney) FROM MoneyTable GROUP BY isDebt"_qs);
    plan.open();
    QStringList steps;
    for (; !plan.eof(); plan.next())
        steps << plan.fieldByName(u"detail"_qs).asString();
    // One step, a scan of the index (the engine's wording of the rest varies by version).
    QCOMPARE(steps.size(), 1);
    QVERIFY2(steps.first().endsWith(u"USING COVERING INDEX "_qs + QString::fromUtf16(BalanceIndex::Name)),
             qPrintable(steps.first()));
}

QTEST_GUILESS_MAIN(ShippedDatabaseTest)
#include "ShippedDatabaseTest.moc"
