/*
 * Tests how db::Connection opens the encrypted database file through a connection string from
 * DatabaseSettings. The password comes from an environment variable named by
 * DatabaseSettings::PasswordVariable. init gives each test function a new temporary directory and
 * clears that variable, so files are made and opened with the default password unless a test sets
 * it. The cases cover the shipped file's schema, bare file names, files that must not open,
 * keeping the password out of the stored string, damaged files, passwords with special characters
 * and Russian error texts. columnsOf joins a table's field names with spaces, so a schema check is
 * one string compare that also checks column order.
 */
#include "Connection.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "Table.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace db;

class ConnectionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void shippedFileHasTheSixTables();
    void bareNameIsRelativeToCurrentDirectory();
    void cannotOpen_data();
    void cannotOpen();
    void passwordIsNotKeptReadable();
    void passwordComesFromTheSetting();
    void damagedFileTakesNoFurtherWrite();
    void passwordIsTakenVerbatim_data();
    void passwordIsTakenVerbatim();
    void engineErrorsSpeakRussian_data();
    void engineErrorsSpeakRussian();

private:
    QString columnsOf(Connection &connection, const QString &table);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void ConnectionTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // passwordComesFromTheSetting and passwordIsTakenVerbatim set this variable. A value left over
    // would change the key of every file made in later tests.
    qunsetenv(DatabaseSettings::PasswordVariable);
}

QString ConnectionTest::columnsOf(Connection &connection, const QString &table)
{
    // Opening a Table yields its fieldDefs in column order.
    Table t(&connection, table);
    t.open();
    QStringList names;
    for (const FieldDef &def : t.fieldDefs())
        names << def.name;
    return names.join(u' ');
}

void ConnectionTest::shippedFileHasTheSixTables()
{
    Connection connection;
    connection.setConnectionString(DatabaseSettings::connectionString(TestDatabase::shippedFile()));
    connection.open();
    // The order is part of the check: Partners lists Name before PartnerID, and the Settings
    // columns are lower case.
    QCOMPARE(columnsOf(connection, u"MoneyTable"_qs), u"ID WhoID Data qMoney CategoryID Reason BillNo ClientID isDebt PartnerID"_qs);
    QCOMPARE(columnsOf(connection, u"Persons"_qs), u"PersonID Person Password AddOnly"_qs);
    QCOMPARE(columnsOf(connection, u"Categories"_qs), u"ID Category"_qs);
    QCOMPARE(columnsOf(connection, u"Clients"_qs), u"ClientID Name"_qs);
    QCOMPARE(columnsOf(connection, u"Partners"_qs), u"Name PartnerID"_qs);
    QCOMPARE(columnsOf(connection, u"Settings"_qs), u"afield avalue id"_qs);

    Table persons(&connection, u"Persons"_qs);
    persons.open();
    // The first Persons row is Admin and is not limited to adding records.
    QVERIFY(persons.recordCount() >= 2);
    QCOMPARE(persons.fieldByName(u"Person"_qs).asString(), u"Admin"_qs);
    QCOMPARE(persons.fieldByName(u"AddOnly"_qs).asBoolean(), false);
}

void ConnectionTest::bareNameIsRelativeToCurrentDirectory()
{
    TestDatabase::make(m_dir->filePath(u"base.money2"_qs));
    const QString previous = QDir::currentPath();
    // The current directory is changed only around open() and restored before the compare. The
    // expected absolute path shows that the bare name was resolved when the file was opened.
    QDir::setCurrent(m_dir->path());
    Connection connection;
    connection.setConnectionString(DatabaseSettings::connectionString());
    connection.open();
    QDir::setCurrent(previous);
    QCOMPARE(connection.filePath(), QFileInfo(m_dir->filePath(u"base.money2"_qs)).absoluteFilePath());
}

void ConnectionTest::cannotOpen_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("missing file") << u"missing"_qs;
    QTest::newRow("wrong password") << u"wrong key"_qs;
    QTest::newRow("not a database") << u"text file"_qs;
    QTest::newRow("plain sqlite file") << u"plain"_qs;
    QTest::newRow("a folder") << u"folder"_qs;
}

void ConnectionTest::cannotOpen()
{
    QFETCH(QString, setup);
    const QString path = m_dir->filePath(u"base.money2"_qs);
    // Every case uses the real password except wrong key, so only the file itself makes the open
    // fail.
    QString password = DatabaseSettings::databasePassword();
    if (setup == u"wrong key") {
        TestDatabase::make(path);
        password = u"not the password"_qs;
    } else if (setup == u"text file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else if (setup == u"plain") {
        // An unencrypted database, made by the engine's command line without a key.
        QCOMPARE(QProcess::execute(u"sqlcipher"_qs, {path, u"CREATE TABLE MoneyTable(a);"_qs}), 0);
    } else if (setup == u"folder") {
        QVERIFY(QDir(m_dir->path()).mkdir(u"base.money2"_qs));
    }
    Connection connection;
    // The string is written out here so that the wrong password can be placed in it.
    connection.setConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Mode=Share Deny None;"
                                   "Persist Security Info=False;Jet OLEDB:Database Password=%2"_qs.arg(path, password));
    try {
        connection.open();
        QFAIL("opened");
    } catch (const DbError &e) {
        // Whatever the cause, the error message must name the file.
        QVERIFY2(e.message().contains(path), qPrintable(e.message()));
    }
    QVERIFY(!connection.isConnected());
    // A failed open must not leave an empty file behind.
    if (setup == u"missing")
        QVERIFY(!QFile::exists(path));
}

void ConnectionTest::passwordIsNotKeptReadable()
{
    const QString path = m_dir->filePath(u"base.money2"_qs);
    TestDatabase::make(path);
    Connection connection;
    connection.setConnectionString(DatabaseSettings::connectionString(path));
    // The password is already absent before open, and after open no Password= key is left at all,
    // though the Data Source stays.
    QVERIFY(!connection.connectionString().contains(DatabaseSettings::databasePassword()));
    connection.open();
    QVERIFY(connection.isConnected());
    QVERIFY(!connection.connectionString().contains(u"Password="_qs));
    QVERIFY(connection.connectionString().contains(u"Data Source="_qs + path));
}

void ConnectionTest::passwordComesFromTheSetting()
{
    const QString path = m_dir->filePath(u"base.money2"_qs);
    // The file is made with a key other than the default. Once the variable is cleared, the
    // default key must fail on it.
    qputenv(DatabaseSettings::PasswordVariable, "another secret");
    TestDatabase::make(path);
    QVERIFY(TestDatabase::connect(path)->isConnected());
    qunsetenv(DatabaseSettings::PasswordVariable);
    Connection connection;
    connection.setConnectionString(DatabaseSettings::connectionString(path));
    QVERIFY_THROWS_EXCEPTION(DbError, connection.open());
}

void ConnectionTest::damagedFileTakesNoFurtherWrite()
{
    const QString path = m_dir->filePath(u"base.money2"_qs);
    TestDatabase::make(path);
    {
        auto connection = TestDatabase::connect(path);
        connection->execute(u"BEGIN"_qs);
        // Enough rows that the middle of the file falls inside MoneyTable's data, where the sum
        // below expects to hit the damage.
        for (int i = 0; i < 3000; ++i)
            connection->execute(u"INSERT INTO MoneyTable (Reason, WhoID, qMoney, CategoryID, isDebt) VALUES (?, 1, ?, 1, 0)"_qs,
                                {u"запись %1"_qs.arg(i), i});
        connection->execute(u"COMMIT"_qs);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.seek(file.size() / 2));
    // Four bytes are overwritten halfway through the file.
    QCOMPARE(file.write("\xde\xad\xbe\xef", 4), 4);
    file.close();

    auto connection = TestDatabase::connect(path);
    const QString insert = u"INSERT INTO Persons (Person, AddOnly) VALUES ('Гость', 0)"_qs;
    try {
        TestDatabase::scalar(connection.get(), u"SELECT sum(qMoney) FROM MoneyTable"_qs);
        QFAIL("read through a damaged page");
    } catch (const DbError &e) {
        // The message names the file in «» and says that it is damaged.
        QVERIFY2(e.message().contains(u"«%1» повреждён"_qs.arg(path)), qPrintable(e.message()));
    }
    // Other tables stay readable; nothing is written any more, not even to a sound page.
    QCOMPARE(TestDatabase::scalar(connection.get(), u"SELECT count(*) FROM Persons"_qs), u"3"_qs);
    QVERIFY_THROWS_EXCEPTION(DbError, connection->execute(insert));
    QCOMPARE(TestDatabase::scalar(connection.get(), u"SELECT count(*) FROM Persons"_qs), u"3"_qs);
    // A connection of its own in another run starts afresh.
    connection->close();
    connection->setConnectionString(DatabaseSettings::connectionString(path));
    connection->open();
    QCOMPARE(connection->execute(insert), 1);
}

void ConnectionTest::passwordIsTakenVerbatim_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("near");  ///< a close but different password
    // Each password holds characters that a connection-string parser could split on, trim or
    // unquote. The near value is what such a parser would produce, and it must fail, which proves
    // the whole password was used.
    QTest::newRow("semicolon") << u"abc;def"_qs << u"abc"_qs;
    QTest::newRow("semicolon alone") << u";"_qs << u" "_qs;
    QTest::newRow("equals signs") << u"a=b==c"_qs << u"a"_qs;
    QTest::newRow("blanks around") << u" abc "_qs << u"abc"_qs;
    QTest::newRow("double quotes") << u"\"abc\";x"_qs << u"abc"_qs;
    QTest::newRow("single quotes") << u"'abc'"_qs << u"abc"_qs;
    QTest::newRow("all of them") << u" k=\"v\"; 'w' "_qs << u" k=\"v\""_qs;
}

void ConnectionTest::passwordIsTakenVerbatim()
{
    QFETCH(QString, password);
    QFETCH(QString, near);
    const QString path = m_dir->filePath(u"base.money2"_qs);
    qputenv(DatabaseSettings::PasswordVariable, password.toUtf8());
    // databasePassword returns the variable's text unchanged.
    QCOMPARE(DatabaseSettings::databasePassword(), password);
    TestDatabase::make(path);
    {
        Connection connection;
        connection.setConnectionString(DatabaseSettings::connectionString(path));
        connection.open();
        // The Data Source still equals the path, so no part of the password spilled into it.
        QCOMPARE(connection.dataSource(), path);
    }
    qputenv(DatabaseSettings::PasswordVariable, near.toUtf8());
    Connection connection;
    connection.setConnectionString(DatabaseSettings::connectionString(path));
    QVERIFY_THROWS_EXCEPTION(DbError, connection.open());
}

void ConnectionTest::engineErrorsSpeakRussian_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");
    // The engine's errors reach the caller translated, and the whole message text is compared.
    QTest::newRow("missing table") << u"SELECT * FROM Nowhere"_qs << u"Таблица «Nowhere» не найдена."_qs;
    QTest::newRow("missing column") << u"SELECT Nothing FROM MoneyTable"_qs << u"Поле «Nothing» не найдено."_qs;
    QTest::newRow("table twice") << u"CREATE TABLE Persons (a Long)"_qs << u"Объект «Persons» уже есть в базе данных."_qs;
    QTest::newRow("column twice") << u"ALTER TABLE MoneyTable ADD COLUMN isDebt Bit"_qs << u"Поле «isDebt» уже есть в таблице."_qs;
    QTest::newRow("syntax") << u"SELEKT 1"_qs << u"Ошибка в тексте запроса около «SELEKT»."_qs;
}

void ConnectionTest::engineErrorsSpeakRussian()
{
    QFETCH(QString, statement);
    QFETCH(QString, message);
    const QString path = m_dir->filePath(u"base.money2"_qs);
    TestDatabase::make(path);
    try {
        TestDatabase::connect(path)->execute(statement);
        QFAIL("the statement ran");
    } catch (const DbError &error) {
        QCOMPARE(error.message(), message);
    }
}

// No widgets are involved, so no GUI application is needed.
QTEST_GUILESS_MAIN(ConnectionTest)
#include "ConnectionTest.moc"
