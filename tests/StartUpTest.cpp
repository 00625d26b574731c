#include "StartUp.h"

#include "Connection.h"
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
    QTest::addColumn<QString>("fileContents"); ///< null: no file
    QTest::addColumn<QString>("databasePassword");
    QTest::newRow("no database file") << QString() << QString();
    QTest::newRow("not a database") << u"just text"_s << QString();
    QTest::newRow("wrong database password") << u"database"_s << u"not the password"_s;
}

void StartUpTest::unopenableDatabaseEndsWithCodeOne()
{
    QFETCH(QString, fileContents);
    QFETCH(QString, databasePassword);
    if (fileContents == u"database"_s) {
        TestDatabase::make(databasePath());
    } else if (!fileContents.isNull()) {
        QFile file(databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileContents.toUtf8());
    }
    if (!databasePassword.isNull())
        qputenv(db::DatabaseSettings::PasswordVariable, databasePassword.toUtf8());
    const QByteArray before = QFile::exists(databasePath()) ? [this] {
        QFile f(databasePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }() : QByteArray();

    ModalAnswerer answerer;
    bool loginShown = false;
    const int code = StartUp::run([&](TLoginForm *) { loginShown = true; });
    QCOMPARE(code, 1);
    QVERIFY(!loginShown);
    QCOMPARE(answerer.titles(), QStringList{u"Ошибка"_s});
    verifyNoWindowLeft();
    // Nothing was created, nor changed.
    if (fileContents.isNull()) {
        QVERIFY(QDir(m_dir->path()).isEmpty());
    } else {
        QFile f(databasePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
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
