#include "Connection.h"

#include "ConnectionString.h"
#include "DbError.h"
#include "JetSql.h"
#include "LockWait.h"
#include "Sqlite.h"
#include "Statement.h"

#include <QDir>
#include <QFileInfo>

namespace db {

namespace {

void wipe(QString &secret)
{
    secret.fill(QChar(0));
    secret.clear();
}

void wipe(QByteArray &secret)
{
    secret.fill('\0');
    secret.clear();
}

} // namespace

Connection::Connection(QObject *parent)
    : QObject(parent)
{
}

Connection::~Connection()
{
    close();
    wipe(m_password);
}

void Connection::setConnectionString(const QString &text)
{
    ConnectionString cs(text);
    wipe(m_password);
    m_password = cs.value(QString::fromUtf16(Keys::Password));
    cs.remove(QString::fromUtf16(Keys::Password));
    m_connectionString = cs.toString();
}

QString Connection::connectionString() const
{
    // The password is held apart and never written back into the visible string.
    return m_connectionString;
}

void Connection::setDataSource(const QString &fileName)
{
    ConnectionString cs(m_connectionString);
    cs.setValue(QString::fromUtf16(Keys::DataSource), fileName);
    m_connectionString = cs.toString();
}

QString Connection::dataSource() const
{
    return ConnectionString(m_connectionString).value(QString::fromUtf16(Keys::DataSource));
}

void Connection::open()
{
    if (m_db)
        return;
    const QString source = dataSource();
    const QString path = QFileInfo(QDir::current(), source).absoluteFilePath();
    if (!source.isEmpty() && QFileInfo(path).isDir())
        throw DbError(QStringLiteral("«%1» — папка, а не файл базы данных.").arg(path));
    if (source.isEmpty() || !QFileInfo(path).isFile())
        throw DbError(QStringLiteral("Не удалось найти файл базы данных «%1».").arg(path));

    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = engineErrorMessage(db, rc);
        sqlite3_close(db);
        throw DbError(QStringLiteral("Не удалось открыть файл базы данных «%1»: %2").arg(path, message));
    }
    QByteArray key = m_password.toUtf8();
    rc = sqlite3_key(db, key.constData(), int(key.size()));
    wipe(key);
    // The engine keeps what it derived from the key; nothing readable stays here.
    wipe(m_password);
    // Set before the first read: another program may be writing at this moment.
    LockWait::install(db);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        QString message;
        if (rc == SQLITE_NOTADB)
            message = QStringLiteral("Файл «%1» не является базой данных Purso или пароль базы данных неверен.").arg(path);
        else if (rc == SQLITE_CORRUPT)
            message = DamagedFiles::message(db);
        else
            message = QStringLiteral("Не удалось открыть файл базы данных «%1»: %2").arg(path, engineErrorMessage(db, rc));
        DamagedFiles::forget(db);
        sqlite3_close(db);
        throw DbError(message);
    }
    sqlite3_exec(db, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
    m_db = db;
    m_filePath = path;
}

void Connection::close()
{
    if (!m_db)
        return;
    Q_EMIT aboutToClose();
    DamagedFiles::forget(m_db);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_filePath.clear();
}

sqlite3 *Connection::handle() const
{
    if (!m_db)
        throw DbError(QStringLiteral("Нет соединения с базой данных."));
    return m_db;
}

QStringList Connection::columnNames(const QString &table)
{
    Statement info(handle(), QStringLiteral("PRAGMA table_info(%1)").arg(quotedIdentifier(table)));
    QStringList names;
    while (info.step())
        names << info.value(1, FieldType::Text).toString();
    return names;
}

QString Connection::integrityCheck()
{
    // The first few problems say enough; the engine may list thousands.
    Statement check(handle(), QStringLiteral("PRAGMA integrity_check(10)"));
    QStringList lines;
    while (check.step())
        lines << check.value(0, FieldType::Text).toString();
    return lines == QStringList{QStringLiteral("ok")} ? QString() : lines.join(u'\n');
}

QString Connection::quickCheck()
{
    Statement check(handle(), QStringLiteral("PRAGMA quick_check(1)"));
    const QString result = check.step() ? check.value(0, FieldType::Text).toString() : QString();
    return result == QStringLiteral("ok") ? QString() : result;
}

bool Connection::isDamaged() const
{
    return m_db && DamagedFiles::isNoted(m_db);
}

QString Connection::markDamaged()
{
    DamagedFiles::note(handle());
    return DamagedFiles::message(m_db);
}

Connection::Version Connection::version()
{
    Statement dataVersion(handle(), QStringLiteral("PRAGMA data_version"));
    dataVersion.step();
    return {dataVersion.integer(0), sqlite3_total_changes(m_db)};
}

void Connection::stopWhen(const std::atomic<bool> *stop)
{
    // The engine asks every thousand steps of a statement whether to go on.
    sqlite3_progress_handler(handle(), 1000, [](void *flag) {
        return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0;
    }, const_cast<std::atomic<bool> *>(stop));
}

int Connection::execute(const QString &statement, const QList<Value> &parameters)
{
    Statement stmt(handle(), JetSql::translate(statement));
    stmt.bindAll(parameters);
    while (stmt.step()) {
    }
    return sqlite3_changes(m_db);
}

} // namespace db
