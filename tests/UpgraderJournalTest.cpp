#include "TestDatabase.h"
#include "UpgraderSupport.h"

#include "TForm2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace UpgraderSupport;

namespace {

const QString JournalWriter = u"purso-journal-writer"_s;
constexpr int Records = 3000;

QString helper(const QString &name)
{
    return QCoreApplication::applicationDirPath() + u'/' + name;
}

/// Adds records of the current version's shape, each with a comment long enough that the
/// records fill many pages.
void addRecords(const QString &path, int count)
{
    TestDatabase::connect(path)->execute(
        u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO MoneyTable (WhoID, Data, qMoney, CategoryID, Reason, isDebt) "
        "SELECT 1, date('2020-01-01', '+' || (i % 900) || ' days'), i * 100, 1, 'прежняя запись ' || i, 0 FROM n"_s,
        {count});
}

/// An earlier base.money2 with records, then torn by a program killed half-way through
/// rewriting them: its journal beside it is hot. Gives the digest of the records before.
QByteArray makeTornFile(const QString &path)
{
    makeEarlierCopy(path);
    addRecords(path, Records);
    const QByteArray before = recordsDigest(path);
    const QByteArray bytes = fileHash(path);
    QProcess::execute(helper(JournalWriter), {u"tear"_s, path});
    if (QFileInfo(path + u"-journal"_s).size() == 0 || fileHash(path) == bytes)
        return {}; // the write never reached the file
    return before;
}

/// A hot journal of another file, put at `journal`.
bool placeForeignJournal(const QString &scratch, const QString &journal)
{
    const QString other = scratch + u"/other.money2"_s;
    return !makeTornFile(other).isEmpty() && QFile::rename(other + u"-journal"_s, journal);
}

/// strace, when it can trace here; else empty.
QString usableStrace()
{
    const QString strace = QStandardPaths::findExecutable(u"strace"_s);
    if (strace.isEmpty() || QProcess::execute(strace, {u"-o"_s, u"/dev/null"_s, u"true"_s}) != 0)
        return {};
    return strace;
}

/// Runs the upgrader's press in a process of its own with strace making one kind of call do
/// something else (fail, or kill the process); what the boxes said, empty when killed.
QString pressUnderStrace(const QString &strace, const QString &folder, const QString &call, const QString &injection)
{
    QProcess runner;
    // A leak check at the end of a sanitized build traces the process itself, which strace
    // already does: the two would wait on each other.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains(u"ASAN_OPTIONS"_s))
        environment.insert(u"ASAN_OPTIONS"_s, environment.value(u"ASAN_OPTIONS"_s) + u":detect_leaks=0"_s);
    runner.setProcessEnvironment(environment);
    runner.start(strace, {u"-f"_s, u"-qq"_s, u"-o"_s, u"/dev/null"_s, u"-e"_s, u"trace="_s + call, u"-e"_s,
                          u"inject=%1:%2"_s.arg(call, injection), helper(u"purso-upgrade-runner"_s), folder});
    runner.waitForFinished(120000);
    const QString output = QString::fromUtf8(runner.readAllStandardOutput());
    return output.section(u'\n', 1).trimmed();
}

QString journalLine(const QString &journal, const QString &keptAs)
{
    return u"Найденный в папке программы журнал %1 сохранён под именем %2."_s.arg(journal, keptAs);
}

} // namespace

/// The upgrader and the journals that programs stopped half-way through a write leave beside
/// database files: none is ever played back into a file that it does not belong to.
class UpgraderJournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tornEarlierFileIsFinishedBeforeItIsKept();
    void recordsInTheWriteAheadLogAreKept();
    void strayJournalBesideTheNameIsMovedAside_data();
    void strayJournalBesideTheNameIsMovedAside();
    void backupNameWithAJournalIsPassedOver_data();
    void backupNameWithAJournalIsPassedOver();
    void writeUnderWayInAnotherProgramIsNotReplaced();
    void killAtEverySystemCallOfTheReplacement_data();
    void killAtEverySystemCallOfTheReplacement();
    void failedSystemCallSaysItsCause_data();
    void failedSystemCallSaysItsCause();

private:
    QString programFile(const QString &name) const { return m_program + u'/' + name; }
    QString scratch() const { return m_dir->filePath(u"scratch"_s); }
    QList<ShownBox> press() { return UpgraderSupport::press(m_form.get(), &m_formerChanged); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm2> m_form;
    QString m_program;
    bool m_formerChanged = false;
};

void UpgraderJournalTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = m_dir->filePath(u"Renovo"_s);
    QVERIFY(QDir().mkpath(m_program));
    QVERIFY(QDir().mkpath(scratch()));
    m_formerChanged = false;
    TestDatabase::make(programFile(u"base.money"_s), TestDatabase::Shape::Former);

    m_form = std::make_unique<TForm2>();
    m_form->setFolder(m_program);
    m_form->show();
}

void UpgraderJournalTest::cleanup()
{
    m_form.reset();
    m_dir.reset();
    QVERIFY2(!m_formerChanged, "base.money changed");
}

// The engine plays the journal back into the file that it belongs to before the file is kept:
// the backup holds the records as they were before the torn write, and nothing of the journal
// stays beside the new file.
void UpgraderJournalTest::tornEarlierFileIsFinishedBeforeItIsKept()
{
    const QString copy = programFile(u"base.money2"_s);
    const QByteArray before = makeTornFile(copy);
    QVERIFY2(!before.isEmpty(), "the writer left no torn file");

    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, successKeeping(u"base.money2.bak"_s));
    QCOMPARE(entriesOf(m_program), QStringList({u"base.money"_s, u"base.money2"_s, u"base.money2.bak"_s}));
    QCOMPARE(integrityOf(programFile(u"base.money2.bak"_s)), u"ok"_s);
    QCOMPARE(recordsDigest(programFile(u"base.money2.bak"_s)), before);
    QCOMPARE(integrityOf(copy), u"ok"_s);
    QCOMPARE(schemaOf(copy), currentSchema());
}

// A program that kept the earlier file with a write-ahead log died with a record in the log alone:
// the log is written back into the file before it is kept, and nothing of it stays beside either.
void UpgraderJournalTest::recordsInTheWriteAheadLogAreKept()
{
    const QString copy = programFile(u"base.money2"_s);
    makeEarlierCopy(copy);
    QProcess::execute(helper(JournalWriter), {u"log"_s, copy});
    QVERIFY(QFileInfo(copy + u"-wal"_s).size() > 0);

    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, successKeeping(u"base.money2.bak"_s));
    QCOMPARE(entriesOf(m_program), QStringList({u"base.money"_s, u"base.money2"_s, u"base.money2.bak"_s}));
    const QString backup = programFile(u"base.money2.bak"_s);
    QCOMPARE(integrityOf(backup), u"ok"_s);
    QCOMPARE(TestDatabase::scalar(TestDatabase::connect(backup).get(),
                                  u"SELECT count(*) FROM MoneyTable WHERE BillNo = 'только в журнале'"_s),
             u"1"_s);
}

void UpgraderJournalTest::strayJournalBesideTheNameIsMovedAside_data()
{
    QTest::addColumn<QString>("journal");
    QTest::addColumn<QStringList>("alreadyAside");
    QTest::addColumn<QString>("keptAs");
    QTest::newRow("journal") << u"base.money2-journal"_s << QStringList() << u"base.money2-journal.orphan"_s;
    QTest::newRow("write-ahead log") << u"base.money2-wal"_s << QStringList() << u"base.money2-wal.orphan"_s;
    QTest::newRow("journal, an earlier one aside") << u"base.money2-journal"_s
                                                   << QStringList{u"base.money2-journal.orphan"_s}
                                                   << u"base.money2-journal.orphan2"_s;
}

// A journal beside base.money whose base.money2 is gone would be played back into the new file
// by the first program that opens it. It is kept aside, never deleted.
void UpgraderJournalTest::strayJournalBesideTheNameIsMovedAside()
{
    QFETCH(QString, journal);
    QFETCH(QStringList, alreadyAside);
    QFETCH(QString, keptAs);
    QVERIFY(placeForeignJournal(scratch(), programFile(journal)));
    const QByteArray journalBytes = fileHash(programFile(journal));
    QMap<QString, QByteArray> asideBefore;
    for (const QString &name : alreadyAside) {
        QFile file(programFile(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
        file.close();
        asideBefore.insert(name, fileHash(file.fileName()));
    }

    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, SuccessText + u'\r' + journalLine(journal, keptAs));
    QVERIFY(!QFileInfo::exists(programFile(journal)));
    QCOMPARE(fileHash(programFile(keptAs)), journalBytes);
    for (auto it = asideBefore.cbegin(); it != asideBefore.cend(); ++it)
        QCOMPARE(fileHash(programFile(it.key())), it.value());
    const QString copy = programFile(u"base.money2"_s);
    QCOMPARE(integrityOf(copy), u"ok"_s);
    QCOMPARE(schemaOf(copy), currentSchema());
    QCOMPARE(TestDatabase::scalar(TestDatabase::connect(copy).get(), u"SELECT count(*) FROM Persons"_s),
             TestDatabase::scalar(TestDatabase::connect(programFile(u"base.money"_s)).get(), u"SELECT count(*) FROM Persons"_s));
}

void UpgraderJournalTest::backupNameWithAJournalIsPassedOver_data()
{
    QTest::addColumn<QString>("stray");
    QTest::newRow("journal") << u"base.money2.bak-journal"_s;
    QTest::newRow("write-ahead log") << u"base.money2.bak-wal"_s;
    QTest::newRow("shared memory index") << u"base.money2.bak-shm"_s;
}

// A journal left with an earlier backup that has since been deleted would be played back into
// the file kept under that name: the name counts as taken.
void UpgraderJournalTest::backupNameWithAJournalIsPassedOver()
{
    QFETCH(QString, stray);
    const QString copy = programFile(u"base.money2"_s);
    makeEarlierCopy(copy);
    addRecords(copy, 10);
    const QByteArray earlierRecords = recordsDigest(copy);
    QVERIFY(placeForeignJournal(scratch(), programFile(stray)));
    const QByteArray strayBytes = fileHash(programFile(stray));

    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, successKeeping(u"base.money2.bak2"_s));
    QVERIFY(!QFileInfo::exists(programFile(u"base.money2.bak"_s)));
    QCOMPARE(fileHash(programFile(stray)), strayBytes);
    QCOMPARE(integrityOf(programFile(u"base.money2.bak2"_s)), u"ok"_s);
    QCOMPARE(recordsDigest(programFile(u"base.money2.bak2"_s)), earlierRecords);
}

// Another program, which knows nothing of the ledger's claim, is in the middle of a write: the
// upgrader waits for it as long as the ledger would, then says the file is in use and changes
// nothing; the other program then commits its write.
void UpgraderJournalTest::writeUnderWayInAnotherProgramIsNotReplaced()
{
    const QString copy = programFile(u"base.money2"_s);
    makeEarlierCopy(copy);
    QProcess writer;
    writer.start(helper(JournalWriter), {u"hold"_s, copy});
    const auto stopWriter = qScopeGuard([&] {
        writer.kill();
        writer.waitForFinished();
    });
    QVERIFY(writer.waitForReadyRead(30000));
    QCOMPARE(writer.readLine(), "holding\n"_ba);
    QVERIFY(QFileInfo::exists(copy + u"-journal"_s));
    const auto before = snapshot(m_program);

    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, InUseText);
    QCOMPARE(snapshot(m_program), before);
    writer.write("\n");
    writer.closeWriteChannel();
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.readAll(), "committed\n"_ba);
    QCOMPARE(TestDatabase::scalar(TestDatabase::connect(copy).get(),
                                  u"SELECT count(*) FROM MoneyTable WHERE BillNo = 'в другой программе'"_s),
             u"1"_s);
}

void UpgraderJournalTest::killAtEverySystemCallOfTheReplacement_data()
{
    QTest::addColumn<QString>("scene");
    QTest::addColumn<QString>("call");
    // The calls by which the engine plays a journal back and the files change names.
    const QStringList calls = {u"fdatasync"_s, u"fsync"_s, u"unlink"_s, u"renameat2"_s, u"ftruncate"_s};
    for (const QString &scene : {u"torn earlier file"_s, u"stray journal"_s})
        for (const QString &call : calls)
            QTest::newRow(qPrintable(scene + u", "_s + call)) << scene << call;
}

// The upgrader killed at the first, second, ... call of a kind, each time on the same folder: every
// name afterwards opens whole, the earlier records are in base.money2 or in a backup, and no
// journal stands beside a file that it does not belong to.
void UpgraderJournalTest::killAtEverySystemCallOfTheReplacement()
{
    QFETCH(QString, scene);
    QFETCH(QString, call);
    const QString strace = usableStrace();
    if (strace.isEmpty())
        QSKIP("strace cannot trace here");

    // The folder as it stands before each run, kept aside and put back after it.
    const QString copy = programFile(u"base.money2"_s);
    const bool torn = scene == u"torn earlier file";
    const QByteArray earlierRecords = torn ? makeTornFile(copy) : QByteArray();
    QVERIFY(!torn || !earlierRecords.isEmpty());
    if (!torn)
        QVERIFY(placeForeignJournal(scratch(), copy + u"-journal"_s));
    const QString saved = m_dir->filePath(u"saved"_s);
    QVERIFY(QDir().mkpath(saved));
    for (const QString &name : entriesOf(m_program))
        QVERIFY(QFile::copy(programFile(name), saved + u'/' + name));

    for (int when = 1;; ++when) {
        QVERIFY2(when <= 100, "the upgrade never ended");
        const QString label = u"%1 #%2"_s.arg(call).arg(when);
        const bool finished = pressUnderStrace(strace, m_program, call, u"signal=KILL:when=%1"_s.arg(when)).startsWith(SuccessText);

        // Looked at before any program opens a file: the engine would play a journal back.
        const bool replaced = QFileInfo::exists(copy) && schemaOf(copy) == currentSchema();
        QVERIFY2(QFileInfo::exists(copy) || !torn, qPrintable(label));
        if (replaced)
            QVERIFY2(!QFileInfo::exists(copy + u"-journal"_s), qPrintable(label));
        bool earlierKept = false;
        for (const QString &name : entriesOf(m_program)) {
            if (!name.startsWith(u"base.money2") || name.contains(u'-'))
                continue;
            QVERIFY2(integrityOf(programFile(name)) == u"ok", qPrintable(label + u": "_s + name));
            if (torn && recordsDigest(programFile(name)) == earlierRecords)
                earlierKept = true;
        }
        QVERIFY2(earlierKept || !torn, qPrintable(label));
        if (!torn && replaced)
            QVERIFY2(QFileInfo::exists(copy + u"-journal.orphan"_s), qPrintable(label));
        if (finished)
            break;

        for (const QString &name : entriesOf(m_program))
            QVERIFY(QFile::remove(programFile(name)));
        for (const QString &name : entriesOf(saved))
            QVERIFY(QFile::copy(saved + u'/' + name, programFile(name)));
    }
}

void UpgraderJournalTest::failedSystemCallSaysItsCause_data()
{
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("says");
    const QString full = u"Не удалось создать файл base.money2.\rНа диске не хватает места."_s;
    const QString protectedDisk = u"Не удалось создать файл base.money2.\rВозможно, диск защищён от записи."_s;
    QTest::newRow("the copy does not reach a full disk") << false << u"fsync"_s << u"ENOSPC"_s << full;
    QTest::newRow("the copy does not reach the disk: quota") << false << u"fsync"_s << u"EDQUOT"_s << full;
    QTest::newRow("no room for a name") << true << u"renameat2"_s << u"ENOSPC"_s << full;
    QTest::newRow("a file system turned read-only") << true << u"renameat2"_s << u"EROFS"_s << protectedDisk;
}

// The first call of a kind fails with the given error: the box says the cause, and the folder is
// as it was.
void UpgraderJournalTest::failedSystemCallSaysItsCause()
{
    QFETCH(bool, earlier);
    QFETCH(QString, call);
    QFETCH(QString, error);
    QFETCH(QString, says);
    const QString strace = usableStrace();
    if (strace.isEmpty())
        QSKIP("strace cannot trace here");
    if (earlier)
        makeEarlierCopy(programFile(u"base.money2"_s));
    const auto before = snapshot(m_program);

    // The box shows the carriage return as a line break.
    QCOMPARE(pressUnderStrace(strace, m_program, call, u"error=%1:when=1"_s.arg(error)), says.replace(u'\r', u'\n'));
    QCOMPARE(snapshot(m_program), before);
}

QTEST_MAIN(UpgraderJournalTest)
#include "UpgraderJournalTest.moc"
