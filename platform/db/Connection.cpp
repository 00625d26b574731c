#include "Connection.h"

#include "ConnectionString.h"
#include "DbError.h"
#include "JetSql.h"
#include "LockWait.h"
#include "Sqlite.h"
#include "Statement.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <vector>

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

    // Claimed before the engine opens it, so that the engine opens the very file claimed. A file
    // system without such locks leaves the file unclaimed; the engine then has the last word.
    InUseLock inUse = InUseLock::shared(path, BusyTimeoutMs);
    if (inUse.state() == InUseLock::Busy)
        throw DbError(QStringLiteral("Файл базы данных «%1» сейчас заменяет другая программа (возможно, обновитель базы). "
                                     "Повторите попытку позже.").arg(path));

    sqlite3 *db = nullptr;
    const int access = m_readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, access | SQLITE_OPEN_NOMUTEX, nullptr);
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
    DamagedFiles::track(db);
    // The last word on a write: a check on another connection of the process may have found the
    // file damaged while this one waited for its lock. The hook runs once the commit holds the
    // file exclusively, so no check can be reading then, and a mark set before a check's read
    // ended is seen.
    sqlite3_commit_hook(db, [](void *handle) { return DamagedFiles::isNoted(static_cast<sqlite3 *>(handle)) ? 1 : 0; }, db);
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
        throw DbError(message, rc == SQLITE_NOTADB   ? DbError::Kind::NotDatabase
                               : rc == SQLITE_CORRUPT ? DbError::Kind::Damaged
                                                      : DbError::Kind::Other);
    }
    sqlite3_exec(db, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
    m_db = db;
    m_filePath = path;
    m_inUse = std::move(inUse);
}

void Connection::close()
{
    if (!m_db)
        return;
    Q_EMIT aboutToClose();
    DamagedFiles::forget(m_db);
    if (sqlite3_close(m_db) != SQLITE_OK) {
        // A statement still unfinished keeps the engine's handle, and its locks, alive after
        // the close; the claim, with the descriptor that closing would cost those locks,
        // then lives as long as the program.
        sqlite3_close_v2(m_db);
        static std::vector<InUseLock> lingering;
        lingering.push_back(std::move(m_inUse));
    }
    m_inUse.release();
    m_db = nullptr;
    m_filePath.clear();
}

bool Connection::holdExclusively()
{
    sqlite3 *db = handle();
    if (m_inUse.state() == InUseLock::Held && m_inUse.makeExclusive() != InUseLock::Held)
        return false;
    const auto journalMode = [db](const char *pragma) {
        Statement mode(db, QString::fromLatin1(pragma));
        return mode.step() ? mode.value(0, FieldType::Text).toString() : QString();
    };
    if (journalMode("PRAGMA journal_mode") == QStringLiteral("wal")
        && journalMode("PRAGMA journal_mode = DELETE") != QStringLiteral("delete"))
        return false; // another program still reads through the log
    // With a rollback journal this takes the engine's exclusive lock at once, not at the first write.
    const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_BUSY)
        return false;
    if (rc != SQLITE_OK)
        throw DbError(engineErrorMessage(db, rc));
    return true;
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

QByteArray Connection::rowsDigest(const QString &table, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &column : columns)
        quoted << quotedIdentifier(column);
    Statement rows(handle(), QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid").arg(quoted.join(u','), quotedIdentifier(table)));
    sqlite3_stmt *stmt = rows.handle();
    // The values go to the digest in large pieces: a call per value would cost more than the
    // digest itself. It tells accidents apart, not attacks, so MD5 will do.
    QCryptographicHash digest(QCryptographicHash::Md5);
    QByteArray pending;
    constexpr qsizetype PieceSize = 1 << 16;
    pending.reserve(PieceSize * 2);
    auto append = [&](const void *data, qsizetype size) { pending.append(static_cast<const char *>(data), size); };
    while (rows.step()) {
        for (int column = 0; column < int(columns.size()); ++column) {
            // The storage class goes in too, so that 1 and '1' differ.
            const char storageClass = char(sqlite3_column_type(stmt, column));
            append(&storageClass, 1);
            if (storageClass == SQLITE_INTEGER) {
                const qint64 number = sqlite3_column_int64(stmt, column);
                append(&number, sizeof number);
            } else if (storageClass == SQLITE_FLOAT) {
                const double number = sqlite3_column_double(stmt, column);
                append(&number, sizeof number);
            } else if (storageClass != SQLITE_NULL) {
                const void *bytes = sqlite3_column_blob(stmt, column);
                const qint64 size = sqlite3_column_bytes(stmt, column);
                append(&size, sizeof size);
                append(bytes, size);
            }
        }
        if (pending.size() >= PieceSize) {
            digest.addData(pending);
            pending.resize(0);
        }
    }
    digest.addData(pending);
    return digest.result();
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
