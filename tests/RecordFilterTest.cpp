/*
 * Builds one temporary database with six known records for the whole run, opens a fresh Table over
 * MoneyTable before each test, and checks filter text against it. The tests cover which bills a
 * filter selects, that text the table rejects throws DbError and leaves the previous filter in
 * force, and that turning filtering off shows every record while keeping the text. Bills are one
 * letter each, so a selection reads as a string such as "acdf".
 */
#include "Connection.h"
#include "DbError.h"
#include "Table.h"
#include "TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace db;

// Records: bill number, WhoID, CategoryID, ClientID (-1: none), PartnerID, date, amount, debt.
struct Record
{
    const char16_t *bill;
    int who, category, client, partner;
    QDate date;
    qint64 amount;
    bool debt;
};

// A client or partner of -1 is stored as NULL, so record e has neither, while record d has 0 for
// both.
const Record Records[] = {
    {u"a", 3, 5, 2, 7, QDate(2011, 2, 1), 1000, true},
    {u"b", 3, 5, 2, 7, QDate(2011, 2, 28), 2000, false},
    {u"c", 3, 5, 2, 7, QDate(2011, 3, 1), 3000, true},
    {u"d", 1, 5, 0, 0, QDate(2011, 2, 10), -4000, true},
    {u"e", 3, 4, -1, -1, QDate(2011, 1, 31), 5000, false},
    {u"f", 3, 5, 2, 7, QDate(2011, 2, 15), 6000, true},
};

class RecordFilterTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void selects_data();
    void selects();
    void badTextKeepsThePreviousFilter_data();
    void badTextKeepsThePreviousFilter();
    void filteredOffShowsAll();

private:
    QString shownBills();
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Table> m_money;
};

void RecordFilterTest::initTestCase()
{
    // The filters write dates as day.month.year; the default locale is set for the whole run and
    // put back to C in cleanupTestCase.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_dir = std::make_unique<QTemporaryDir>();
    const QString path = m_dir->filePath(u"base.money2"_qs);
    TestDatabase::make(path);
    m_connection = TestDatabase::connect(path);
    for (const Record &r : Records) {
        const Value client = r.client < 0 ? Value() : Value(r.client);
        const Value partner = r.partner < 0 ? Value() : Value(r.partner);
        m_connection->execute(u"INSERT INTO MoneyTable (BillNo, WhoID, CategoryID, ClientID, PartnerID, Data, qMoney, isDebt) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_qs,
                              {QString::fromUtf16(r.bill), r.who, r.category, client, partner, r.date,
                               Currency::fromUnits(r.amount), r.debt});
    }
}

void RecordFilterTest::cleanupTestCase()
{
    QLocale::setDefault(QLocale::c());
}

void RecordFilterTest::init()
{
    // Rebuilt before every test so each starts unfiltered, whatever the test before it left set.
    m_money = std::make_unique<Table>(m_connection.get(), u"MoneyTable"_qs);
    m_money->open();
}

QString RecordFilterTest::shownBills()
{
    QString bills;
    // Walks the table from its first row, so the expected strings also fix the order: the rows
    // come back in the order they were inserted.
    for (m_money->first(); !m_money->eof(); m_money->next())
        bills += m_money->fieldByName(u"BillNo"_qs).asString();
    return bills;
}

void RecordFilterTest::selects_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("bills");
    QTest::newRow("empty") << u""_qs << u"abcdef"_qs;
    QTest::newRow("debt ticked") << u"isDebt = 1"_qs << u"acdf"_qs;
    QTest::newRow("person, debt cleared") << u"WhoID = 3 AND isDebt = 0"_qs << u"be"_qs;
    // Category 5 drops e and the date limit drops c, made on 1 March, leaving a, b, d and f.
    QTest::newRow("category and last date") << u"CategoryID = 5 AND Data <= '28.02.2011'"_qs << u"abdf"_qs;
    // Person 3, category 5, client 2 and partner 7 keep a, b, c and f; February keeps a, b and f;
    // the debt flag keeps a and f.
    QTest::newRow("all seven") << u"WhoID = 3 AND CategoryID = 5 AND ClientID = 2 AND PartnerID = 7 AND "
                                  "Data >= '01.02.2011' AND Data <= '28.02.2011' AND isDebt = 1"_qs << u"af"_qs;
    QTest::newRow("first date after last") << u"Data >= '01.03.2011' AND Data <= '01.02.2011'"_qs << u""_qs;
    // Only d has client 0; e's NULL client matches no comparison.
    QTest::newRow("client 0 and no client never match") << u"ClientID = 0"_qs << u"d"_qs;
    QTest::newRow("negative amounts") << u"qMoney < 0"_qs << u"d"_qs;
    // The upper-case 'E' selects bill e, so this comparison of text ignores case.
    QTest::newRow("text") << u"BillNo = 'E'"_qs << u"e"_qs;
    QTest::newRow("column in brackets") << u"[WhoID] = 1"_qs << u"d"_qs;
    // Inside quotes a doubled apostrophe stands for one, so the 100000 x's, the apostrophe and "
    // AND x" are all one value, which no bill has.
    QTest::newRow("long text with apostrophes") << u"BillNo = '"_qs + QString(100000, u'x') + u"'' AND x'"_qs << u""_qs;
}

void RecordFilterTest::selects()
{
    QFETCH(QString, filter);
    QFETCH(QString, bills);
    m_money->setFilter(filter);
    m_money->setFiltered(!filter.isEmpty());
    QCOMPARE(shownBills(), bills);
    // Each bill is one character, so the count of records equals the length of the expected
    // string.
    QCOMPARE(m_money->recordCount(), bills.size());
}

void RecordFilterTest::badTextKeepsThePreviousFilter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("unknown column") << u"Nobody = 1"_qs << u"Nobody"_qs;
    QTest::newRow("half a date") << u"Data >= '01.02.'"_qs << u"01.02."_qs;
    QTest::newRow("no value") << u"WhoID = "_qs << u"WhoID"_qs;
    QTest::newRow("sql in a value") << u"WhoID = 3; DROP TABLE MoneyTable"_qs << u"DROP"_qs;
    QTest::newRow("text for a number") << u"WhoID = 'x'"_qs << u"WhoID"_qs;
    QTest::newRow("bracket not closed") << u"[WhoID = 3"_qs << u"скобка"_qs;
    QTest::newRow("bracket not opened") << u"isDebt = 1 AND WhoID] = 3"_qs << u"скобка"_qs;
    QTest::newRow("apostrophe not closed") << u"BillNo = 'E"_qs << u"апостроф"_qs;
    QTest::newRow("two comparisons in one") << u"WhoID = 3 = 4"_qs << u"WhoID = 3 = 4"_qs;
    QTest::newRow("huge text, message cut") << u"Nobody = '"_qs + QString(1000000, u'x') + u"'"_qs
                                           << u"Nobody"_qs;
}

void RecordFilterTest::badTextKeepsThePreviousFilter()
{
    QFETCH(QString, filter);
    QFETCH(QString, mentions);
    // This earlier filter keeps b and e, the records without the debt flag; it is what must
    // survive the rejected text.
    m_money->setFilter(u"isDebt = 0"_qs);
    m_money->setFiltered(true);
    try {
        m_money->setFilter(filter);
        // Reached only if setFilter accepts the text, which fails the row.
        QFAIL("accepted");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(mentions), qPrintable(e.message()));
        // The message quotes the text once, and no more of it than a box can show.
        QVERIFY2(e.message().size() < 400, qPrintable(e.message().left(400)));
    }
    QCOMPARE(m_money->filter(), u"isDebt = 0"_qs);
    QCOMPARE(shownBills(), u"be"_qs);
}

void RecordFilterTest::filteredOffShowsAll()
{
    m_money->setFilter(u"isDebt = 1"_qs);
    m_money->setFiltered(true);
    m_money->setFiltered(false);
    // The text is kept even though it no longer limits the rows.
    QCOMPARE(m_money->filter(), u"isDebt = 1"_qs);
    QCOMPARE(shownBills(), u"abcdef"_qs);
}

QTEST_GUILESS_MAIN(RecordFilterTest)
#include "RecordFilterTest.moc"
