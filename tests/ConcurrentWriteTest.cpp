#include "Query.h"
#include "TestDatabase.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

// Two programs writing into one file at the same time wait for each other; none loses a row.
class ConcurrentWriteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoWritersLoseNothing();
    void aWriteWaitingForALockShowsTheWaitCursor();
};

namespace {

const QString Insert = u"INSERT INTO MoneyTable (WhoID, Data, qMoney, CategoryID, isDebt) VALUES (1, ?, ?, 1, 0)"_qs;

int insertOne(db::Connection &connection)
{
    return connection.execute(Insert, {QDate(2026, 1, 1), db::Currency::fromWhole(1)});
}

/// Holds the file locked for `ms` on a thread of its own, as another program writing would.
std::thread holdLocked(const QString &path, int ms)
{
    std::atomic<bool> locked = false;
    std::thread holder([&locked, path, ms] {
        auto connection = TestDatabase::connect(path);
        connection->execute(u"BEGIN EXCLUSIVE"_qs);
        locked = true;
        QThread::msleep(ms);
        connection->execute(u"COMMIT"_qs);
    });
    while (!locked)
        QThread::msleep(1);
    return holder;
}

} // namespace

void ConcurrentWriteTest::twoWritersLoseNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"base.money2"_qs);
    TestDatabase::make(path);
    const QString writer = QCoreApplication::applicationDirPath() + u"/purso-concurrent-writer"_qs;
    QProcess first, second;
    first.start(writer, {path, u"300"_qs, u"A"_qs});
    second.start(writer, {path, u"300"_qs, u"B"_qs});
    QVERIFY(first.waitForFinished(240000));
    QVERIFY(second.waitForFinished(240000));
    QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

    auto connection = TestDatabase::connect(path);
    db::Query count;
    count.setConnection(connection.get());
    count.setSql(u"SELECT substr(BillNo, 1, 1), count(*), count(DISTINCT BillNo) FROM MoneyTable GROUP BY 1"_qs);
    count.open();
    QCOMPARE(count.recordCount(), 2);
    for (count.first(); !count.eof(); count.next()) {
        QCOMPARE(count.field(1).asInteger(), 300);
        QCOMPARE(count.field(2).asInteger(), 300);
    }
}

// The window cannot repaint while the statement waits: the wait cursor says why, until control
// is back in the event loop. A worker thread's wait changes no cursor.
void ConcurrentWriteTest::aWriteWaitingForALockShowsTheWaitCursor()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"base.money2"_qs);
    TestDatabase::make(path);
    auto connection = TestDatabase::connect(path);

    QCOMPARE(insertOne(*connection), 1);
    QVERIFY(!QGuiApplication::overrideCursor());

    std::thread holder = holdLocked(path, 300);
    QCOMPARE(insertOne(*connection), 1);
    holder.join();
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTRY_VERIFY(!QGuiApplication::overrideCursor());

    int changed = 0;
    holder = holdLocked(path, 300);
    std::thread worker([&] {
        auto own = TestDatabase::connect(path);
        changed = insertOne(*own);
    });
    worker.join();
    holder.join();
    QCOMPARE(changed, 1);
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(ConcurrentWriteTest)
#include "ConcurrentWriteTest.moc"
