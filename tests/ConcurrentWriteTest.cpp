#include "InUseLock.h"
#include "Query.h"
#include "TestDatabase.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString writerProgram()
{
    return QCoreApplication::applicationDirPath() + u"/purso-concurrent-writer"_qs;
}

/// A writer that keeps the file open and inserts one record per line it is sent.
class OpenWriter
{
public:
    explicit OpenWriter(const QString &path)
    {
        m_process.start(writerProgram(), {path, u"-"_qs});
        m_open = m_process.waitForReadyRead(60000) && m_process.readLine() == "open\n";
    }
    ~OpenWriter()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(60000);
    }
    bool isOpen() const { return m_open; }
    bool insert(const QByteArray &billNo)
    {
        m_process.write(billNo + '\n');
        return m_process.waitForReadyRead(60000) && m_process.readLine() == "ok\n";
    }

private:
    QProcess m_process;
    bool m_open = false;
};

QStringList billNumbers(const QString &path)
{
    auto connection = TestDatabase::connect(path);
    db::Query bills;
    bills.setConnection(connection.get());
    bills.setSql(u"SELECT BillNo FROM MoneyTable WHERE BillNo IS NOT NULL ORDER BY ID"_qs);
    bills.open();
    QStringList numbers;
    for (bills.first(); !bills.eof(); bills.next())
        numbers << bills.field(0).asString();
    return numbers;
}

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

// Programs writing into one file at the same time wait for each other; none loses a row, and
// none keeps working on a file that another program has replaced.
class ConcurrentWriteTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void twoWritersLoseNothing();
    void twoOpenProgramsWriteInTurn();
    void openingWaitsForTheReplacementAndTakesTheNewFile();
    void closingAnotherConnectionKeepsTheEnginesLocks();
    void aWriteWaitingForALockShowsTheWaitCursor();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
};

void ConcurrentWriteTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_path = m_dir->filePath(u"base.money2"_qs);
    TestDatabase::make(m_path);
    // A wait of an earlier test keeps its wait cursor until the event loop turns.
    QCoreApplication::processEvents();
}

void ConcurrentWriteTest::twoWritersLoseNothing()
{
    QProcess first, second;
    first.start(writerProgram(), {m_path, u"300"_qs, u"A"_qs});
    second.start(writerProgram(), {m_path, u"300"_qs, u"B"_qs});
    QVERIFY(first.waitForFinished(240000));
    QVERIFY(second.waitForFinished(240000));
    QVERIFY2(first.exitCode() == 0, first.readAllStandardError().constData());
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());

    auto connection = TestDatabase::connect(m_path);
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

// Both hold their claim on the file all along, idle in between, and neither stands in the
// other's way; the file cannot be replaced meanwhile.
void ConcurrentWriteTest::twoOpenProgramsWriteInTurn()
{
    OpenWriter first(m_path);
    OpenWriter second(m_path);
    QVERIFY(first.isOpen());
    QVERIFY(second.isOpen());

    for (const QByteArray &billNo : {"A1"_ba, "A2"_ba})
        QVERIFY(first.insert(billNo));
    QCOMPARE(db::InUseLock::exclusive(m_path).state(), db::InUseLock::Busy);
    QVERIFY(second.insert("B1"));
    QVERIFY(first.insert("A3"));
    QVERIFY(second.insert("B2"));

    QCOMPARE(billNumbers(m_path), QStringList({u"A1"_qs, u"A2"_qs, u"B1"_qs, u"A3"_qs, u"B2"_qs}));
}

// A program that starts while the file is being replaced waits, and then works on the new file,
// not on the one it found first.
void ConcurrentWriteTest::openingWaitsForTheReplacementAndTakesTheNewFile()
{
    const QString replacement = m_dir->filePath(u"new.money2"_qs);
    const QString earlier = m_dir->filePath(u"base.money2.bak"_qs);
    TestDatabase::make(replacement);
    const QByteArray earlierBytes = [&] {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    db::InUseLock replacing = db::InUseLock::exclusive(m_path);
    QVERIFY(replacing.isHeld());
    QProcess writer;
    writer.start(writerProgram(), {m_path, u"1"_qs, u"W"_qs});
    QVERIFY(writer.waitForStarted());
    QVERIFY(!writer.waitForFinished(500));

    // The earlier file keeps a name of its own, so that a write into it would show.
    QCOMPARE(::link(QFile::encodeName(m_path).constData(), QFile::encodeName(earlier).constData()), 0);
    QCOMPARE(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(m_path).constData()), 0);
    replacing.release();

    QVERIFY(writer.waitForFinished(60000));
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    QCOMPARE(billNumbers(m_path), QStringList{u"W0"_qs});
    QFile kept(earlier);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), earlierBytes);
}

// The engine's locks belong to the process and go with any descriptor of the file that is
// closed: opening and closing a second connection, or asking for the file exclusively, must not
// close one under the first connection's transaction.
void ConcurrentWriteTest::closingAnotherConnectionKeepsTheEnginesLocks()
{
    auto first = TestDatabase::connect(m_path);
    first->execute(u"BEGIN IMMEDIATE"_qs);
    first->execute(u"INSERT INTO MoneyTable (BillNo, WhoID, Data, qMoney, CategoryID, isDebt) VALUES ('T1', 1, ?, 1, 1, 0)"_qs,
                   {QDate(2026, 12, 1)});
    TestDatabase::connect(m_path).reset();
    QCOMPARE(db::InUseLock::exclusive(m_path).state(), db::InUseLock::Busy);

    QProcess writer;
    writer.start(writerProgram(), {m_path, u"1"_qs, u"W"_qs});
    QVERIFY(writer.waitForStarted());
    QVERIFY(!writer.waitForFinished(500));
    first->execute(u"COMMIT"_qs);
    QVERIFY(writer.waitForFinished(60000));
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    first.reset();
    QCOMPARE(billNumbers(m_path), QStringList({u"T1"_qs, u"W0"_qs}));
}

// The window cannot repaint while the statement waits: the wait cursor says why, until control
// is back in the event loop. A worker thread's wait changes no cursor.
void ConcurrentWriteTest::aWriteWaitingForALockShowsTheWaitCursor()
{
    auto connection = TestDatabase::connect(m_path);

    QCOMPARE(insertOne(*connection), 1);
    QVERIFY(!QGuiApplication::overrideCursor());

    std::thread holder = holdLocked(m_path, 300);
    QCOMPARE(insertOne(*connection), 1);
    holder.join();
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTRY_VERIFY(!QGuiApplication::overrideCursor());

    int changed = 0;
    holder = holdLocked(m_path, 300);
    std::thread worker([&] {
        auto own = TestDatabase::connect(m_path);
        changed = insertOne(*own);
    });
    worker.join();
    holder.join();
    QCOMPARE(changed, 1);
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(ConcurrentWriteTest)
#include "ConcurrentWriteTest.moc"
