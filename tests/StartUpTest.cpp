/*
 * Tests the whole start-up through StartUp::run. Run receives a callback that gets the login
 * window, and the tests use it to queue actions with single-shot or repeating timers that fire
 * inside the login's or the main window's event loop. Each test works in its own temporary folder,
 * made the current directory, with the database at base.money2. After each run the global form
 * pointers must be null and no top-level window may be visible. The cases cover a refused login, a
 * login into the main window, the first balance line, files that cannot be opened (exit code 1,
 * one error box, folder unchanged), damage found after login, waiting for a locked file, and the
 * built executable started in an empty folder.
 */
#include "StartUp.h"

#include "BalanceIndex.h"
#include "Connection.h"
#include "Currency.h"
#include "DatabaseSettings.h"
#include "LinkLabel.h"
#include "LookupComboBox.h"
#include "ModalAnswerer.h"
#include "TAboutForm.h"
#include "TFilterForm.h"
#include "TInOutForm.h"
#include "TLoginForm.h"
#include "TOptionsForm.h"
#include "TPursoForm.h"
#include "TWaitForm.h"
#include "TestDatabase.h"
#include "Query.h"
#include "RecordsCheck.h"
#include "ServiceUnit.h"
#include "TitleButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

class StartUpTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refusedLoginEndsQuietly_data();
    void refusedLoginEndsQuietly();
    void loginShowsTheMainWindow_data();
    void loginShowsTheMainWindow();
    void firstBalanceLineIsTheFileAtLogin_data();
    void firstBalanceLineIsTheFileAtLogin();
    void unopenableDatabaseEndsWithCodeOne_data();
    void unopenableDatabaseEndsWithCodeOne();
    void damageFoundAfterLoginRefusesWritesAndTheNextStart();
    void startWaitingForAnotherProgramSaysSo();
    void executableWithoutDatabase();

private:
    static void verifyNoWindowLeft();
    static int runWaitingAtTheLogin(ModalAnswerer &answerer, bool &loginShown);
    int runLoggingIn(const QString &user, const QString &password, const std::function<void()> &atLogin,
                     const std::function<void()> &atMainWindow);
    void makeBadFile(const QString &setup);
    static qint64 rootPage(const QString &path, const QString &name);
    QMap<QString, QByteArray> folderSnapshot() const;
    QString databasePath() const { return m_dir->filePath(u"base.money2"_s); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDirectory;
};

void StartUpTest::init()
{
    // A fresh folder for each test function, so no database or snapshot carries over between
    // cases.
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousDirectory = QDir::currentPath();
    // run is given no path; the tests rely on it using base.money2 in this folder.
    QDir::setCurrent(m_dir->path());
}

void StartUpTest::cleanup()
{
    // Switches back to the previous directory before the temporary folder is removed, so the
    // removed folder is not the working directory.
    QDir::setCurrent(m_previousDirectory);
    m_dir.reset();
    // Clears the password variable that the "other key" case sets, so later tests open files with
    // the usual key.
    qunsetenv(db::DatabaseSettings::PasswordVariable);
}

void StartUpTest::verifyNoWindowLeft()
{
    // Every global form pointer must have been cleared by the time a run returns.
    QVERIFY(!PursoForm && !InOutForm && !OptionsForm && !FilterForm && !LoginForm && !AboutForm);
    for (QWidget *window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
}

void StartUpTest::refusedLoginEndsQuietly_data()
{
    QTest::addColumn<bool>("cancelButton");
    QTest::newRow("Отмена") << true;
    QTest::newRow("window closed") << false;
}

void StartUpTest::refusedLoginEndsQuietly()
{
    QFETCH(bool, cancelButton);
    TestDatabase::make(databasePath());

    QPointer<db::Connection> connection;
    bool mainWindowSeen = false;
    // The callback runs when the login window is handed over. At that point the main form already
    // exists with its connection but must still be hidden.
    const int code = StartUp::run([&](TLoginForm *login) {
        connection = PursoForm->MainADOConnection;
        QVERIFY(!PursoForm->isVisible());
        // Using the login as the context drops this call if the login window is destroyed first.
        // The call itself runs once the login's event loop has started.
        QTimer::singleShot(0, login, [&, login] {
            mainWindowSeen = PursoForm->isVisible();
            if (cancelButton)
                login->findChild<QPushButton *>(u"GradBtn2"_s)->click();
            else
                login->close();
        });
    });
    QCOMPARE(code, 0);
    QVERIFY(!mainWindowSeen);
    // The QPointer going null shows that the connection object was destroyed when the run ended.
    QVERIFY(connection.isNull());
    verifyNoWindowLeft();
}

// The program's exit code, run as by a user who logs in at once: `atLogin` runs at the login
// window first, `atMainWindow` when the main window shows, which is then closed.
int StartUpTest::runLoggingIn(const QString &user, const QString &password, const std::function<void()> &atLogin,
                              const std::function<void()> &atMainWindow)
{
    QTimer watch;
    // Polls until the main form exists and is visible. Stopping the timer first makes atMainWindow
    // run only once, and the close button then ends the run.
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!PursoForm || !PursoForm->isVisible())
            return;
        watch.stop();
        atMainWindow();
        PursoForm->findChild<TitleButton *>(u"CloseBtn"_s)->click();
    });
    return StartUp::run([&](TLoginForm *login) {
        QTimer::singleShot(0, login, [&, login] {
            atLogin();
            // Fills the user and password fields and presses the login button.
            login->findChild<LookupComboBox *>(u"cxLookupComboBox1"_s)->setText(user);
            login->findChild<QLineEdit *>(u"cxTextEdit2"_s)->setText(password);
            login->findChild<QPushButton *>(u"GradBtn1"_s)->click();
            // Started only after the login is submitted, so the first poll comes after the main
            // form can have appeared.
            watch.start(20);
        });
    });
}

void StartUpTest::loginShowsTheMainWindow_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("optionsShown");
    QTest::newRow("Admin") << u"Admin"_s << u"admin"_s << true;
    QTest::newRow("add-only user") << u"Оператор"_s << u"user"_s << false;
}

void StartUpTest::loginShowsTheMainWindow()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, optionsShown);
    TestDatabase::make(databasePath());

    QString status;
    // Starts as the opposite of the expected value, so the check fails if atMainWindow never runs.
    bool optionsVisible = !optionsShown;
    QString titleWhileLoggingIn;
    const int code = runLoggingIn(user, password, [&] { titleWhileLoggingIn = QCoreApplication::applicationName(); }, [&] {
        status = PursoForm->findChild<LinkLabel *>(u"StatusText"_s)->text();
        optionsVisible = PursoForm->findChild<TitleButton *>(u"OptionsBtn"_s)->isVisible();
    });
    QCOMPARE(code, 0);
    QCOMPARE(titleWhileLoggingIn, u"Purso 2.0"_s);
    // A new database holds no records, so the balance reads 0.
    QCOMPARE(status, u"Вы вошли как <b>"_s + user + u"</b><br>Баланс: <b>0</b>"_s);
    QCOMPARE(optionsVisible, optionsShown);
    verifyNoWindowLeft();
}

void StartUpTest::firstBalanceLineIsTheFileAtLogin_data()
{
    QTest::addColumn<bool>("writtenMeanwhile"); ///< by another program, after the check read the sums
    QTest::addColumn<QString>("balance");
    QTest::newRow("as the records check read it") << false << u"Баланс: <b>80,5</b> в т.ч. сумма займов: <b>-20</b>"_s;
    QTest::newRow("a record added since") << true << u"Баланс: <b>85,5</b> в т.ч. сумма займов: <b>-20</b>"_s;
}

// The records check reads the first sums while the user logs in; the line shown with the main
// window is the file's balance at that moment all the same.
void StartUpTest::firstBalanceLineIsTheFileAtLogin()
{
    QFETCH(bool, writtenMeanwhile);
    QFETCH(QString, balance);
    // Uses the Russian locale so balances use a decimal comma, then resets it to C below.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TestDatabase::make(databasePath());
    // A second connection acting as another program. It writes rows both before the run and, in
    // one case, during it.
    auto other = TestDatabase::connect(databasePath());
    const QString insert = u"INSERT INTO MoneyTable (WhoID, Data, qMoney, CategoryID, isDebt) VALUES (1, ?, ?, 1, ?)"_s;
    // Together with the −20 debt row this gives the expected balance of 80,5, and −20 is also the
    // loan sum.
    other->execute(insert, {QDate(2026, 1, 1), db::Currency::fromUnits(1005000), false});
    other->execute(insert, {QDate(2026, 1, 2), db::Currency::fromWhole(-20), true});

    QString status;
    bool requeried = true;
    const int code = runLoggingIn(u"Admin"_s, u"admin"_s, [&] {
        // Waits, for up to ten seconds, until the records check has read its sums, and only then
        // writes the extra 5. That moves the expected balance to 85,5.
        QSignalSpy checked(PursoForm->recordsCheck(), &RecordsCheck::finished);
        QVERIFY(checked.wait(10000));
        if (writtenMeanwhile)
            other->execute(insert, {QDate(2026, 1, 3), db::Currency::fromWhole(5), false});
    }, [&] {
        status = PursoForm->findChild<LinkLabel *>(u"StatusText"_s)->text();
        // The summary query is reopened only when the file changed after the check. Starting from
        // true means a missed callback also fails the check.
        requeried = PursoForm->SummaryQuery->isActive();
    });
    QLocale::setDefault(QLocale::c());
    QCOMPARE(code, 0);
    QCOMPARE(status, u"Вы вошли как <b>Admin</b><br>"_s + balance);
    // The sums of the check stand unless the file changed since.
    QCOMPARE(requeried, writtenMeanwhile);
}

void StartUpTest::unopenableDatabaseEndsWithCodeOne_data()
{
    QTest::addColumn<QString>("setup");
    // Only a part of the text is compared; the file's absolute path is checked separately.
    QTest::addColumn<QString>("says"); ///< part of the one error box's text
    QTest::addColumn<bool>("loginShown"); ///< found by the records check, while the login window shows
    const QString notOurs = u"не является базой данных Purso"_s;
    const QString damaged = u"повреждён"_s;
    // "missing" matches no branch in makeBadFile, so no file is created.
    QTest::newRow("no database file") << u"missing"_s << u"Не удалось найти файл"_s << false;
    QTest::newRow("a folder of that name") << u"folder"_s << u"папка"_s << false;
    QTest::newRow("zero bytes") << u"empty"_s << notOurs << false;
    QTest::newRow("text") << u"text"_s << notOurs << false;
    QTest::newRow("random bytes") << u"random"_s << notOurs << false;
    QTest::newRow("plain unencrypted database") << u"plain"_s << notOurs << false;
    // The file is valid, but the password variable makes start-up use a different key.
    QTest::newRow("another key") << u"other key"_s << u"пароль базы данных неверен"_s << false;
    QTest::newRow("former version") << u"former"_s << u"прежней версии Purso (1.3.2). Обновите его программой renovo"_s << false;
    QTest::newRow("a table missing") << u"no Partners"_s << u"нет таблицы «Partners»"_s << false;
    QTest::newRow("a column missing") << u"no Reason"_s << u"нет поля «Reason» в таблице «MoneyTable»"_s << false;
    // A page of each kind that start-up reads before the login window.
    QTest::newRow("damaged sqlite_sequence") << u"page sqlite_sequence"_s << damaged << false;
    // Each "page" case damages the root page of the named table or index; rootPage looks it up.
    QTest::newRow("damaged index of Clients") << u"page sqlite_autoindex_Clients_1"_s << damaged << false;
    QTest::newRow("damaged index of Partners") << u"page sqlite_autoindex_Partners_1"_s << damaged << false;
    QTest::newRow("damaged Settings") << u"page Settings"_s << damaged << false;
    QTest::newRow("damaged Persons") << u"page Persons"_s << damaged << false;
    // The records' pages, which the records check reads meanwhile.
    QTest::newRow("damaged page among 20,000 records") << u"records"_s << damaged << true;
    QTest::newRow("damaged balance index") << u"damaged"_s << damaged << true;
    QTest::newRow("cut short") << u"truncated"_s << damaged << true;
}

// Makes the file of one case of unopenableDatabaseEndsWithCodeOne.
void StartUpTest::makeBadFile(const QString &setup)
{
    const QString path = databasePath();
    // A QVERIFY failure inside this lambda returns only from the lambda, and the test then fails
    // after makeBadFile returns.
    const auto write = [&path](const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    if (setup == u"folder") {
        QVERIFY(QDir(m_dir->path()).mkdir(u"base.money2"_s));
    } else if (setup == u"empty") {
        write({});
    } else if (setup == u"text") {
        write("just text");
    } else if (setup == u"random") {
        QByteArray bytes(8192, Qt::Uninitialized);
        // A fixed seed gives the same bytes on every run.
        QRandomGenerator random(11);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        write(bytes);
    } else if (setup == u"plain") {
        // Uses the external sqlcipher tool with no key, so the file is a real but unencrypted
        // database. The tool must exit with code 0.
        QCOMPARE(QProcess::execute(u"sqlcipher"_s, {path, u"CREATE TABLE MoneyTable(a);"_s}), 0);
    } else if (setup == u"other key") {
        TestDatabase::make(path);
        qputenv(db::DatabaseSettings::PasswordVariable, "not the password");
    } else if (setup == u"former") {
        TestDatabase::make(path, TestDatabase::Shape::Former);
    } else if (setup == u"no Partners" || setup == u"no Reason") {
        TestDatabase::make(path);
        auto connection = TestDatabase::connect(path);
        if (setup == u"no Partners") {
            connection->execute(u"DROP TABLE Partners"_s);
        } else {
            connection->execute(u"DROP TABLE MoneyTable"_s);
            // Recreates MoneyTable with every listed column except Reason.
            connection->execute(u"CREATE TABLE MoneyTable (ID AutoIncrement, WhoID Long, Data DateTime, qMoney Currency, "
                                "CategoryID Long, BillNo Text(50), ClientID Long, isDebt Bit NOT NULL, PartnerID Long)"_s);
        }
    } else if (setup.startsWith(u"page ")) {
        TestDatabase::make(path);
        // mid(5) strips the "page " prefix, leaving the object name to look up in sqlite_master.
        TestDatabase::damagePage(path, rootPage(path, setup.mid(5)));
    } else if (setup == u"records") {
        TestDatabase::makeWithDamagedRecords(path);
    } else if (setup == u"damaged" || setup == u"truncated") {
        TestDatabase::make(path);
        // Adds enough rows that, after VACUUM, the end of the file lies in pages that start-up
        // reads.
        TestDatabase::addRecords(path, 3000);
        // Packed, so that the last page is one of the balance index, which start-up reads.
        TestDatabase::connect(path)->execute(u"VACUUM"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        if (setup == u"truncated") {
            // Cuts 700 bytes off the end of the file.
            QVERIFY(file.resize(size - 700));
        } else {
            QVERIFY(file.seek(size - 300));
            // Overwrites four bytes 300 bytes before the end, leaving the file's size as it was.
            QCOMPARE(file.write("\xde\xad\xbe\xef", 4), 4);
        }
    }
}

qint64 StartUpTest::rootPage(const QString &path, const QString &name)
{
    auto connection = TestDatabase::connect(path);
    // Reads the object's root page number from sqlite_master through a connection of its own.
    const qint64 page = TestDatabase::scalar(connection.get(), u"SELECT rootpage FROM sqlite_master WHERE name = ?"_s, {name}).toLongLong();
    return page;
}

// The program's exit code, run as by a user who waits at the login window: the boxes are
// answered, the login window is left open, and closed after a few seconds (a start that is not
// refused by then ends with code 0).
int StartUpTest::runWaitingAtTheLogin(ModalAnswerer &answerer, bool &loginShown)
{
    return StartUp::run([&](TLoginForm *login) {
        // Records that the login window appeared, which happens only when the damage is found
        // later, by the records check.
        loginShown = true;
        // The answerer answers message boxes but not the login window.
        answerer.leaveAlone(login);
        // Closes the login after ten seconds. A start that has not been refused by then returns 0
        // and fails the test's check for 1.
        QTimer::singleShot(10000, login, [login] { login->close(); });
    });
}

void StartUpTest::unopenableDatabaseEndsWithCodeOne()
{
    QFETCH(QString, setup);
    QFETCH(QString, says);
    QFETCH(bool, loginShown);
    makeBadFile(setup);
    // Taken after the bad file exists, so any file created or changed by the run shows up as a
    // difference.
    const auto before = folderSnapshot();

    ModalAnswerer answerer;
    bool loginWasShown = false;
    QCOMPARE(runWaitingAtTheLogin(answerer, loginWasShown), 1);
    QCOMPARE(loginWasShown, loginShown);
    // Exactly one box, titled as an error, must have been shown.
    QCOMPARE(answerer.titles(), QStringList{u"Ошибка"_s});
    const QString text = answerer.texts().value(0);
    QVERIFY2(text.contains(says), qPrintable(text));
    QVERIFY2(text.contains(QFileInfo(databasePath()).absoluteFilePath()), qPrintable(text));
    verifyNoWindowLeft();
    // Nothing was created, nor changed.
    QCOMPARE(folderSnapshot(), before);
}

// Each entry of the test's folder with its bytes (a folder's as "<folder>").
QMap<QString, QByteArray> StartUpTest::folderSnapshot() const
{
    QMap<QString, QByteArray> entries;
    const QDir dir(m_dir->path());
    for (const QFileInfo &entry : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QFile file(entry.filePath());
        // Folders are stored as a marker, and files that cannot be opened as empty bytes. Hidden
        // entries are included so that dot-files are caught too.
        entries.insert(entry.fileName(), entry.isDir() ? "<folder>"_ba : file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return entries;
}

// The records check finds a damaged page of the records after a user has logged in: the box says
// so at once, the next entry is refused, and the next start is refused before anyone logs in.
void StartUpTest::damageFoundAfterLoginRefusesWritesAndTheNextStart()
{
    TestDatabase::makeWithDamagedRecords(databasePath());
    const auto before = folderSnapshot();
    const QString file = QFileInfo(databasePath()).absoluteFilePath();
    {
        ModalAnswerer answerer;
        // Builds the main forms directly instead of through StartUp::run, as if Admin had already
        // logged in.
        PursoForm = new TPursoForm;
        InOutForm = new TInOutForm;
        PursoForm->UserID = 1;
        PursoForm->UserName = u"Admin"_s;
        PursoForm->show();
        PursoForm->startRecordsCheck();
        // Waits up to ten seconds for the records check to report, in one box with the program's
        // title and not as an error.
        QTRY_COMPARE_WITH_TIMEOUT(answerer.count(), 1, 10000);
        QCOMPARE(answerer.titles(), QStringList{u"Purso 2.0"_s});
        QVERIFY2(answerer.texts().constFirst().contains(u"«%1» повреждён"_s.arg(file)), qPrintable(answerer.texts().constFirst()));
        // The main window stays open after the damage is reported.
        QVERIFY(PursoForm->isVisible());

        InOutForm->Tag = 1;
        InOutForm->show();
        InOutForm->findChild<LookupComboBox *>(u"CategoriesComboBox"_s)->setText(u"Продажи"_s);
        QTest::keyClicks(InOutForm->findChild<QWidget *>(u"qMoneyCxCurrencyEdit"_s), u"10"_s);
        // Tries to add an amount of 10 in a sales category. The damage must be reported instead of
        // the entry being written.
        InOutForm->findChild<QPushButton *>(u"AddBtn"_s)->click();
        QTRY_COMPARE(answerer.count(), 2);
        QVERIFY2(answerer.texts().constLast().contains(u"повреждён"_s), qPrintable(answerer.texts().constLast()));

        // Deleting the forms and clearing the globals lets the second run below start from nothing
        // and pass verifyNoWindowLeft.
        delete InOutForm;
        InOutForm = nullptr;
        delete PursoForm;
        PursoForm = nullptr;
    }
    // The refused entry must have left the file unchanged.
    QCOMPARE(folderSnapshot(), before);

    ModalAnswerer answerer;
    bool loginShown = false;
    // The next start shows the login but ends with code 1 once the damage is found, before anyone
    // logs in.
    QCOMPARE(runWaitingAtTheLogin(answerer, loginShown), 1);
    QVERIFY(loginShown);
    QCOMPARE(answerer.titles(), QStringList{u"Ошибка"_s});
    QVERIFY2(answerer.texts().constFirst().contains(u"«%1» повреждён"_s.arg(file)), qPrintable(answerer.texts().constFirst()));
    verifyNoWindowLeft();
    QCOMPARE(folderSnapshot(), before);
}

// Another program holds the file while the ledger starts: before any window of its own is up, a
// small one says what it waits for, and start-up goes on when the file is free.
void StartUpTest::startWaitingForAnotherProgramSaysSo()
{
    TestDatabase::make(databasePath());
    std::atomic<bool> locked = false;
    // Holds an exclusive transaction on its own connection for 500 ms, then commits so that
    // start-up can go on.
    std::thread holder([this, &locked] {
        auto connection = TestDatabase::connect(databasePath());
        connection->execute(u"BEGIN EXCLUSIVE"_s);
        locked = true;
        QThread::msleep(500);
        connection->execute(u"COMMIT"_s);
    });
    // Spins until the lock is held, so run starts while the file is busy.
    while (!locked)
        QThread::msleep(1);

    QString notice;
    // Fires at the first pass of an event loop, which the test expects to be while start-up waits.
    // It records the text of whichever TWaitForm is visible at that point.
    QTimer::singleShot(0, this, [&notice] {
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *wait = qobject_cast<TWaitForm *>(window); wait && wait->isVisible())
                notice = wait->text();
    });
    bool loginShown = false;
    const int code = StartUp::run([&loginShown](TLoginForm *login) {
        loginShown = true;
        // Closes the login at once; the test only needs start-up to reach it.
        QTimer::singleShot(0, login, [login] { login->close(); });
    });
    // Joined before the checks, so the holding thread has finished before the test ends.
    holder.join();
    QCOMPARE(code, 0);
    QVERIFY(loginShown);
    QCOMPARE(notice, u"Файл базы данных занят другой программой. Ожидание…"_s);
    verifyNoWindowLeft();
}

void StartUpTest::executableWithoutDatabase()
{
    QProcess program;
    program.setWorkingDirectory(m_dir->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    // The preloaded library is expected to answer message boxes and print each one as a line on
    // standard output, as the checks below read it.
    environment.insert(u"LD_PRELOAD"_s, QStringLiteral(PURSO_BOX_ANSWER_LIBRARY));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PURSO_BIN_DIR "/purso"), {});
    // Allows up to 30 seconds for the program to exit.
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QStringList boxes = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(u"modal: Ошибка | "_s), qPrintable(boxes.first()));
    QVERIFY(boxes.first().contains(u"base.money2"_s));
    // The empty working folder must stay empty, so no database file was created.
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
