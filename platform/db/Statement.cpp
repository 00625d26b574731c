/*
 * Prepares, binds, steps and reads SQLite statements, turns engine failures into messages for the
 * user, and keeps a process-wide record of database files found damaged. Connections register
 * their handle with DamagedFiles::track and leave with forget. engineErrorMessage, reached from
 * every failing call here, notes a file whenever the engine reports corruption or a file that is
 * not a database. After that, the Statement constructor refuses any statement that would write to
 * that file. The record lives in two tables guarded by one mutex, so threads with separate
 * connections to one file share it. Column readers convert stored values into Value, Currency, or
 * straight into a RecordStore.
 */
#include "Statement.h"

#include "DbError.h"
#include "JetSql.h"
#include "RecordStore.h"
#include "Sqlite.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

#include <sys/stat.h>

namespace db {

QString quotedIdentifier(const QString &identifier)
{
    // Doubles every embedded quote and wraps the result in quotes, so the engine takes the name as
    // an identifier whatever it holds: a"b becomes "a""b".
    return u'"' + QString(identifier).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

namespace DamagedFiles {

namespace {

// A file as the system knows it: a file renamed into place under the same name is another file.
struct FileId
{
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileId &, const FileId &) = default;
};

size_t qHash(const FileId &id, size_t seed = 0)
{
    // Hashes both parts together so a FileId can key QHash and QSet.
    return qHashMulti(seed, id.device, id.inode);
}

// Identifies the main database's file by calling stat on its current path; a missing path or a
// failed stat gives a default FileId.
FileId fileOf(sqlite3 *db)
{
    const char *path = sqlite3_db_filename(db, "main");
    struct stat status = {};
    if (!path || ::stat(path, &status) != 0)
        return {};
    return {quint64(status.st_dev), quint64(status.st_ino)};
}

// Each thread has its own connection, and a file's mark holds for all of them: a check on one
// connection finds the damage, a commit on another must see it. So the tables are shared
// between threads.
QMutex mutex;
// The file each tracked handle had open when it was tracked, so later lookups do not depend on
// what its path names now.
QHash<sqlite3 *, FileId> openHandles;
// Files marked damaged; checked on every prepare, and empty unless some file has been noted.
QSet<FileId> damagedFiles;

FileId knownFileOf(sqlite3 *db)
{
    // A handle that was never tracked falls back to a fresh stat of its path.
    const auto it = openHandles.constFind(db);
    return it != openHandles.cend() ? *it : fileOf(db);
}

bool isDamageCode(int code)
{
    // The low byte of an extended result code is its primary code, so extended corruption codes
    // such as SQLITE_CORRUPT_VTAB count too.
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

} // namespace

void track(sqlite3 *db)
{
    // stat runs before the lock is taken, keeping the file-system call outside the mutex.
    const FileId file = fileOf(db);
    const QMutexLocker lock(&mutex);
    openHandles.insert(db, file);
}

void note(sqlite3 *db)
{
    const QMutexLocker lock(&mutex);
    damagedFiles.insert(knownFileOf(db));
}

bool isNoted(sqlite3 *db)
{
    const QMutexLocker lock(&mutex);
    // The emptiness test skips knownFileOf, and any stat it would do, while no file is marked.
    return !damagedFiles.isEmpty() && damagedFiles.contains(knownFileOf(db));
}

void forget(sqlite3 *db)
{
    const QMutexLocker lock(&mutex);
    // take removes the handle; the mark is dropped only if no other tracked handle maps to the
    // same file, found by a linear search of the handle table.
    const FileId file = openHandles.take(db);
    const auto stillOpen = std::find(openHandles.cbegin(), openHandles.cend(), file) != openHandles.cend();
    if (!stillOpen)
        damagedFiles.remove(file);
}

QString message(sqlite3 *db)
{
    // A null handle gives the message with an empty file name.
    const char *path = db ? sqlite3_db_filename(db, "main") : nullptr;
    return QStringLiteral("Файл базы данных «%1» повреждён. Изменения в него больше не записываются; "
                          "восстановите файл из резервной копии.")
        .arg(path ? QFile::decodeName(path) : QString());
}

} // namespace DamagedFiles

// Checks run from the most specific to the most general: damage, refused commit, recognised
// message texts, then the primary result code. So a CHECK failure that names a known column wins
// over the generic constraint text.
QString engineErrorMessage(sqlite3 *db, int code)
{
    // Noting happens here, on whichever call first meets the damage, so from then on every
    // connection to the file refuses statements that would write.
    if (db && DamagedFiles::isDamageCode(code)) {
        DamagedFiles::note(db);
        return DamagedFiles::message(db);
    }
    // A commit refused because the file was found damaged meanwhile (see Connection::open).
    if (db && sqlite3_extended_errcode(db) == SQLITE_CONSTRAINT_COMMITHOOK && DamagedFiles::isNoted(db))
        return DamagedFiles::message(db);

    // With a handle, the engine's own message for the last error is used; without one, only the
    // generic text for the code.
    const QString raw = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(code));
    static const QRegularExpression checkRe(QStringLiteral("CHECK constraint failed: (.+)$"));
    if (auto m = checkRe.match(raw); m.hasMatch()) {
        QString column;
        int width = 0;
        // The constraint text goes to JetSql::lengthConstraintInfo; only when it reports a column
        // and width does the message name them, otherwise the text falls through to the later
        // checks.
        if (JetSql::lengthConstraintInfo(m.captured(1), &column, &width))
            return QStringLiteral("Поле «%1» вмещает не более %2 знаков.").arg(column).arg(width);
    }
    // Captures the column after the table name; a name with characters outside \w does not match
    // and falls through to the later checks.
    static const QRegularExpression notNullRe(QStringLiteral("NOT NULL constraint failed: \\w+\\.(\\w+)"));
    if (auto m = notNullRe.match(raw); m.hasMatch())
        return QStringLiteral("Поле «%1» должно иметь значение.").arg(m.captured(1));
    if (raw.contains(QStringLiteral("UNIQUE constraint failed")))
        return QStringLiteral("Такое значение ключа уже есть в таблице.");
    // The engine's own words for the common faults of a statement, in the user's language.
    static const struct { QRegularExpression pattern; const char16_t *text; } statementFaults[] = {
        {QRegularExpression(QStringLiteral("^no such table: (.+)$")), u"Таблица «%1» не найдена."},
        {QRegularExpression(QStringLiteral("^no such column: (.+)$")), u"Поле «%1» не найдено."},
        {QRegularExpression(QStringLiteral("^(?:table|index) \"?([^\"]+)\"? already exists$")), u"Объект «%1» уже есть в базе данных."},
        {QRegularExpression(QStringLiteral("^duplicate column name: (.+)$")), u"Поле «%1» уже есть в таблице."},
        {QRegularExpression(QStringLiteral("^near \"(.*)\": syntax error$")), u"Ошибка в тексте запроса около «%1»."},
    };
    // Each pattern is anchored to the whole message; the first match wins, and its captured name
    // fills %1.
    for (const auto &fault : statementFaults)
        if (auto m = fault.pattern.match(raw); m.hasMatch())
            return QString::fromUtf16(fault.text).arg(m.captured(1));
    // Masking to the low byte sends each extended code to its primary case.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Файл базы данных занят другой программой. Повторите действие позже.");
    case SQLITE_READONLY:
        return QStringLiteral("База данных открыта только для чтения.");
    case SQLITE_FULL:
        return QStringLiteral("Недостаточно места на диске.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Не удалось открыть файл базы данных: нет доступа к файлу или его папке.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("Нет прав на доступ к базе данных.");
    case SQLITE_IOERR:
        return QStringLiteral("Ошибка чтения или записи файла базы данных.");
    case SQLITE_CORRUPT:
        return QStringLiteral("Файл базы данных повреждён.");
    case SQLITE_NOTADB:
        return QStringLiteral("Файл не является базой данных Purso, или пароль базы данных неверен.");
    case SQLITE_CONSTRAINT:
        // A trigger's refusal speaks the words its author gave it.
        if (!raw.contains(QStringLiteral("constraint failed")))
            return raw;
        return QStringLiteral("Изменение нарушает правила целостности данных.");
    case SQLITE_TOOBIG:
        return QStringLiteral("Значение слишком велико.");
    case SQLITE_MISMATCH:
        return QStringLiteral("Значение не подходит к типу поля.");
    case SQLITE_NOMEM:
        return QStringLiteral("Недостаточно памяти.");
    default:
        // The full code, extended bits included, goes into the message.
        return QStringLiteral("Ошибка базы данных (код %1).").arg(code);
    }
}

Statement::Statement(sqlite3 *db, const QString &sql)
    : m_db(db)
{
    const QByteArray utf8 = sql.toUtf8();
    // The byte length is passed, so the engine need not scan for a terminator; with a null tail
    // pointer, any text after the first statement is ignored.
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        throw DbError(engineErrorMessage(db, rc));
    // m_stmt stays null for text holding no statement, such as only whitespace or comments. A
    // statement that would write to a noted file is finalised here, because a throwing constructor
    // never runs the destructor.
    if (m_stmt && !sqlite3_stmt_readonly(m_stmt) && DamagedFiles::isNoted(db)) {
        sqlite3_finalize(m_stmt);
        throw DbError(DamagedFiles::message(db));
    }
}

Statement::~Statement()
{
    // Finalising a null statement does nothing, so an empty prepare is destroyed without harm.
    sqlite3_finalize(m_stmt);
}

void Statement::bind(int index, const Value &value)
{
    int rc = SQLITE_OK;
    // The branch is chosen by the held type after the null test; Currency is matched by its
    // metatype, as it has no built-in type id.
    const QVariant v = value.toVariant();
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else if (v.metaType() == QMetaType::fromType<Currency>()) {
        // An amount is stored as its whole count of units, so SQL arithmetic on it stays in
        // integers.
        rc = sqlite3_bind_int64(m_stmt, index, value.toCurrency().units());
    } else if (v.typeId() == QMetaType::QDate) {
        const QByteArray iso = value.toDate().toString(Qt::ISODate).toUtf8();
        // SQLITE_TRANSIENT makes the engine copy the bytes, which is needed because iso is
        // destroyed when this branch ends.
        rc = sqlite3_bind_text(m_stmt, index, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
    } else if (v.typeId() == QMetaType::Bool) {
        rc = sqlite3_bind_int(m_stmt, index, value.toBoolean() ? 1 : 0);
    } else if (v.typeId() == QMetaType::LongLong) {
        rc = sqlite3_bind_int64(m_stmt, index, value.toInteger());
    } else {
        // Any other held kind is bound as its text form.
        const QByteArray text = value.toString().toUtf8();
        rc = sqlite3_bind_text(m_stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    if (rc != SQLITE_OK)
        throw DbError(engineErrorMessage(m_db, rc));
}

void Statement::bindAll(const QList<Value> &values)
{
    // Parameter indexes are 1-based in SQLite, so values.at(0) fills ?1; a count mismatch is
    // refused before anything is bound.
    if (values.size() != sqlite3_bind_parameter_count(m_stmt))
        throw DbError(QStringLiteral("Число параметров (%1) не совпадает с запросом (%2).")
                          .arg(values.size()).arg(sqlite3_bind_parameter_count(m_stmt)));
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is built before sqlite3_reset, while the handle still reports this step's error;
    // the reset leaves the statement ready to run again after the throw.
    const QString message = engineErrorMessage(m_db, rc);
    sqlite3_reset(m_stmt);
    throw DbError(message);
}

void Statement::reset()
{
    // Clearing the bindings as well means a rerun without new binds sees NULL in every parameter.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::declaredType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
}

int Statement::storageClass(int column) const
{
    return sqlite3_column_type(m_stmt, column);
}

qint64 Statement::integer(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

Currency Statement::currency(int column) const
{
    // Whole-unit integers take the fast path; floats and text go through value(), which rounds or
    // parses them.
    if (sqlite3_column_type(m_stmt, column) == SQLITE_INTEGER)
        return Currency::fromUnits(sqlite3_column_int64(m_stmt, column));
    return value(column, FieldType::Currency).toCurrency();
}

namespace {

QString columnText(sqlite3_stmt *stmt, int column)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, column));
    // The byte count is read after sqlite3_column_text, so it is the length of that UTF-8 text,
    // and passing it keeps any embedded NUL characters.
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, column));
}

// "yyyy-MM-dd" (with or without a time after it) as a Julian day, 0 when it is not a date.
qint64 isoDateToJulianDay(const unsigned char *text, int size)
{
    // At least ten bytes must be present before indexes 0 to 9 are read. A non-digit makes digits
    // return -1, which makes the QDate invalid: "abcd-01-02" gives 0.
    if (size < 10 || text[4] != '-' || text[7] != '-')
        return 0;
    const auto digits = [text](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const QDate date(digits(0, 4), digits(5, 2), digits(8, 2));
    return date.isValid() ? date.toJulianDay() : 0;
}

} // namespace

void Statement::readInto(RecordStore &store, int row, int storeColumn, int column, FieldType type) const
{
    const int storage = sqlite3_column_type(m_stmt, column);
    // A NULL column writes nothing, leaving the store's cell as it was.
    if (storage == SQLITE_NULL)
        return;
    switch (type) {
    case FieldType::Integer:
        store.setNumber(row, storeColumn, sqlite3_column_int64(m_stmt, column));
        return;
    case FieldType::Boolean:
        // Any non-zero stored integer becomes 1.
        store.setNumber(row, storeColumn, sqlite3_column_int64(m_stmt, column) != 0 ? 1 : 0);
        return;
    case FieldType::Currency:
        if (storage == SQLITE_INTEGER)
            store.setNumber(row, storeColumn, sqlite3_column_int64(m_stmt, column));
        else
            store.setValue(row, storeColumn, value(column, type));
        return;
    case FieldType::Date:
        // Stores the Julian day; text that is not a date yields 0 and leaves the cell unwritten.
        if (const qint64 day = isoDateToJulianDay(sqlite3_column_text(m_stmt, column), sqlite3_column_bytes(m_stmt, column)))
            store.setNumber(row, storeColumn, day);
        return;
    case FieldType::Text:
        // Hands over the engine's UTF-8 bytes without first decoding them into a QString.
        store.setTextFromUtf8(row, storeColumn,
                              QByteArrayView(sqlite3_column_text(m_stmt, column), sqlite3_column_bytes(m_stmt, column)));
        return;
    }
}

Value Statement::value(int column, FieldType type) const
{
    const int storage = sqlite3_column_type(m_stmt, column);
    if (storage == SQLITE_NULL)
        return {};
    switch (type) {
    case FieldType::Integer:
        // sqlite3_column_int64 lets the engine convert text or float storage to an integer here
        // and for Boolean.
        return qint64(sqlite3_column_int64(m_stmt, column));
    case FieldType::Boolean:
        return sqlite3_column_int64(m_stmt, column) != 0;
    case FieldType::Currency:
        if (storage == SQLITE_INTEGER)
            return Currency::fromUnits(sqlite3_column_int64(m_stmt, column));
        if (storage == SQLITE_FLOAT)
            return Currency::fromUnits(std::llround(sqlite3_column_double(m_stmt, column) * Currency::Scale));
        // Text is parsed in the C locale, so a point is the decimal separator whatever the user's
        // locale.
        return Currency::fromString(columnText(m_stmt, column), QLocale::c());
    case FieldType::Date: {
        const QString text = columnText(m_stmt, column);
        // Only the first ten characters are parsed, dropping any time part; text that is not an
        // ISO date gives an invalid QDate rather than an empty Value.
        return QDate::fromString(text.left(10), Qt::ISODate);
    }
    case FieldType::Text:
        break;
    }
    return columnText(m_stmt, column);
}

} // namespace db
