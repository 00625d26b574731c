#include "StartUp.h"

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
#include "TestDatabase.h"
#include "TitleButton.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRandomGenerator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    void unopenableDatabaseEndsWithCodeOne_data();
    void unopenableDatabaseEndsWithCodeOne();
    void executableWithoutDatabase();

private:
    static void verifyNoWindowLeft();
    void makeBadFile(const QString &setup);
    static void makeWithRecords(const QString &path, int count);
    QMap<QString, QByteArray> folderSnapshot() const;
    QString databasePath() const { return m_dir->filePath(u"base.money2"_s); }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_previousDirectory;
};

void StartUpTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_previousDirectory = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
}

void StartUpTest::cleanup()
{
    QDir::setCurrent(m_previousDirectory);
    m_dir.reset();
    qunsetenv(db::DatabaseSettings::PasswordVariable);
}

void StartUpTest::verifyNoWindowLeft()
{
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
    const int code = StartUp::run([&](TLoginForm *login) {
        connection = PursoForm->MainADOConnection;
        QVERIFY(!PursoForm->isVisible());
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
    QVERIFY(connection.isNull());
    verifyNoWindowLeft();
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
    bool optionsVisible = !optionsShown;
    QString titleWhileLoggingIn;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        if (!PursoForm || !PursoForm->isVisible())
            return;
        watch.stop();
        status = PursoForm->findChild<LinkLabel *>(u"StatusText"_s)->text();
        optionsVisible = PursoForm->findChild<TitleButton *>(u"OptionsBtn"_s)->isVisible();
        PursoForm->findChild<TitleButton *>(u"CloseBtn"_s)->click();
    });
    const int code = StartUp::run([&](TLoginForm *login) {
        titleWhileLoggingIn = QCoreApplication::applicationName();
        QTimer::singleShot(0, login, [&, login] {
            login->findChild<LookupComboBox *>(u"cxLookupComboBox1"_s)->setText(user);
            login->findChild<QLineEdit *>(u"cxTextEdit2"_s)->setText(password);
            login->findChild<QPushButton *>(u"GradBtn1"_s)->click();
            watch.start(20);
        });
    });
    QCOMPARE(code, 0);
    QCOMPARE(titleWhileLoggingIn, u"Purso 2.0"_s);
    QCOMPARE(status, u"Вы вошли как <b>"_s + user + u"</b><br>Баланс: <b>0</b>"_s);
    QCOMPARE(optionsVisible, optionsShown);
    verifyNoWindowLeft();
}

void StartUpTest::unopenableDatabaseEndsWithCodeOne_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("says"); ///< part of the one error box's text
    const QString notOurs = u"не является базой данных Purso"_s;
    QTest::newRow("no database file") << u"missing"_s << u"Не удалось найти файл"_s;
    QTest::newRow("a folder of that name") << u"folder"_s << u"папка"_s;
    QTest::newRow("zero bytes") << u"empty"_s << notOurs;
    QTest::newRow("text") << u"text"_s << notOurs;
    QTest::newRow("random bytes") << u"random"_s << notOurs;
    QTest::newRow("plain unencrypted database") << u"plain"_s << notOurs;
    QTest::newRow("another key") << u"other key"_s << u"пароль базы данных неверен"_s;
    QTest::newRow("former version") << u"former"_s << u"прежней версии Purso (1.3.2). Обновите его программой renovo"_s;
    QTest::newRow("a table missing") << u"no Partners"_s << u"нет таблицы «Partners»"_s;
    QTest::newRow("a column missing") << u"no Reason"_s << u"нет поля «Reason» в таблице «MoneyTable»"_s;
    QTest::newRow("damaged page") << u"damaged"_s << u"повреждён"_s;
    QTest::newRow("cut short") << u"truncated"_s << u"повреждён"_s;
}

// Makes the file of one case of unopenableDatabaseEndsWithCodeOne.
void StartUpTest::makeBadFile(const QString &setup)
{
    const QString path = databasePath();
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
        QRandomGenerator random(11);
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        write(bytes);
    } else if (setup == u"plain") {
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
            connection->execute(u"CREATE TABLE MoneyTable (ID AutoIncrement, WhoID Long, Data DateTime, qMoney Currency, "
                                "CategoryID Long, BillNo Text(50), ClientID Long, isDebt Bit NOT NULL, PartnerID Long)"_s);
        }
    } else if (setup == u"damaged" || setup == u"truncated") {
        makeWithRecords(path, 3000);
        // Packed, so that the last page is one of the balance index, which start-up reads.
        TestDatabase::connect(path)->execute(u"VACUUM"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        if (setup == u"truncated") {
            QVERIFY(file.resize(size - 700));
        } else {
            QVERIFY(file.seek(size - 300));
            QCOMPARE(file.write("\xde\xad\xbe\xef", 4), 4);
        }
    }
}

void StartUpTest::makeWithRecords(const QString &path, int count)
{
    TestDatabase::make(path);
    auto connection = TestDatabase::connect(path);
    connection->execute(u"BEGIN"_s);
    for (int i = 0; i < count; ++i)
        connection->execute(u"INSERT INTO MoneyTable (BillNo, Reason, WhoID, ClientID, PartnerID, Data, qMoney, "
                            "CategoryID, isDebt) VALUES (?, ?, 1, 0, 0, ?, ?, 1, 0)"_s,
                            {QString::number(i), u"запись %1"_s.arg(i), QDate(2011, 1, 1), db::Currency::fromUnits(i)});
    connection->execute(u"COMMIT"_s);
}

void StartUpTest::unopenableDatabaseEndsWithCodeOne()
{
    QFETCH(QString, setup);
    QFETCH(QString, says);
    makeBadFile(setup);
    const auto before = folderSnapshot();

    ModalAnswerer answerer;
    bool loginShown = false;
    const int code = StartUp::run([&](TLoginForm *) { loginShown = true; });
    QCOMPARE(code, 1);
    QVERIFY(!loginShown);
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
        entries.insert(entry.fileName(), entry.isDir() ? "<folder>"_ba : file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return entries;
}

void StartUpTest::executableWithoutDatabase()
{
    QProcess program;
    program.setWorkingDirectory(m_dir->path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    environment.insert(u"LD_PRELOAD"_s, QStringLiteral(PURSO_BOX_ANSWER_LIBRARY));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PURSO_BIN_DIR "/purso"), {});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    const QStringList boxes = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().startsWith(u"modal: Ошибка | "_s), qPrintable(boxes.first()));
    QVERIFY(boxes.first().contains(u"base.money2"_s));
    QVERIFY(QDir(m_dir->path()).isEmpty());
}

QTEST_MAIN(StartUpTest)
#include "StartUpTest.moc"
