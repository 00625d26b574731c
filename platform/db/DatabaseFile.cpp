/*
 * Creates empty encrypted database files and splits SQL scripts into statements to run one at a
 * time.
 */
#include "DatabaseFile.h"

#include "DatabaseSettings.h"
#include "DbError.h"
#include "Sqlite.h"

#include <QFile>

namespace db::DatabaseFile {

void create(const QString &path)
{
    // An existing file is refused instead of opened, so create never keys or alters a file that is
    // already there.
    if (QFile::exists(path))
        throw DbError(QStringLiteral("Файл «%1» уже существует.").arg(path));
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QByteArray key = DatabaseSettings::databasePassword().toUtf8();
    // Each step runs only when the previous one succeeded; the UTF-8 copy of the password is
    // zeroed right after keying so it does not stay in this buffer.
    if (rc == SQLITE_OK)
        rc = sqlite3_key(db, key.constData(), int(key.size()));
    key.fill('\0');
    // Writing the schema cookie makes the file exist on disk, encrypted from its first page.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA user_version = 20", nullptr, nullptr, nullptr);
    // The engine's message is read before closing, because it belongs to the handle that
    // sqlite3_close releases.
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw DbError(QStringLiteral("Не удалось создать базу данных «%1»: %2").arg(path, message));
}

QStringList splitScript(const QString &script)
{
    QStringList statements;
    QString current;
    // Lines are joined with single spaces until one ends in ';', e.g. "SELECT 1" then "FROM t;"
    // gives "SELECT 1 FROM t;"; blank and "--" lines are dropped anywhere, and a trailing piece
    // without ';' is still returned.
    for (const QString &line : script.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QStringLiteral("--")))
            continue;
        current += (current.isEmpty() ? QString() : QStringLiteral(" ")) + trimmed;
        if (trimmed.endsWith(u';')) {
            statements << current;
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty())
        statements << current;
    return statements;
}

} // namespace db::DatabaseFile
