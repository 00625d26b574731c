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

QTEST_GUILESS_MAIN(ShippedDatabaseTest)
#include "ShippedDatabaseTest.moc"
