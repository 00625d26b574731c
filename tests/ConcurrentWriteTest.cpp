#include "Query.h"
#include "TestDatabase.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Two programs writing into one file at the same time wait for each other; none loses a row.
class ConcurrentWriteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void twoWritersLoseNothing();
};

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

QTEST_GUILESS_MAIN(ConcurrentWriteTest)
#include "ConcurrentWriteTest.moc"
