/*
 * Checks the main form's status line, which shows the signed-in user and the balance and debt sums
 * read from MoneyTable. Each test fills a fresh LedgerFixture through add(), calls UpdateBalans on
 * the global PursoForm, and reads the result from the LinkLabel that statusText() looks up by
 * object name. Some tests set the default locale, and the form formats sums with it, so cleanup
 * puts C back after each one. waitShownWhileMaking replaces the global PursoForm, so every later
 * test works on the new form.
 */
#include "TPursoForm.h"

#include "BalanceIndex.h"
#include "Currency.h"
#include "DbError.h"
#include "LedgerFixture.h"
#include "LinkLabel.h"
#include "ServiceUnit.h"
#include "TWaitForm.h"
#include "TestDatabase.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// One MoneyTable row to insert. add() parses the amount with QLocale::c(), so the text reads the
// same whatever default locale the row sets.
struct Record
{
    QString amount; ///< with a dot
    // Rows with this flag set count toward the debt figure as well as the balance, e.g. a single
    // debt of 250 shows 250 for both.
    bool isDebt = false;
};

} // namespace

// Lets QTest::addColumn and QFETCH carry a QList<Record> as a data column.
Q_DECLARE_METATYPE(QList<Record>)

class BalanceLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void balanceAndDebt_data();
    void balanceAndDebt();
    void putGroupSumReplaces();
    void userNameShowsLiterally();
    void figuresStayInsideTheLabel_data();
    void figuresStayInsideTheLabel();
    void followsNewRecordsAtOnce();
    void failedRequeryKeepsTheLine();
    void sameBalanceBeforeAndAfterTheIndexIsAdded();

private:
    static void add(LedgerFixture &ledger, const Record &record);
    static LinkLabel *statusText();
    QString waitShownWhileMaking();
};

void BalanceLineTest::cleanup()
{
    // Without this reset, a ru_RU row would leave comma-formatted sums behind for the next test
    // function.
    QLocale::setDefault(QLocale::c());
}

// Every row gets WhoID 1, CategoryID 1 and the same date, so only amount and isDebt vary between
// rows. Each call opens its own connection from the fixture.
void BalanceLineTest::add(LedgerFixture &ledger, const Record &record)
{
    auto connection = ledger.connect();
    connection->execute(u"INSERT INTO MoneyTable (WhoID, Data, qMoney, CategoryID, isDebt) VALUES (?, ?, ?, ?, ?)"_s,
                        {db::Value(1), db::Value(QDate(2024, 3, 1)), db::Value(db::Currency::fromString(record.amount, QLocale::c())),
                         db::Value(1), db::Value(record.isDebt)});
}

LinkLabel *BalanceLineTest::statusText()
{
    // findChild gives null when no child carries that name, so callers use this only after
    // UpdateBalans has filled the form.
    return PursoForm->findChild<LinkLabel *>(u"StatusText"_s);
}

void BalanceLineTest::balanceAndDebt_data()
{
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("secondLine");

    // With no rows the balance reads 0, and the debt part is left out entirely.
    QTest::newRow("empty table") << QList<Record>{} << u"C"_s << u"Баланс: <b>0</b>"_s;
    QTest::newRow("no debt") << QList<Record>{{u"100"_s, false}, {u"-30.25"_s, false}} << u"C"_s
                             << u"Баланс: <b>69.75</b>"_s;
    QTest::newRow("debt only") << QList<Record>{{u"250"_s, true}} << u"C"_s
                               << u"Баланс: <b>250</b> в т.ч. сумма займов: <b>250</b>"_s;
    // Debts of 100 and -100 sum to zero, which drops the debt part just as having no debt does;
    // the balance is 100 - 100 + 40 = 40.
    QTest::newRow("debts that cancel out") << QList<Record>{{u"100"_s, true}, {u"-100"_s, true}, {u"40"_s, false}}
                                           << u"C"_s << u"Баланс: <b>40</b>"_s;
    // 1500.5 - 200 = 1300.5, shown with the ru_RU comma; a negative debt is still shown.
    QTest::newRow("negative debt, comma separator")
        << QList<Record>{{u"1500.5"_s, false}, {u"-200"_s, true}} << u"ru_RU"_s
        << u"Баланс: <b>1300,5</b> в т.ч. сумма займов: <b>-200</b>"_s;
    QTest::newRow("four decimals kept") << QList<Record>{{u"12.3456"_s, false}} << u"C"_s << u"Баланс: <b>12.3456</b>"_s;
    QTest::newRow("trailing zeros dropped") << QList<Record>{{u"12.5000"_s, false}} << u"C"_s << u"Баланс: <b>12.5</b>"_s;
    // 0.1 + 0.2 + 0.0001 must come out as exactly 0.3001, which a sum of binary doubles would not
    // guarantee.
    QTest::newRow("sums stay exact") << QList<Record>{{u"0.1"_s, false}, {u"0.2"_s, false}, {u"0.0001"_s, true}}
                                     << u"C"_s << u"Баланс: <b>0.3001</b> в т.ч. сумма займов: <b>0.0001</b>"_s;
}

void BalanceLineTest::balanceAndDebt()
{
    QFETCH(QList<Record>, records);
    QFETCH(QString, locale);
    QFETCH(QString, secondLine);

    QLocale::setDefault(QLocale(locale));
    LedgerFixture ledger;
    for (const Record &record : records)
        add(ledger, record);
    PursoForm->UpdateBalans();
    // text() holds the markup: the name and figures sit in <b> and the two lines are joined by
    // <br>.
    QCOMPARE(statusText()->text(), u"Вы вошли как <b>Admin</b><br>"_s + secondLine);
}

void BalanceLineTest::putGroupSumReplaces()
{
    db::Currency debt = db::Currency::fromWhole(5);
    db::Currency other = db::Currency::fromWhole(7);
    // With the flag true, PutGroupSum replaces the first sum instead of adding to it, so 5 becomes
    // -2, not 3, and the second sum is left as it was.
    PutGroupSum(debt, other, true, db::Currency::fromWhole(-2));
    QCOMPARE(debt, db::Currency::fromWhole(-2));
    QCOMPARE(other, db::Currency::fromWhole(7));
    PutGroupSum(debt, other, false, db::Currency::fromUnits(1));
    QCOMPARE(debt, db::Currency::fromWhole(-2));
    QCOMPARE(other, db::Currency::fromUnits(1));
}

void BalanceLineTest::userNameShowsLiterally()
{
    // A user name full of markup characters, for user 1.
    LedgerFixture ledger(1, u"<b>Иван</b> & Co<br>"_s);
    PursoForm->UpdateBalans();
    // plainText() must show the name with its tags and ampersand as typed, so the form escapes the
    // name rather than rendering it.
    QCOMPARE(statusText()->plainText(), u"Вы вошли как <b>Иван</b> & Co<br>\nБаланс: 0"_s);
}

void BalanceLineTest::figuresStayInsideTheLabel_data()
{
    QTest::addColumn<QString>("userName");
    QTest::addColumn<QList<Record>>("records");

    const QString longestName = u"Главный бухгалтер Иванова-Петрова Анна Сергеевна!"_s + u"Ж"_s;
    // The name is built to exactly 50 characters; this check guards that length if the text is
    // edited.
    QVERIFY(longestName.size() == 50);
    // Balance -234567900123.4567 and debt -123456789012.3456, the widest figures the rows give.
    const QList<Record> widest{{u"-123456789012.3456"_s, true}, {u"-111111111111.1111"_s, false}};
    QTest::newRow("short name, small figures") << u"Admin"_s << QList<Record>{{u"1500.5"_s, false}, {u"-200"_s, true}};
    QTest::newRow("short name, 12-digit figures") << u"Admin"_s << widest;
    QTest::newRow("50-character name, small figures") << longestName << QList<Record>{{u"-25000"_s, true}};
    QTest::newRow("50-character name, 12-digit figures") << longestName << widest;
    QTest::newRow("positive 12-digit figures")
        << longestName << QList<Record>{{u"888888888888.8888"_s, true}, {u"100000000000.0001"_s, false}};
}

void BalanceLineTest::figuresStayInsideTheLabel()
{
    QFETCH(QString, userName);
    QFETCH(QList<Record>, records);

    QLocale::setDefault(QLocale(u"ru_RU"_s));
    LedgerFixture ledger(1, userName);
    // The expected sums are built while inserting, so the label can be asked where each figure, as
    // shown, lies.
    db::Currency debt;
    db::Currency balance;
    for (const Record &record : records) {
        add(ledger, record);
        const db::Currency amount = db::Currency::fromString(record.amount, QLocale::c());
        balance += amount;
        if (record.isDebt)
            debt += amount;
    }
    PursoForm->UpdateBalans();

    LinkLabel *label = statusText();
    // The label must keep this fixed size, so long text has to fit inside it rather than make it
    // grow.
    QCOMPARE(label->size(), QSize(274, 29));
    const QRectF inside(label->rect());
    const QStringList lines = label->plainText().split(u'\n');
    QCOMPARE(lines.size(), 2);
    for (const QString &figure : {balance.toString(), debt.toString()}) {
        // The ": " prefix ties the search to the figure after a colon, not to the same digits
        // found elsewhere in the text.
        const QRectF bounds = label->textBounds(u": "_s + figure);
        QVERIFY2(!bounds.isEmpty() && inside.contains(bounds), qPrintable(figure));
    }
    // The name is shortened only as far as its line needs.
    const QString shownName = lines.first().mid(u"Вы вошли как "_s.size());
    // Either the whole name, or a prefix of it ending in an ellipsis.
    QVERIFY(shownName == userName || (shownName.endsWith(u'…') && userName.startsWith(shownName.chopped(1))));
    QVERIFY(inside.contains(label->textBounds(lines.first())));
    // Whatever the label does to fit the text, its stretch must not drop below
    // LinkLabel::MinimumStretch.
    QVERIFY(label->stretch() >= LinkLabel::MinimumStretch);
}

void BalanceLineTest::followsNewRecordsAtOnce()
{
    LedgerFixture ledger;
    PursoForm->UpdateBalans();
    add(ledger, {u"10"_s, false});
    // The second call must read the table again; reusing the first result would still show 0.
    PursoForm->UpdateBalans();
    QCOMPARE(statusText()->plainText(), u"Вы вошли как Admin\nБаланс: 10"_s);
}

void BalanceLineTest::failedRequeryKeepsTheLine()
{
    LedgerFixture ledger;
    PursoForm->UpdateBalans();
    const QString before = statusText()->text();
    // Changing the name before the failing query shows that nothing, not even the name, is written
    // to the label when the query throws.
    PursoForm->UserName = u"Кассир"_s;
    ledger.connect()->execute(u"DROP TABLE MoneyTable"_s);
    QVERIFY_THROWS_EXCEPTION(db::DbError, PursoForm->UpdateBalans());
    QCOMPARE(statusText()->text(), before);
}

// The text of the wait window shown while the main window is made, or nothing.
QString BalanceLineTest::waitShownWhileMaking()
{
    QString shown;
    // A zero-delay timer fires at the first event processing, which may come inside the TPursoForm
    // constructor. It records the text of any wait window visible at that moment.
    QTimer::singleShot(0, this, [&shown] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *notice = qobject_cast<TWaitForm *>(window); notice && notice->isVisible())
                shown = notice->text();
    });
    delete PursoForm;
    PursoForm = new TPursoForm;
    // Later tests expect the user Admin in the status line.
    PursoForm->UserName = u"Admin"_s;
    // If the constructor processed no events, the timer fires here, finds no wait window and
    // leaves the string empty.
    QCoreApplication::processEvents();
    return shown;
}

// A file made before the balance index existed gets it when the main window opens it, with a
// window that says so meanwhile, and the line reads the same sums with it as without it.
void BalanceLineTest::sameBalanceBeforeAndAfterTheIndexIsAdded()
{
    LedgerFixture ledger;
    auto check = ledger.connect();
    const QString indexCount = u"SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = ?"_s;
    const db::Value indexName(QString::fromUtf16(BalanceIndex::Name));
    // Dropping the index makes the fixture's file look like one made before the index existed.
    check->execute(u"DROP INDEX "_s + QString::fromUtf16(BalanceIndex::Name));
    const QList<Record> records = {{u"1500.5"_s, false}, {u"-200"_s, true}, {u"0.0001"_s, true},
                                   {u"-99.9999"_s, false}, {u"0"_s, false}, {u"300"_s, true}};
    for (const Record &record : records)
        add(ledger, record);
    // 1500.5 - 200 + 0.0001 - 99.9999 + 0 + 300 = 1500.5002, and the debts -200 + 0.0001 + 300 =
    // 100.0001.
    const QString expected = u"Вы вошли как Admin\nБаланс: 1500.5002 в т.ч. сумма займов: 100.0001"_s;

    PursoForm->UpdateBalans();
    QCOMPARE(statusText()->plainText(), expected);
    // UpdateBalans alone does not add the index; only making the main window does.
    QCOMPARE(TestDatabase::scalar(check.get(), indexCount, {indexName}), u"0"_s);

    QVERIFY(waitShownWhileMaking().contains(u"строится индекс для строки баланса"_s));
    // The wait for the index must not leave an override cursor behind.
    QVERIFY(!QGuiApplication::overrideCursor());
    QCOMPARE(TestDatabase::scalar(check.get(), indexCount, {indexName}), u"1"_s);
    PursoForm->UpdateBalans();
    QCOMPARE(statusText()->plainText(), expected);
    add(ledger, {u"-0.5"_s, false});
    PursoForm->UpdateBalans();
    // The new row of -0.5 lowers the balance to 1500.0002 and leaves the debt as it was.
    QCOMPARE(statusText()->plainText(), u"Вы вошли как Admin\nБаланс: 1500.0002 в т.ч. сумма займов: 100.0001"_s);
    // A file that already has the index gets no wait window.
    QCOMPARE(waitShownWhileMaking(), QString());
}

// QTEST_MAIN builds a QApplication, which the widgets need.
QTEST_MAIN(BalanceLineTest)
#include "BalanceLineTest.moc"
