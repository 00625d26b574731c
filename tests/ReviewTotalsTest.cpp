/*
 * Tests ReviewTotals against a fixture ledger. Rows are written into MoneyTable through their own
 * connection, and then two db::Table objects on MoneyTable are handed to ReviewTotals:
 * m_moneyTable acts as the grid, whose filter and position the summing must respect, and
 * m_summMoneyTable is the table that compute fills and leaves closed. compute yields the Sums, and
 * lines turns them into the text that show puts in a modal MemoMessage. The tests check the sums
 * across filters and amounts, the formatted lines, that fresh rows are read, the window itself,
 * and that a filter the database rejects throws before any window opens.
 */
#include "ReviewTotals.h"

#include "Connection.h"
#include "DbError.h"
#include "LedgerFixture.h"
#include "MemoMessage.h"
#include "TPursoForm.h"
#include "Table.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

struct Record
{
    // Parsed with the C locale in add, so the text must use a dot whatever the default locale is.
    QString amount; ///< with a dot
    // A debt row counts toward credit when its amount is positive and toward loans when it is
    // negative, as the expected figures in sums_data show.
    bool isDebt = false;
    int categoryId = 1;
};

// Inserts every record with WhoID 1 and one fixed date, so that only the amount, the debt flag and
// the category differ between rows.
void add(const LedgerFixture &ledger, const QList<Record> &records)
{
    auto connection = ledger.connect();
    for (const Record &record : records) {
        connection->execute(u"INSERT INTO MoneyTable (WhoID, Data, qMoney, CategoryID, isDebt) VALUES (?, ?, ?, ?, ?)"_s,
                            {db::Value(1), db::Value(QDate(2024, 3, 1)),
                             db::Value(db::Currency::fromString(record.amount, QLocale::c())),
                             db::Value(record.categoryId), db::Value(record.isDebt)});
    }
}

// Adds up to income 130 (100 + 30 + 0), of which credit 30, and expenses 25.5, of which loans
// 25.5, giving a balance of 130 − 25.5 = 104.5.
const QList<Record> WorkedExample = {{u"100"_s}, {u"-25.5"_s, true}, {u"30"_s, true}, {u"0"_s}};

} // namespace

// Needed so that QTest::addColumn can hold a QList<Record> column in sums_data.
Q_DECLARE_METATYPE(QList<Record>)

class ReviewTotalsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void workedExampleLines();
    void sums_data();
    void sums();
    void readsTheDatabaseAfresh();
    void showsTheSummaryWindow();
    void rejectedFilterShowsNoWindow();

private:
    // Made before the two tables in init and released after them in cleanup.
    std::unique_ptr<LedgerFixture> m_ledger;
    std::unique_ptr<db::Table> m_moneyTable;
    std::unique_ptr<db::Table> m_summMoneyTable;
};

void ReviewTotalsTest::init()
{
    m_ledger = std::make_unique<LedgerFixture>();
    // The table playing the grid. It is opened, filtered or moved by each test before compute
    // reads it.
    m_moneyTable = std::make_unique<db::Table>(PursoForm->MainADOConnection, u"MoneyTable"_s);
    // A second table on the same connection and table name. The tests check that compute copies
    // the grid's filter state into it and leaves it inactive.
    m_summMoneyTable = std::make_unique<db::Table>(PursoForm->MainADOConnection, u"MoneyTable"_s);
}

void ReviewTotalsTest::cleanup()
{
    m_summMoneyTable.reset();
    m_moneyTable.reset();
    m_ledger.reset();
    // Puts back the C locale, because workedExampleLines and showsTheSummaryWindow format with the
    // default locale.
    QLocale::setDefault(QLocale::c());
}

void ReviewTotalsTest::workedExampleLines()
{
    // Makes the numbers come out with a decimal comma, for example 25,5.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    add(*m_ledger, WorkedExample);
    m_moneyTable->open();

    const QStringList lines = ReviewTotals::lines(ReviewTotals::compute(m_summMoneyTable.get(), m_moneyTable.get()));

    const QString rule(67, u'-');
    QCOMPARE(lines, QStringList({u"\t\tОбщая сводка"_s, rule, u"Доходы\t\t\t\t130"_s, u"\t...из них кредит\t\t30"_s,
                                 u"Расходы\t\t\t\t25,5"_s, u"\t...из них ссуда\t\t25,5"_s, rule,
                                 u"Баланс\t\t\t\t104,5"_s}));
}

void ReviewTotalsTest::sums_data()
{
    QTest::addColumn<QList<Record>>("records");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("filtered");
    // Expenses and loans are expected as positive figures even though their rows hold negative
    // amounts.
    QTest::addColumn<QStringList>("figures"); // income, credit, expenses, loans, balance

    const QList<Record> twoCategories = {{u"100"_s, false, 1}, {u"-40"_s, true, 2}, {u"7.5"_s, true, 2}};

    QTest::newRow("nothing to add up") << QList<Record>{} << QString() << false
                                       << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    // The filter is valid but matches no row, so every figure stays at zero.
    QTest::newRow("filter lets nothing through") << twoCategories << u"CategoryID = 5"_s << true
                                                 << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
    QTest::newRow("filter applies") << twoCategories << u"CategoryID = 2"_s << true
                                    << QStringList{u"7.5"_s, u"7.5"_s, u"40"_s, u"40"_s, u"-32.5"_s};
    // The filter uses different letter case from the column names and tests the amount as well as
    // the flag, so only the 7.5 debt row remains. That gives income and credit 7.5, nothing on the
    // expense side, and a balance of 7.5.
    QTest::newRow("terms on the amount and the flag, any case")
        << twoCategories << u"qmoney >= 0 AND ISDEBT = 1 AND CategoryID = 2"_s << true
        << QStringList{u"7.5"_s, u"7.5"_s, u"0"_s, u"0"_s, u"7.5"_s};
    // The filter text is set but switched off, so all three rows count: income 100 + 7.5, expenses
    // 40, and a balance of 107.5 − 40 = 67.5.
    QTest::newRow("stale filter text switched off") << twoCategories << u"CategoryID = 2"_s << false
                                                    << QStringList{u"107.5"_s, u"7.5"_s, u"40"_s, u"40"_s, u"67.5"_s};
    // Checks that 0.1 + 0.2 formats as exactly 0.3.
    QTest::newRow("fractions add exactly") << QList<Record>{{u"0.1"_s}, {u"0.2"_s}} << QString() << false
                                           << QStringList{u"0.3"_s, u"0"_s, u"0"_s, u"0"_s, u"0.3"_s};
    // Checks four decimal places: 12.3456 − 0.0001 = 12.3455.
    QTest::newRow("four places kept") << QList<Record>{{u"12.3456"_s, true}, {u"-0.0001"_s}} << QString() << false
                                      << QStringList{u"12.3456"_s, u"12.3456"_s, u"0.0001"_s, u"0"_s, u"12.3455"_s};
    QTest::newRow("zero amount with the debt flag") << QList<Record>{{u"0"_s, true}} << QString() << false
                                                    << QStringList{u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s};
}

void ReviewTotalsTest::sums()
{
    QFETCH(QList<Record>, records);
    QFETCH(QString, filter);
    QFETCH(bool, filtered);
    QFETCH(QStringList, figures);

    add(*m_ledger, records);
    m_moneyTable->open();
    m_moneyTable->setFilter(filter);
    m_moneyTable->setFiltered(filtered);

    const ReviewTotals::Sums sums = ReviewTotals::compute(m_summMoneyTable.get(), m_moneyTable.get());
    const QLocale c = QLocale::c();
    QCOMPARE((QStringList{sums.income.toString(c), sums.credit.toString(c), sums.expenses.toString(c),
                          sums.loans.toString(c), sums.balance().toString(c)}),
             figures);
    // compute must leave the summing table with the grid's filter text and switch, and closed.
    QCOMPARE(m_summMoneyTable->filter(), filter);
    QCOMPARE(m_summMoneyTable->filtered(), filtered);
    QVERIFY(!m_summMoneyTable->isActive());
}

// A record that another connection adds after the grid was filled counts, and the grid's
// own position stays where it was.
void ReviewTotalsTest::readsTheDatabaseAfresh()
{
    add(*m_ledger, {{u"10"_s}, {u"20"_s}});
    m_moneyTable->open();
    // Moves the grid to its last row so the test can check that compute does not move it.
    m_moneyTable->last();
    ReviewTotals::compute(m_summMoneyTable.get(), m_moneyTable.get());

    // Added after the grid was opened. The grid is never reopened, so its row count stays at 2
    // while the sums include this row.
    add(*m_ledger, {{u"-5"_s}});
    const ReviewTotals::Sums sums = ReviewTotals::compute(m_summMoneyTable.get(), m_moneyTable.get());
    QCOMPARE(sums.income, db::Currency::fromWhole(30));
    QCOMPARE(sums.expenses, db::Currency::fromWhole(5));
    QCOMPARE(m_moneyTable->recordCount(), 2);
    QCOMPARE(m_moneyTable->recNo(), 1);
}

void ReviewTotalsTest::showsTheSummaryWindow()
{
    add(*m_ledger, WorkedExample);
    m_moneyTable->open();
    QWidget owner;

    QString title;
    QSize size;
    QString text;
    bool hasIcon = false;
    // Runs once the modal window's own event loop is running inside show. If no MemoMessage is
    // active at that point the captured values stay empty and the checks below fail.
    QTimer::singleShot(0, this, [&] {
        auto *window = qobject_cast<MemoMessage *>(QApplication::activeModalWidget());
        if (!window)
            return;
        title = window->windowTitle();
        size = window->size();
        text = window->findChild<QPlainTextEdit *>(u"Memo"_s)->toPlainText();
        hasIcon = window->findChild<QLabel *>(u"Icon"_s) != nullptr;
        // Clicking OK ends the modal loop so that show returns.
        window->findChild<QPushButton *>(u"OkButton"_s)->click();
    });
    ReviewTotals::show(&owner, m_summMoneyTable.get(), m_moneyTable.get());

    QCOMPARE(title, u"Результат"_s);
    QCOMPARE(size, QSize(360, 230));
    // The memo must hold the lines of the same sums, joined with newlines.
    QCOMPARE(text, ReviewTotals::lines(ReviewTotals::compute(m_summMoneyTable.get(), m_moneyTable.get())).join(u'\n'));
    QVERIFY(hasIcon);
    // The window must not be left behind as a child of its owner once show returns.
    QVERIFY(owner.findChildren<QDialog *>().isEmpty());
}

void ReviewTotalsTest::rejectedFilterShowsNoWindow()
{
    add(*m_ledger, WorkedExample);
    // The grid is never opened here. The filter names a column that does not exist.
    m_moneyTable->setFilter(u"NoSuchColumn = 1"_s);
    m_moneyTable->setFiltered(true);
    QWidget owner;
    bool windowShown = false;
    // Polls every 10 ms and closes any modal widget, so a window shown by mistake is recorded and
    // cannot block the test.
    QTimer closer;
    connect(&closer, &QTimer::timeout, this, [&] {
        if (QWidget *window = QApplication::activeModalWidget()) {
            windowShown = true;
            window->close();
        }
    });
    closer.start(10);

    QVERIFY_THROWS_EXCEPTION(db::DbError, ReviewTotals::show(&owner, m_summMoneyTable.get(), m_moneyTable.get()));
    QVERIFY(!windowShown);
}

QTEST_MAIN(ReviewTotalsTest)
#include "ReviewTotalsTest.moc"
