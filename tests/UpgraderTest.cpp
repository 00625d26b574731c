/*
 * Drives the upgrade form TForm2 from inside the test process, and sometimes from helper
 * processes, then checks the boxes it shows and what it leaves in the program folder. init gives
 * each test a fresh temporary folder named Renovo and points the form at it. press() goes through
 * UpgraderSupport, which also reports whether base.money changed, and cleanup fails any test that
 * let that happen. pressIsRefused bundles the common refusal check: one critical error box with
 * the given text, and the same folder snapshot before and after. A test that changes the current
 * directory relies on cleanup to restore it before the temporary folder is removed.
 */
#include "ModalAnswerer.h"
#include "TestDatabase.h"
#include "UpgraderSupport.h"

#include "BalanceIndex.h"
#include "Connection.h"
#include "Currency.h"
#include "DatabaseFile.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "InUseLock.h"
#include "Query.h"
#include "TForm2.h"
#include "Table.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTextDocument>
#include <QTextBlock>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace UpgraderSupport;

namespace {

/// Runs `program` until its claim on `path` shows: true once it has the file open.
bool waitUntilClaimed(const QString &path, QProcess &program)
{
    // Polls up to 1500 times at 20 ms intervals, which is about 30 seconds, and stops early if the
    // program exits. The file counts as claimed once an exclusive InUseLock taken on it reports
    // Busy. The probe lock is a temporary, destroyed after each check.
    program.waitForStarted();
    for (int attempt = 0; attempt < 1500 && program.state() == QProcess::Running; ++attempt) {
        // Busy here means some other holder has the file, which is the program being waited on.
        if (db::InUseLock::exclusive(path).state() == db::InUseLock::Busy)
            return true;
        QTest::qWait(20);
    }
    return false;
}

} // namespace

class UpgraderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsWithInstructionAndFocusedButton();
    void instructionKeepsClearOfTheIcon();
    void missingFormerFileWritesNothing_data();
    void missingFormerFileWritesNothing();
    void upgradesFreshCopy_data();
    void upgradesFreshCopy();
    void secondPressUpgradesAgain();
    void eachEarlierCopyIsKept();
    void rejectedStatementReplacesNothing_data();
    void rejectedStatementReplacesNothing();
    void laterPressReplacesCopyAfterEngineError();
    void currentDirectoryPlaysNoPart_data();
    void currentDirectoryPlaysNoPart();
    void ledgerReadsFormerRecords();
    void unsoundFormerFileIsRefused_data();
    void unsoundFormerFileIsRefused();
    void earlierFileThatCannotBeKeptIsRefused_data();
    void earlierFileThatCannotBeKeptIsRefused();
    void copyInUseIsNotReplaced();
    void copyOpenInIdleLedgerIsNotReplaced();
    void killedUpgradeLeavesEarlierOrWholeFile();
    void upgradedFileHasTheBalanceIndex();

private:
    QString programFile(const QString &name) const { return m_program + u'/' + name; }
    QList<ShownBox> press();
    /// Presses the button and expects one error box saying `says`, with the folder unchanged.
    void pressIsRefused(const QString &says);

    // Owns the temporary root folder. Resetting it in cleanup removes everything a test created.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TForm2> m_form;
    QString m_program;
    // The current directory at init time. currentDirectoryPlaysNoPart moves the current directory
    // into the temporary folder, so cleanup puts it back.
    QString m_savedCurrent;
    // Set through UpgraderSupport::press when a press altered base.money. init clears it and
    // cleanup fails the test if it is set.
    bool m_formerChanged = false;
};

void UpgraderTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_program = m_dir->filePath(u"Renovo"_s);
    QVERIFY(QDir().mkpath(m_program));
    m_savedCurrent = QDir::currentPath();
    m_formerChanged = false;

    m_form = std::make_unique<TForm2>();
    m_form->setFolder(m_program);
    m_form->show();
}

void UpgraderTest::cleanup()
{
    // Order matters here. The form goes first because it points at the folder. The current
    // directory is restored before the folder is deleted, because it may lie inside that folder.
    m_form.reset();
    QDir::setCurrent(m_savedCurrent);
    m_dir.reset();
    QVERIFY2(!m_formerChanged, "base.money changed");
}

QList<ShownBox> UpgraderTest::press()
{
    return UpgraderSupport::press(m_form.get(), &m_formerChanged);
}

void UpgraderTest::pressIsRefused(const QString &says)
{
    // The snapshot taken before the press is compared afterwards. A refusal must leave every entry
    // unchanged, including any earlier base.money2.
    const auto before = snapshot(m_program);

    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, says);
    // Refusals carry the upgrader's own fixed error title and the Critical icon. Engine errors
    // instead show the application's display name, as rejectedStatementReplacesNothing checks.
    QCOMPARE(boxes[0].title, u"Ошибка"_s);
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(snapshot(m_program), before);
}

void UpgraderTest::startsWithInstructionAndFocusedButton()
{
    QCOMPARE(m_form->windowTitle(), u"Обновитель базы Purso 1.3.2 до Purso 2.0"_s);
    QCOMPARE(m_form->findChild<QLabel *>(u"Label1"_s)->text(),
             u"В ходе развития программы Purso 1.3.2 до версии Purso 2.0 произошли изменения в структуре базы данных.\n"
             u"Чтобы сохранить внесённые вами ранее данные необходимо выполнить обновление БД. Для этого скопируйте в папку "
             u"этой программы файл base.money из папки программы Purso, нажмите \"Обновить\" и после сообщения об успешном "
             u"завершении обновления скопируйте файл base.money2 обратно в папку программы Purso 2.0."_s);
    auto *button = m_form->findChild<QPushButton *>(u"Button1"_s);
    QCOMPARE(button->text(), u"ОБНОВИТЬ"_s);
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(QApplication::focusWidget(), button);
    QVERIFY(!m_form->findChild<QLabel *>(u"Image1"_s)->pixmap().isNull());
    // Equal minimum and maximum sizes make the window fixed-size.
    QCOMPARE(m_form->minimumSize(), m_form->maximumSize());

    // A form built without setFolder works on the application's own folder.
    QCOMPARE(TForm2().folder(), QCoreApplication::applicationDirPath());

    // Enter presses the focused button.
    BoxRecorder recorder;
    ModalAnswerer answerer;
    // Enter on the focused button must press it. The folder has no base.money, so exactly one
    // missing-file box is expected. QTRY_COMPARE waits until the recorder has it.
    QTest::keyClick(button, Qt::Key_Return);
    QTRY_COMPARE(recorder.boxes.size(), 1);
    QCOMPARE(recorder.boxes[0].text, MissingText);
}

// At the designed size, the instruction's lines beside the icon end before it, and its last
// line ends above the button.
void UpgraderTest::instructionKeepsClearOfTheIcon()
{
    // The layout check only holds at the designed 376×133 size, so that size is pinned first.
    QCOMPARE(m_form->size(), QSize(376, 133));
    auto *label = m_form->findChild<QLabel *>(u"Label1"_s);
    const QRect icon = m_form->findChild<QLabel *>(u"Image1"_s)->geometry();
    const QRect button = m_form->findChild<QPushButton *>(u"Button1"_s)->geometry();

    // The lines as the label breaks them: the same font, width and word wrapping.
    QTextDocument document;
    // A QTextDocument with the label's font, zero margin and the label's width reproduces the
    // label's word wrapping, which gives each line's real extent.
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setPlainText(label->text());
    document.setTextWidth(label->width());
    const QPointF origin = label->geometry().topLeft();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // Line positions are relative to the block layout. Adding the layout position and the
            // label's top-left gives form coordinates, which are compared with the icon and button
            // geometry. naturalTextWidth covers only the drawn glyphs, not the whole wrap width.
            const QRectF drawn = QRectF(line.x(), line.y(), line.naturalTextWidth(), line.height())
                                     .translated(layout->position() + origin);
            const QString text = block.text().mid(line.textStart(), line.textLength());
            // The failure message names the offending line of text.
            QVERIFY2(!drawn.intersects(QRectF(icon)), qPrintable(text));
            QVERIFY2(drawn.bottom() <= button.top(), qPrintable(text));
        }
    }
}

void UpgraderTest::missingFormerFileWritesNothing_data()
{
    // The rows are: no file; no base.money but a current-shape base.money2 present; and a
    // directory named base.money, which exists but is not a file.
    QTest::addColumn<bool>("folderNamedFormer");
    QTest::addColumn<bool>("earlierCopy");
    QTest::newRow("no file") << false << false;
    QTest::newRow("no file, earlier copy kept") << false << true;
    QTest::newRow("folder named base.money") << true << true;
}

void UpgraderTest::missingFormerFileWritesNothing()
{
    QFETCH(bool, folderNamedFormer);
    QFETCH(bool, earlierCopy);
    if (folderNamedFormer)
        QVERIFY(QDir(m_program).mkdir(u"base.money"_s));
    if (earlierCopy)
        TestDatabase::make(programFile(u"base.money2"_s), TestDatabase::Shape::Current);
    // Every row must refuse with the missing-file text and write nothing, even where an earlier
    // base.money2 exists.
    pressIsRefused(MissingText);
}

void UpgraderTest::upgradesFreshCopy_data()
{
    // earlier chooses what stands at base.money2 before the press: nothing, a file made by
    // makeEarlierCopy, or a symlink to gone.money2, which does not exist.
    QTest::addColumn<QString>("earlier");
    QTest::newRow("no earlier copy") << u"none"_s;
    QTest::newRow("earlier result") << u"current"_s;
    // Nothing to keep: the link goes, and no backup is named.
    QTest::newRow("link leading nowhere") << u"link"_s;
}

void UpgraderTest::upgradesFreshCopy()
{
    QFETCH(QString, earlier);
    const QString copy = programFile(u"base.money2"_s);
    TestDatabase::make(programFile(u"base.money"_s), TestDatabase::Shape::Former);
    if (earlier == u"current")
        makeEarlierCopy(copy);
    else if (earlier == u"link")
        QVERIFY(QFile::link(u"gone.money2"_s, copy));
    // This hash is only compared in the kept case, so its value for a missing or dangling path
    // does not matter.
    const QByteArray earlierBytes = fileHash(copy);

    const QList<ShownBox> boxes = press();

    // Only a real earlier file is kept as base.money2.bak. In the other rows the success text
    // names no backup.
    const bool kept = earlier == u"current";
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, kept ? successKeeping(u"base.money2.bak"_s) : SuccessText);
    QCOMPARE(boxes[0].title, u"Поздравляю!"_s);
    QCOMPARE(boxes[0].icon, QMessageBox::Information);
    // The result must be a regular file in place of the link, not a file written through it.
    QVERIFY(!QFileInfo(copy).isSymLink());
    QCOMPARE(schemaOf(copy), currentSchema());
    QCOMPARE(integrityOf(copy), u"ok"_s);
    // Beside the two database files only the earlier one, with its bytes: no temporary copy.
    QStringList expected = {u"base.money"_s, u"base.money2"_s};
    if (kept) {
        expected << u"base.money2.bak"_s;
        QCOMPARE(fileHash(programFile(u"base.money2.bak"_s)), earlierBytes);
    }
    // The folder must hold exactly these names, so any temporary file left by the upgrade fails
    // the test.
    QCOMPARE(entriesOf(m_program), expected);
}

void UpgraderTest::secondPressUpgradesAgain()
{
    TestDatabase::make(programFile(u"base.money"_s), TestDatabase::Shape::Former);

    const QList<ShownBox> first = press();
    const QByteArray firstResult = fileHash(programFile(u"base.money2"_s));
    const QList<ShownBox> second = press();

    QCOMPARE(first.size(), 1);
    QCOMPARE(first[0].text, SuccessText);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0].text, successKeeping(u"base.money2.bak"_s));
    QCOMPARE(schemaOf(programFile(u"base.money2"_s)), currentSchema());
    // The first press's result becomes the backup, unchanged byte for byte.
    QCOMPARE(fileHash(programFile(u"base.money2.bak"_s)), firstResult);
}

// No backup name is ever used twice: each press keeps the file it replaces under the next one.
void UpgraderTest::eachEarlierCopyIsKept()
{
    TestDatabase::make(programFile(u"base.money"_s), TestDatabase::Shape::Former);
    const QString copy = programFile(u"base.money2"_s);
    makeEarlierCopy(copy);
    // An unrelated file already holds base.money2.bak2, so the numbering must skip it. The three
    // presses then keep backups as .bak, .bak3 and .bak4.
    QFile taken(programFile(u"base.money2.bak2"_s));
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.write("a file of the user's own");
    taken.close();
    const QByteArray takenBytes = fileHash(taken.fileName());

    QMap<QString, QByteArray> kept;
    for (const QString &backup : {u"base.money2.bak"_s, u"base.money2.bak3"_s, u"base.money2.bak4"_s}) {
        // base.money2 is hashed just before each press. That press must move exactly these bytes
        // to the backup it names.
        const QByteArray earlier = fileHash(copy);
        const QList<ShownBox> boxes = press();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, successKeeping(backup));
        kept.insert(backup, earlier);
    }

    for (auto it = kept.cbegin(); it != kept.cend(); ++it)
        QCOMPARE(fileHash(programFile(it.key())), it.value());
    // The user's own file under the skipped name is never overwritten.
    QCOMPARE(fileHash(taken.fileName()), takenBytes);
    // The first one kept is the user's earlier file with its own record.
    QCOMPARE(TestDatabase::scalar(TestDatabase::connect(programFile(u"base.money2.bak"_s)).get(),
                                  u"SELECT BillNo FROM MoneyTable"_s),
             u"новее"_s);
}

void UpgraderTest::rejectedStatementReplacesNothing_data()
{
    // One row uses a former file that is already in the current shape, so the first upgrade
    // statement fails on Clients. The other rows use a former file with isDebt already added, with
    // and without an earlier copy.
    QTest::addColumn<bool>("alreadyCurrent");
    QTest::addColumn<bool>("earlierCopy");
    QTest::newRow("already current: first statement") << true << true;
    // The former file already has isDebt: the fourth statement fails after three ran.
    QTest::newRow("isDebt present: fourth statement") << false << true;
    QTest::newRow("fourth statement, no earlier copy") << false << false;
}

// The engine's error is shown by the application's error handler, and neither a half-upgraded
// copy nor any other file is left in place of base.money2.
void UpgraderTest::rejectedStatementReplacesNothing()
{
    QFETCH(bool, alreadyCurrent);
    QFETCH(bool, earlierCopy);
    const QString former = programFile(u"base.money"_s);
    const QString copy = programFile(u"base.money2"_s);
    if (alreadyCurrent) {
        TestDatabase::make(former, TestDatabase::Shape::Current);
    } else {
        TestDatabase::make(former, TestDatabase::Shape::Former);
        // Adds the column the upgrade itself would add, so the upgrade's statement that adds it is
        // rejected.
        TestDatabase::connect(former)->execute(u"ALTER TABLE MoneyTable    ADD COLUMN isDebt Bit NOT NULL;"_s);
    }
    if (earlierCopy)
        makeEarlierCopy(copy);
    const auto before = snapshot(m_program);

    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    // The title is the application display name, which shows the box came from the application's
    // error handler rather than from an upgrader refusal.
    QCOMPARE(boxes[0].title, QGuiApplication::applicationDisplayName());
    QCOMPARE(boxes[0].icon, QMessageBox::Critical);
    // The engine's message must name the object it failed on. The failure message prints the whole
    // box text.
    QVERIFY2(boxes[0].text.contains(alreadyCurrent ? u"Clients"_s : u"isDebt"_s), qPrintable(boxes[0].text));
    QVERIFY(m_form->isVisible());
    // Neither a half-upgraded copy nor a temporary file may remain, and an earlier base.money2
    // must keep its bytes.
    QCOMPARE(snapshot(m_program), before);
}

void UpgraderTest::laterPressReplacesCopyAfterEngineError()
{
    const QString former = programFile(u"base.money"_s);
    TestDatabase::make(former, TestDatabase::Shape::Current);
    // This first press fails, because the former file is already current.
    QCOMPARE(press().size(), 1);

    // base.money is replaced by a proper former file. Whatever the failed press left must not
    // block the next press.
    QVERIFY(QFile::remove(former));
    TestDatabase::make(former, TestDatabase::Shape::Former);
    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    // Plain success text without a backup shows that the failed press left no base.money2 behind.
    QCOMPARE(boxes[0].text, SuccessText);
    QCOMPARE(schemaOf(programFile(u"base.money2"_s)), currentSchema());
}

void UpgraderTest::currentDirectoryPlaysNoPart_data()
{
    QTest::addColumn<bool>("formerInProgramFolder");
    QTest::addColumn<QString>("expectedText");
    QTest::newRow("former file beside the program") << true << SuccessText;
    QTest::newRow("former file in the current directory only") << false << MissingText;
}

void UpgraderTest::currentDirectoryPlaysNoPart()
{
    QFETCH(bool, formerInProgramFolder);
    QFETCH(QString, expectedText);
    const QString elsewhere = m_dir->filePath(u"elsewhere"_s);
    QVERIFY(QDir().mkpath(elsewhere));
    TestDatabase::make(elsewhere + u"/base.money"_s, TestDatabase::Shape::Former);
    // These are decoys in the current directory. If the upgrader resolved names relative to the
    // current directory, it would read this base.money or overwrite this base.money2.
    TestDatabase::make(elsewhere + u"/base.money2"_s, TestDatabase::Shape::Former);
    if (formerInProgramFolder)
        TestDatabase::make(programFile(u"base.money"_s), TestDatabase::Shape::Former);
    // cleanup restores the current directory from m_savedCurrent.
    QVERIFY(QDir::setCurrent(elsewhere));
    const auto before = snapshot(elsewhere);

    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, expectedText);
    // The decoy folder must be untouched, and a result appears in the program folder only when the
    // former file was there.
    QCOMPARE(snapshot(elsewhere), before);
    QCOMPARE(QFileInfo::exists(programFile(u"base.money2"_s)), formerInProgramFolder);
}

void UpgraderTest::ledgerReadsFormerRecords()
{
    const QString former = programFile(u"base.money"_s);
    TestDatabase::make(former, TestDatabase::Shape::Former);
    {
        auto connection = TestDatabase::connect(former);
        const QString insert = u"INSERT INTO MoneyTable (WhoID, Data, qMoney, CategoryID, Reason) VALUES (?, ?, ?, ?, ?)"_s;
        // The two records are 1 505 000 and −202 500 units, so their sum must come out as 1 302
        // 500 after the upgrade.
        connection->execute(insert, {1, QDate(2012, 3, 4), db::Currency::fromUnits(1'505'000), 1, u"аванс"_s});
        connection->execute(insert, {1, QDate(2012, 3, 5), db::Currency::fromUnits(-202'500), 2, u"бумага"_s});
    }
    QCOMPARE(press().size(), 1);

    auto connection = TestDatabase::connect(programFile(u"base.money2"_s));
    db::Query summary;
    summary.setConnection(connection.get());
    // Grouping by isDebt must give a single group whose key is false, so every migrated record got
    // isDebt false, and the sum keeps the currency amounts.
    summary.setSql(u"SELECT isDebt, sum(qMoney)\nFROM MoneyTable\nGROUP BY isDebt"_s);
    summary.open();
    QCOMPARE(summary.recordCount(), 1);
    QCOMPARE(summary.field(0).asBoolean(), false);
    QCOMPARE(summary.field(1).asCurrency(), db::Currency::fromUnits(1'302'500));

    db::Table money(connection.get(), u"MoneyTable"_s);
    money.open();
    QCOMPARE(money.recordCount(), 2);
    for (money.first(); !money.eof(); money.next()) {
        QVERIFY(!money.fieldByName(u"isDebt"_s).isNull());
        QCOMPARE(money.fieldByName(u"isDebt"_s).asBoolean(), false);
        // These columns must be NULL on every migrated record.
        for (const QString &name : {u"BillNo"_s, u"ClientID"_s, u"PartnerID"_s})
            QVERIFY2(money.fieldByName(name).isNull(), qPrintable(name));
    }
}

void UpgraderTest::unsoundFormerFileIsRefused_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("says");
    const QString damaged = u"Файл base.money повреждён, обновить его нельзя."_s;
    // Damaged rows all share one message. A text file, an empty file and a database without tables
    // each get their own message.
    QTest::newRow("cut short by a few bytes") << u"cut 120 bytes"_s << damaged;
    QTest::newRow("cut to 90 %") << u"cut to 90"_s << damaged;
    QTest::newRow("cut to 50 %") << u"cut to 50"_s << damaged;
    QTest::newRow("damaged page") << u"damaged"_s << damaged;
    QTest::newRow("a text file") << u"text"_s
                                 << u"Файл base.money не является базой данных Purso 1.3.2 или защищён другим паролем."_s;
    QTest::newRow("an empty file") << u"empty"_s << u"Файл base.money пуст, обновить его нельзя."_s;
    QTest::newRow("a database without the tables") << u"empty database"_s
                                                    << u"Файл base.money не является базой данных Purso 1.3.2: в нём нет таблицы MoneyTable."_s;
}

// Every check of the former file comes before anything is written: an earlier base.money2
// stays as it was, and no file is added.
void UpgraderTest::unsoundFormerFileIsRefused()
{
    QFETCH(QString, setup);
    QFETCH(QString, says);
    const QString former = programFile(u"base.money"_s);
    if (setup == u"empty database") {
        // A database file made by DatabaseFile::create, without the former tables.
        db::DatabaseFile::create(former);
    } else if (setup == u"text" || setup == u"empty") {
        QFile file(former);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (setup == u"text")
            file.write(QByteArray("Приход 1000\nРасход 250\n").repeated(200));
    } else {
        TestDatabase::make(former, TestDatabase::Shape::Former);
        {
            auto connection = TestDatabase::connect(former);
            // 2000 rows inserted in one transaction make the file large enough that cutting it or
            // overwriting its middle hits stored data.
            connection->execute(u"BEGIN"_s);
            for (int i = 0; i < 2000; ++i)
                connection->execute(u"INSERT INTO MoneyTable (WhoID, Data, qMoney, CategoryID, Reason) VALUES (1, ?, ?, 1, ?)"_s,
                                    {QDate(2012, 3, 4), db::Currency::fromUnits(i), u"запись %1"_s.arg(i)});
            connection->execute(u"COMMIT"_s);
        }
        QFile file(former);
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (setup == u"cut 120 bytes") {
            QVERIFY(file.resize(file.size() - 120));
        } else if (setup.startsWith(u"cut to ")) {
            // The number after the seven-character "cut to " prefix is a percentage: a 100000-byte
            // file with "cut to 90" becomes 90000 bytes.
            QVERIFY(file.resize(file.size() * setup.mid(7).toInt() / 100));
        } else {
            // Four bytes are written in place at the middle offset, so the file keeps its size but
            // one stretch is overwritten.
            QVERIFY(file.seek(file.size() / 2));
            QCOMPARE(file.write("\xde\xad\xbe\xef", 4), 4);
        }
    }
    // An earlier base.money2 is present so the refusal can be seen to leave it as it was.
    makeEarlierCopy(programFile(u"base.money2"_s));
    pressIsRefused(says);
}

void UpgraderTest::earlierFileThatCannotBeKeptIsRefused_data()
{
    QTest::addColumn<QString>("earlier");
    QTest::addColumn<QString>("says");
    // Shared second line, after the carriage return, that asks the user to move the file and
    // retry.
    const QString moveIt = u"\rПереименуйте или перенесите его и повторите обновление."_s;
    const QString notDatabase = u"Файл base.money2 в папке программы не является базой данных Purso 2.0 или защищён другим паролем."_s + moveIt;
    // A folder under the new file's name gets its own message, whether the folder is empty or not.
    const QString folder = u"Не удалось создать файл base.money2: в папке программы есть папка с этим именем.\r"
                           u"Переименуйте или перенесите её и повторите обновление."_s;
    const QString link = u"Файл base.money2 в папке программы — ссылка на другой файл или папку.\r"
                         u"Положите на её место сам файл или уберите ссылку и повторите обновление."_s;
    QTest::newRow("a text file") << u"text"_s << notDatabase;
    QTest::newRow("an empty file") << u"empty"_s << notDatabase;
    QTest::newRow("another database password") << u"other password"_s << notDatabase;
    QTest::newRow("empty folder") << u"folder"_s << folder;
    QTest::newRow("folder with a file in it") << u"folder with a file"_s << folder;
    // base.money2 as a hard link to base.money is the same file under another name and gets its
    // own message.
    QTest::newRow("another name of base.money") << u"hard link"_s
                                                << u"Файл base.money2 в папке программы — это тот же файл, что и base.money.\r"
                                                   u"Переименуйте или перенесите base.money2 и повторите обновление."_s;
    QTest::newRow("link to base.money") << u"link:base.money"_s << link;
    // Even a link to a valid current database is refused, because the upgrade would replace the
    // link rather than the file.
    QTest::newRow("link to another database") << u"link:other.money2"_s << link;
    QTest::newRow("link to a folder") << u"link:elsewhere"_s << link;
}

// The upgrade cannot make sure that the file under the new file's name is whole and kept: it
// says why and what to do, and nothing is written.
void UpgraderTest::earlierFileThatCannotBeKeptIsRefused()
{
    QFETCH(QString, earlier);
    QFETCH(QString, says);
    TestDatabase::make(programFile(u"base.money"_s), TestDatabase::Shape::Former);
    TestDatabase::make(programFile(u"other.money2"_s), TestDatabase::Shape::Current);
    QVERIFY(QDir(m_program).mkdir(u"elsewhere"_s));
    const QString copy = programFile(u"base.money2"_s);
    // ::link creates a second directory entry for base.money's file, so the two names share one
    // file.
    if (earlier == u"hard link") {
        QCOMPARE(::link(QFile::encodeName(programFile(u"base.money"_s)).constData(), QFile::encodeName(copy).constData()), 0);
    } else if (earlier.startsWith(u"link:")) {
        // The link targets are relative, so they resolve inside the program folder: base.money,
        // other.money2 or the elsewhere folder.
        QVERIFY(QFile::link(earlier.mid(5), copy));
    } else if (earlier.startsWith(u"folder")) {
        QVERIFY(QDir(m_program).mkdir(u"base.money2"_s));
        if (earlier == u"folder with a file")
            QVERIFY(QFile(copy + u"/keep.txt"_s).open(QIODevice::WriteOnly));
    } else if (earlier == u"other password") {
        // The password variable is set only while this copy is made. The guard unsets it when the
        // branch ends, so the press runs without it.
        qputenv(db::DatabaseSettings::PasswordVariable, "another password");
        const auto restore = qScopeGuard([] { qunsetenv(db::DatabaseSettings::PasswordVariable); });
        TestDatabase::make(copy, TestDatabase::Shape::Current);
    } else {
        // "empty" leaves a zero-byte file and "text" writes one line; both get the not-a-database
        // message.
        QFile file(copy);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (earlier == u"text")
            file.write("Приход 1000\n");
    }
    pressIsRefused(says);
}

// A connection that merely has the file open, with no transaction, keeps it from being replaced.
void UpgraderTest::copyInUseIsNotReplaced()
{
    TestDatabase::make(programFile(u"base.money"_s), TestDatabase::Shape::Former);
    const QString copy = programFile(u"base.money2"_s);
    makeEarlierCopy(copy);
    // The connection stays open in this process throughout the press.
    auto ledger = TestDatabase::connect(copy);
    const auto before = snapshot(m_program);

    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, InUseText);
    QCOMPARE(boxes[0].title, u"Ошибка"_s);
    // The folder as it stood while the box was shown: no temporary file exists even at that
    // moment.
    QCOMPARE(boxes[0].folderEntries, QStringList({u"base.money"_s, u"base.money2"_s}));
    QCOMPARE(snapshot(m_program), before);
    // The ledger goes on undisturbed.
    QCOMPARE(ledger->execute(u"INSERT INTO MoneyTable (WhoID, Data, qMoney, CategoryID, isDebt) VALUES (1, ?, 1, 1, 0)"_s,
                             {QDate(2026, 12, 1)}),
             1);

    // Once it has let go, the next press replaces the copy.
    ledger.reset();
    // With the connection released, the backup must hold both rows: the one from the earlier copy
    // and the one inserted above.
    const QList<ShownBox> later = press();
    QCOMPARE(later.size(), 1);
    QCOMPARE(later[0].text, successKeeping(u"base.money2.bak"_s));
    QCOMPARE(TestDatabase::scalar(TestDatabase::connect(programFile(u"base.money2.bak"_s)).get(),
                                  u"SELECT count(*) FROM MoneyTable"_s),
             u"2"_s);
}

// The ledger itself, started in the folder and idle at its login window, holds the file.
void UpgraderTest::copyOpenInIdleLedgerIsNotReplaced()
{
    TestDatabase::make(programFile(u"base.money"_s), TestDatabase::Shape::Former);
    const QString copy = programFile(u"base.money2"_s);
    makeEarlierCopy(copy);
    QProcess ledger;
    // The ledger is started with the program folder as its working directory.
    ledger.setWorkingDirectory(m_program);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the ledger run without a display.
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    ledger.setProcessEnvironment(environment);
    ledger.start(QStringLiteral(PURSO_BIN_DIR "/purso"), {});
    // The guard kills the ledger on every way out of the test, including a failed QVERIFY.
    const auto stopLedger = qScopeGuard([&] {
        ledger.kill();
        ledger.waitForFinished();
    });
    // The press must not start until the ledger holds base.money2, or the test would not be
    // checking anything.
    QVERIFY(waitUntilClaimed(copy, ledger));
    const auto before = snapshot(m_program);

    const QList<ShownBox> boxes = press();

    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, InUseText);
    QCOMPARE(snapshot(m_program), before);
    // The refused press must leave the ledger running.
    QCOMPARE(ledger.state(), QProcess::Running);
}

// An upgrade stopped dead at any moment leaves base.money2 either as it was or wholly upgraded;
// what it left aside is never taken for the result and goes at the next run.
void UpgraderTest::killedUpgradeLeavesEarlierOrWholeFile()
{
    constexpr int Records = 200'000;
    constexpr int Moments = 10;
    const QString runner = QCoreApplication::applicationDirPath() + u"/purso-upgrade-runner"_s;
    const QString former = programFile(u"base.money"_s);
    const QString copy = programFile(u"base.money2"_s);
    // 200 000 records make the upgrade take long enough for kills to land at different stages.
    QCOMPARE(QProcess::execute(runner, {u"--make-former"_s, former, QString::number(Records)}), 0);
    makeEarlierCopy(copy);
    const QByteArray earlierBytes = fileHash(copy);

    const QByteArray formerBytes = fileHash(former);
    // Starts the runner on a folder and waits up to 60 s for its "pressing" line. The timer starts
    // only then, so sleep times are measured from the press, not from process start.
    auto startRunner = [&](QProcess &process, const QString &folder, QElapsedTimer &sincePress) {
        process.start(runner, {folder});
        const bool pressed = process.waitForReadyRead(60000) && process.readLine() == "pressing\n";
        sincePress.start();
        return pressed;
    };

    // How long a whole upgrade takes here, from the press to the end of the process, on copies.
    qint64 wholeMs = 0;
    {
        // The timing run works on copies in a separate folder, so the real folder stays at its
        // starting state.
        const QString scratch = m_dir->filePath(u"whole"_s);
        QVERIFY(QDir().mkpath(scratch));
        QVERIFY(QFile::copy(former, scratch + u"/base.money"_s));
        QVERIFY(QFile::copy(copy, scratch + u"/base.money2"_s));
        QProcess process;
        QElapsedTimer sincePress;
        QVERIFY(startRunner(process, scratch, sincePress));
        QVERIFY(process.waitForFinished(120000));
        wholeMs = sincePress.elapsed();
        QVERIFY(process.readAllStandardOutput().contains(SuccessText.toUtf8()));
    }

    // Kills are spread evenly: moment k sleeps k/11 of the whole run. With wholeMs at 5500, the
    // kills fall at 500, 1000 and so on up to 5000 ms. Each run starts from whatever the previous
    // killed run left.
    for (int moment = 1; moment <= Moments; ++moment) {
        const QByteArray before = fileHash(copy);
        QProcess process;
        QElapsedTimer sincePress;
        QVERIFY(startRunner(process, m_program, sincePress));
        QTest::qSleep(int(wholeMs * moment / (Moments + 1)));
        process.kill();
        QVERIFY(process.waitForFinished(60000));

        const QByteArray after = fileHash(copy);
        // Unchanged bytes mean the kill came before the replacement. Any change must be a whole
        // upgraded file with all 200 000 records and a clean integrity check.
        if (after != before) {
            const QString label = u"moment %1 of %2"_s.arg(moment).arg(Moments);
            QVERIFY2(schemaOf(copy) == currentSchema(), qPrintable(label));
            QCOMPARE(TestDatabase::scalar(TestDatabase::connect(copy).get(), u"SELECT count(*) FROM MoneyTable"_s),
                     QString::number(Records));
            QCOMPARE(TestDatabase::scalar(TestDatabase::connect(copy).get(), u"PRAGMA integrity_check"_s), u"ok"_s);
        }
        // No journal may be left beside base.money2 after any kill.
        QVERIFY(!QFileInfo::exists(copy + u"-journal"_s));
    }
    QCOMPARE(fileHash(former), formerBytes);
    // A backup is the earlier file, or, stopped between the new file taking the backup's name and
    // the two swapping names, the whole new one.
    const QString backup = programFile(u"base.money2.bak"_s);
    // A backup that differs from the earlier bytes must be a whole upgraded file.
    if (QFileInfo::exists(backup) && fileHash(backup) != earlierBytes) {
        QCOMPARE(schemaOf(backup), currentSchema());
        QCOMPARE(integrityOf(backup), u"ok"_s);
    }

    // The next run clears whatever the killed ones left aside.
    const QList<ShownBox> boxes = press();
    // The text may go on past SuccessText, for example by naming a backup.
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes[0].text.startsWith(SuccessText), qPrintable(boxes[0].text));
    // After the clean run, only base.money and names starting with base.money2 may remain.
    for (const QString &name : entriesOf(m_program))
        QVERIFY2(name == u"base.money" || name.startsWith(u"base.money2"), qPrintable(name));
    QCOMPARE(TestDatabase::scalar(TestDatabase::connect(copy).get(), u"SELECT count(*) FROM MoneyTable"_s),
             QString::number(Records));
}

// The upgrade builds the balance index on its copy, so that the ledger's first start on the file
// does not have to; the ledger adds the same index to a file that lacks it.
void UpgraderTest::upgradedFileHasTheBalanceIndex()
{
    TestDatabase::make(programFile(u"base.money"_s), TestDatabase::Shape::Former);
    QCOMPARE(press().size(), 1);
    auto connection = TestDatabase::connect(programFile(u"base.money2"_s));
    // The index stored under BalanceIndex::Name in sqlite_master must have exactly the SQL of
    // BalanceIndex::Create.
    QCOMPARE(TestDatabase::scalar(connection.get(), u"SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"_s,
                                  {QString::fromUtf16(BalanceIndex::Name)}),
             QString::fromUtf16(BalanceIndex::Create));
}

QTEST_MAIN(UpgraderTest)
#include "UpgraderTest.moc"
