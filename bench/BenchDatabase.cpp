/*
 * Builds the benchmark database files on demand and times the ledger's start-up in a separate
 * process. fileFor reuses an existing file or calls make, which creates the file, runs the former
 * schema, applies every upgrade statement, loads the shipped data, then adds lookup rows and
 * generated records inside one transaction. runStartUpChild and startUpTime are two halves of one
 * measurement. The parent starts this same executable with --startup-child and a folder, and the
 * child prints the wall clock in milliseconds when the login window is reached. main() must call
 * runStartUpChild before anything else, so that the child never runs the benchmark itself.
 */
#include "BenchDatabase.h"

#include "Application.h"
#include "Connection.h"
#include "DatabaseFile.h"
#include "DatabaseSettings.h"
#include "DbError.h"
#include "StartUp.h"
#include "TLoginForm.h"
#include "UpgradeStatements.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace BenchDatabase {

namespace {

void runScript(db::Connection &connection, const QString &name)
{
    // PURSO_SCHEMA_DIR is a string literal joined to "/" at compile time, and the name is taken
    // relative to it; an unreadable file throws DbError naming the path.
    QFile file(QStringLiteral(PURSO_SCHEMA_DIR "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw db::DbError(u"cannot read "_s + file.fileName());
    // splitScript cuts the script text into separate statements, which are executed in file order
    // on the same connection.
    for (const QString &statement : db::DatabaseFile::splitScript(QString::fromUtf8(file.readAll())))
        connection.execute(statement);
}

// The lookup lists: the shipped users and categories topped up to the sizes wanted, names in
// Cyrillic and Latin so that the locale's order matters.
void addLookupRows(db::Connection &connection)
{
    // Numbering starts at 4 and at 9 so that the new rows continue after the shipped ones; with
    // Users = 8, persons 4 to 8 add five rows.
    for (int i = 4; i <= Users; ++i)
        connection.execute(u"INSERT INTO Persons (Person, Password, AddOnly) VALUES (?, '', 0)"_s,
                           {u"Сотрудник %1"_s.arg(i)});
    // Odd numbers get a Cyrillic name and even numbers a Latin one, so both scripts are
    // interleaved in the sort order.
    for (int i = 9; i <= Categories; ++i)
        connection.execute(u"INSERT INTO Categories (Category) VALUES (?)"_s,
                           {(i % 2 ? u"Статья %1"_s : u"Item %1"_s).arg(i)});
    // Every third client (3, 6, 9…) gets a Latin name, and every fourth partner a lower-case Latin
    // one.
    for (int i = 1; i <= Clients; ++i)
        connection.execute(u"INSERT INTO Clients (Name) VALUES (?)"_s,
                           {(i % 3 ? u"Клиент %1"_s : u"Client %1"_s).arg(i)});
    for (int i = 1; i <= Partners; ++i)
        connection.execute(u"INSERT INTO Partners (Name) VALUES (?)"_s,
                           {(i % 4 ? u"Партнёр %1"_s : u"partner %1"_s).arg(i)});
}

// Records spread evenly over ten years in the order they were entered, so that a span of days
// selects a known share of them.
void addRecords(db::Connection &connection, int records)
{
    // The fixed seed makes every file built with the same N hold the same values from run to run.
    QRandomGenerator random(2011);
    const QString insert = u"INSERT INTO MoneyTable (BillNo, Reason, WhoID, ClientID, PartnerID, Data, qMoney, "
                           u"CategoryID, isDebt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
    for (int i = 0; i < records; ++i) {
        const qint64 amount = qint64(random.bounded(2000000)) - 1000000; // -100.0000 .. 99.9999
        // bounded(Clients + 1) yields 0..200; 0 is bound as a NULL value (db::Value()), not as id
        // 0.
        const int client = int(random.bounded(Clients + 1));             // 0: none
        const int partner = int(random.bounded(Partners + 1));
        // The date is firstDay + i*Days/records, computed in 64 bits so the product cannot
        // overflow; for 1,000,000 records, i = 500,000 gives day 1825. WhoID is drawn from
        // 1..Users, CategoryID from 1..Categories, and isDebt is true about one time in four.
        connection.execute(insert, {u"B%1"_s.arg(i), u"Запись номер %1"_s.arg(i), int(random.bounded(1, Users + 1)),
                                    client ? db::Value(client) : db::Value(), partner ? db::Value(partner) : db::Value(),
                                    firstDay().addDays(qint64(i) * Days / records), db::Currency::fromUnits(amount),
                                    int(random.bounded(1, Categories + 1)), random.bounded(4) == 0});
    }
}

void make(const QString &path, int records)
{
    db::DatabaseFile::create(path);
    db::Connection connection;
    connection.setConnectionString(db::DatabaseSettings::connectionString(path));
    connection.open();
    runScript(connection, u"former-schema.sql"_s);
    for (const char16_t *statement : UpgradeStatements::All)
        connection.execute(QString::fromUtf16(statement));
    runScript(connection, u"shipped-data.sql"_s);
    // All generated rows go into one transaction instead of an automatic commit per insert; if an
    // insert throws, COMMIT is never reached.
    connection.execute(u"BEGIN"_s);
    addLookupRows(connection);
    addRecords(connection, records);
    connection.execute(u"COMMIT"_s);
}

} // namespace

QString fileFor(const QString &folder, int records)
{
    // Builds DIR/bench-review-N, creating it if needed. An existing base.money2 there is reused as
    // it is; only the folder name records N.
    const QString dir = QDir(folder).filePath(u"bench-review-%1"_s.arg(records));
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(u"base.money2"_s);
    if (!QFile::exists(path)) {
        // Flushing shows the message before a build that can take a long time.
        std::printf("making %s ...\n", qPrintable(path));
        std::fflush(stdout);
        QElapsedTimer timer;
        timer.start();
        make(path, records);
        std::printf("  made in %.0f ms\n", double(timer.elapsed()));
    }
    return path;
}

bool runStartUpChild(int argc, char *argv[], int *exitCode)
{
    // Any call other than exactly "program --startup-child DIR" returns false and leaves exitCode
    // untouched.
    if (argc != 3 || qstrcmp(argv[1], "--startup-child") != 0)
        return false;
    Application app(argc, argv);
    // The working directory becomes argv[2], where start-up then looks for its files.
    QDir::setCurrent(QString::fromLocal8Bit(argv[2]));
    *exitCode = StartUp::run([](TLoginForm *login) {
        std::printf("%lld\n", QDateTime::currentMSecsSinceEpoch());
        std::fflush(stdout);
        // The close is queued with zero delay, so it runs from the event loop after this callback
        // has returned.
        QTimer::singleShot(0, login, [login] { login->close(); });
    });
    return true;
}

double startUpTime(const QString &folder)
{
    QProcess child;
    // The child's stderr passes through to this process, and its stdout is kept for reading.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 started = QDateTime::currentMSecsSinceEpoch();
    child.start(QCoreApplication::applicationFilePath(), {u"--startup-child"_s, folder});
    child.waitForFinished(120000);
    const QByteArray out = child.readAllStandardOutput().trimmed();
    // The last line of stdout holds the child's epoch milliseconds; the difference from the
    // parent's start includes launching the process.
    return double(out.split('\n').last().toLongLong() - started);
}

} // namespace BenchDatabase
