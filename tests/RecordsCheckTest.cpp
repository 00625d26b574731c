#include "RecordsCheck.h"

#include "BalanceIndex.h"
#include "Connection.h"
#include "CurrencyEdit.h"
#include "DbError.h"
#include "LedgerFixture.h"
#include "LookupComboBox.h"
#include "ModalAnswerer.h"
#include "PageWalk.h"
#include "SlicedRead.h"
#include "Statement.h"
#include "TInOutForm.h"
#include "TPursoForm.h"
#include "TestDatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

const QString Insert = u"INSERT INTO MoneyTable (BillNo, WhoID, ClientID, PartnerID, Data, qMoney, CategoryID, isDebt) "
                       u"VALUES ('added', 1, 0, 0, '2026-12-14', 10000, 1, 0)"_s;

// The records added by Insert, read past the damaged middle of the file by their rowids.
qint64 addedRecords(const QString &path, int recordsBefore)
{
    auto connection = TestDatabase::connect(path);
    return TestDatabase::scalar(connection.get(), u"SELECT count(*) FROM MoneyTable WHERE rowid > ? AND BillNo = 'added'"_s,
                                {recordsBefore}).toLongLong();
}

} // namespace

// The records check reads in slices, each a read transaction of its own: the user's writes wait
// for one slice at most, closing the program stops it within one, and once it has found the file
// damaged no write goes in, not even one that was waiting for it.
class RecordsCheckTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void aWriteDuringTheCheckWaitsForOneSliceAtMost();
    void stoppingEndsTheCheckWithinOneSlice();
    void aWriteWaitingWhenDamageIsFoundIsRefused();
    void anEntryIsSavedBeforeTheDamageOrRefused();
    void slicesReadEveryEntry_data();
    void slicesReadEveryEntry();
    void sumsAreTheBalanceQuerys();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void RecordsCheckTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(u"base.money2"_s);
}

// Each slice holds the file for 20 ms, as a slow disk would: a write of another connection lands
// after the slice it met, or the next one at worst (begun before the write asked for the file),
// while the check goes on.
void RecordsCheckTest::aWriteDuringTheCheckWaitsForOneSliceAtMost()
{
    TestDatabase::make(m_path);
    TestDatabase::addRecords(m_path, 20000);
    auto writer = TestDatabase::connect(m_path);

    std::atomic<int> slices = 0;
    std::atomic<bool> slow = true;
    RecordsCheck check(m_path);
    QSignalSpy finished(&check, &RecordsCheck::finished);
    check.setInSlice([&] {
        ++slices;
        if (slow)
            QThread::msleep(20);
    });
    check.start();
    QTRY_VERIFY(slices >= 3);

    const int before = slices;
    QCOMPARE(writer->execute(Insert), 1);
    const int after = slices;
    QVERIFY(check.isRunning());
    QVERIFY2(after - before <= 2, qPrintable(u"the write waited for %1 slices"_s.arg(after - before)));

    slow = false;
    QVERIFY(finished.wait(20000));
}

void RecordsCheckTest::stoppingEndsTheCheckWithinOneSlice()
{
    TestDatabase::make(m_path);
    TestDatabase::addRecords(m_path, 20000);
    std::atomic<int> slices = 0;
    auto check = std::make_unique<RecordsCheck>(m_path);
    QSignalSpy finished(check.get(), &RecordsCheck::finished);
    QSignalSpy balance(check.get(), &RecordsCheck::balanceRead);
    QSignalSpy failed(check.get(), &RecordsCheck::failed);
    check->setInSlice([&] {
        ++slices;
        QThread::msleep(20);
    });
    check->start();
    QTRY_VERIFY(slices >= 2);

    const int before = slices;
    check->stop();
    QVERIFY(!check->isRunning());
    QVERIFY(slices - before <= 1);
    // The program closing deletes a check that has been stopped, or is running.
    check->start();
    QTRY_VERIFY(slices >= before + 3);
    check.reset();
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);
    QCOMPARE(balance.count(), 0);
    QCOMPARE(failed.count(), 0);
}

// A writer of another connection starts in every slice and waits for it: the writes land between
// slices until the slice that finds the damage, whose waiting write is refused.
void RecordsCheckTest::aWriteWaitingWhenDamageIsFoundIsRefused()
{
    constexpr int Records = 3000;
    TestDatabase::makeWithDamagedRecords(m_path, Records);

    struct Write
    {
        bool saved;
        QString refusal;
    };
    QList<Write> writes;
    QSemaphore go;
    std::atomic<bool> checkEnded = false;
    std::thread writer([&] {
        auto connection = TestDatabase::connect(m_path);
        while (!checkEnded || go.available() > 0) {
            if (!go.tryAcquire(1, 10))
                continue;
            try {
                writes.append(Write{connection->execute(Insert) == 1, {}});
            } catch (const db::DbError &error) {
                writes.append(Write{false, error.message()});
            }
        }
    });

    RecordsCheck check(m_path);
    QSignalSpy damage(&check, &RecordsCheck::damageFound);
    check.setInSlice([&] {
        go.release();
        QThread::msleep(30);
    });
    check.start();
    QVERIFY(damage.wait(30000));
    checkEnded = true;
    writer.join();

    QVERIFY(writes.size() >= 2);
    QVERIFY2(!writes.constLast().saved && writes.constLast().refusal.contains(u"повреждён"_s),
             qPrintable(writes.constLast().refusal));
    const auto firstRefused = std::find_if(writes.cbegin(), writes.cend(), [](const Write &w) { return !w.saved; });
    QVERIFY(std::none_of(firstRefused, writes.cend(), [](const Write &w) { return w.saved; }));
    const qint64 saved = std::count_if(writes.cbegin(), writes.cend(), [](const Write &w) { return w.saved; });
    QCOMPARE(addedRecords(m_path, Records), saved);
}

// The same through the entry window, pressed in every slice of the check: "успешно" is shown
// only for records that are in the file, and never once the damage has been shown.
void RecordsCheckTest::anEntryIsSavedBeforeTheDamageOrRefused()
{
    constexpr int Records = 3000;
    LedgerFixture ledger;
    TestDatabase::addRecords(ledger.databasePath(), Records);
    {
        auto connection = ledger.connect();
        const qint64 pages = TestDatabase::scalar(connection.get(), u"PRAGMA page_count"_s).toLongLong();
        connection.reset();
        TestDatabase::damagePage(ledger.databasePath(), pages / 2);
    }
    ModalAnswerer answerer;
    TInOutForm entry;
    InOutForm = &entry;
    const auto forgetEntry = qScopeGuard([] { InOutForm = nullptr; });
    entry.Tag = 1;
    entry.show();

    QSemaphore sliceBegun;
    RecordsCheck check(ledger.databasePath());
    QSignalSpy damage(&check, &RecordsCheck::damageFound);
    check.setInSlice([&] {
        sliceBegun.release();
        QThread::msleep(30);
    });
    check.start();
    while (check.isRunning() || sliceBegun.available() > 0) {
        if (!sliceBegun.tryAcquire(1, 10))
            continue;
        entry.findChild<LookupComboBox *>(u"CategoriesComboBox"_s)->setText(u"Продажи"_s);
        entry.findChild<CurrencyEdit *>(u"qMoneyCxCurrencyEdit"_s)->setValue(db::Currency::fromWhole(1));
        entry.findChild<QPushButton *>(u"AddBtn"_s)->click();
    }
    QCOMPARE(damage.count(), 1);

    const QStringList texts = answerer.texts();
    const qsizetype firstRefusal = texts.indexOf(QRegularExpression(u".*повреждён.*"_s));
    QVERIFY2(firstRefusal >= 0, qPrintable(texts.join(u" | ")));
    QVERIFY2(!texts.mid(firstRefusal).contains(u"Информацмя успешно сохранена."_s), qPrintable(texts.join(u" | ")));
    auto connection = ledger.connect();
    QCOMPARE(TestDatabase::scalar(connection.get(), u"SELECT count(*) FROM MoneyTable WHERE rowid > ?"_s, {Records}).toLongLong(),
             texts.count(u"Информацмя успешно сохранена."_s));
}

void RecordsCheckTest::slicesReadEveryEntry_data()
{
    QTest::addColumn<QString>("index");
    QTest::newRow("the balance index: two flags, amounts repeated") << QString::fromUtf16(BalanceIndex::Create);
    QTest::newRow("a text with nulls and repeats") << u"CREATE INDEX Bills ON MoneyTable (BillNo)"_s;
    QTest::newRow("two columns with nulls") << u"CREATE INDEX BillClient ON MoneyTable (BillNo, ClientID)"_s;
    QTest::newRow("a collation of the index's own") << u"CREATE INDEX BillsNoCase ON MoneyTable (BillNo COLLATE NOCASE)"_s;
    QTest::newRow("a descending column, read whole") << u"CREATE INDEX BillsDown ON MoneyTable (BillNo DESC, ClientID)"_s;
}

// Each slice goes on from the last entry of the one before, by key and then rowid: nothing is
// left out or read twice, whatever the keys' nulls, repeats and collation.
void RecordsCheckTest::slicesReadEveryEntry()
{
    QFETCH(QString, index);
    TestDatabase::make(m_path);
    auto connection = TestDatabase::connect(m_path);
    connection->execute(u"DROP INDEX "_s + QString::fromUtf16(BalanceIndex::Name));
    connection->execute(u"BEGIN"_s);
    for (int i = 0; i < 3000; ++i) {
        const db::Value bill = i % 7 == 0 ? db::Value() : db::Value(u"%1b%2"_s.arg(i % 2 ? u"B" : u"b").arg(i % 13));
        const db::Value client = i % 3 == 0 ? db::Value() : db::Value(i % 5);
        connection->execute(u"INSERT INTO MoneyTable (BillNo, WhoID, ClientID, PartnerID, Data, qMoney, CategoryID, isDebt) "
                            u"VALUES (?, 1, ?, 0, '2026-01-01', ?, 1, ?)"_s,
                            {bill, client, db::Currency::fromUnits(i % 11), i % 2 == 0});
    }
    connection->execute(u"COMMIT"_s);
    connection->execute(index);
    const QString name = db::PageWalk::indexes(*connection, u"MoneyTable"_s).constFirst();

    // Slowed, so that each slice ends after its first rows: many slices, many keys to go on from.
    db::SlicedRead read(*connection, nullptr);
    read.setInSlice([] { QThread::msleep(db::SlicedRead::SliceMs + 1); });
    QVERIFY(read.readTable(u"MoneyTable"_s));
    QCOMPARE(read.rowsRead(), 3000);
    QCOMPARE(read.slices(), 3000 / 32 + 1);
    QVERIFY(read.readIndex(u"MoneyTable"_s, name));
    if (index.contains(u"DESC"_s)) {
        QCOMPARE(read.slices(), 1);
    } else {
        QCOMPARE(read.rowsRead(), 3000);
        QCOMPARE(read.slices(), 3000 / 32 + 1);
    }
}

// The first balance line's sums, added up from the rows, are those of the balance query.
void RecordsCheckTest::sumsAreTheBalanceQuerys()
{
    TestDatabase::make(m_path);
    TestDatabase::addRecords(m_path, 500);
    auto connection = TestDatabase::connect(m_path);
    connection->execute(u"UPDATE MoneyTable SET isDebt = 1, qMoney = -qMoney * 3 WHERE rowid % 4 = 0"_s);
    const auto sum = [&](int isDebt) {
        db::Statement query(connection->handle(), u"SELECT sum(qMoney) FROM MoneyTable WHERE isDebt = ?"_s);
        query.bindAll({isDebt});
        query.step();
        return query.integer(0);
    };
    const qint64 debt = sum(1);
    const qint64 other = sum(0);
    QVERIFY(debt < 0 && other > 0);

    RecordsCheck check(m_path);
    QSignalSpy balance(&check, &RecordsCheck::balanceRead);
    QSignalSpy finished(&check, &RecordsCheck::finished);
    check.start();
    QVERIFY(finished.wait(10000));
    QCOMPARE(balance.count(), 1);
    QCOMPARE(balance.constFirst().at(0).toLongLong(), debt);
    QCOMPARE(balance.constFirst().at(1).toLongLong(), other);
}

QTEST_MAIN(RecordsCheckTest)
#include "RecordsCheckTest.moc"
