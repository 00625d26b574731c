// Writes into a database file as any other program would, through the engine alone and without
// the claim that the Purso programs take:
//   purso-journal-writer hold <file>   begins a transaction that adds a record, says "holding",
//                                      waits for a line on its input, then commits and says
//                                      "committed" or the engine's error
//   purso-journal-writer tear <file>   rewrites every record in one transaction with a page cache
//                                      so small that the engine writes pages into the file before
//                                      the commit, then dies: the file is torn, its journal hot
//   purso-journal-writer log <file>    turns the file to a write-ahead log, commits a record into the
//                                      log alone, then dies: the record is only in the log beside it
#include "DatabaseSettings.h"
#include "Sqlite.h"

#include <QByteArray>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

sqlite3 *openKeyed(const char *path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return nullptr;
    const QByteArray key = db::DatabaseSettings::databasePassword().toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_busy_timeout(db, 10000);
    return db;
}

bool run(sqlite3 *db, const char *sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    std::printf("%s\n", sqlite3_errmsg(db));
    std::fflush(stdout);
    return false;
}

int hold(sqlite3 *db)
{
    if (!run(db, "BEGIN")
        || !run(db, "INSERT INTO MoneyTable (BillNo, WhoID, Data, qMoney, CategoryID, isDebt) "
                    "VALUES ('в другой программе', 1, '2026-12-14', 10000, 1, 0)"))
        return 1;
    std::puts("holding");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    const bool committed = run(db, "COMMIT");
    sqlite3_close(db);
    if (!committed)
        return 1;
    std::puts("committed");
    return 0;
}

int tear(sqlite3 *db)
{
    if (!run(db, "PRAGMA cache_size = 4") || !run(db, "BEGIN")
        || !run(db, "UPDATE MoneyTable SET Reason = 'переписано ' || hex(randomblob(100))"))
        return 1;
    std::raise(SIGKILL);
    return 1;
}

int leaveInLog(sqlite3 *db)
{
    if (!run(db, "PRAGMA journal_mode = WAL") || !run(db, "PRAGMA wal_autocheckpoint = 0")
        || !run(db, "INSERT INTO MoneyTable (BillNo, WhoID, Data, qMoney, CategoryID, isDebt) "
                    "VALUES ('только в журнале', 1, '2026-12-14', 10000, 1, 0)"))
        return 1;
    std::raise(SIGKILL);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    sqlite3 *db = openKeyed(argv[2]);
    if (!db)
        return 1;
    if (std::strcmp(argv[1], "hold") == 0)
        return hold(db);
    if (std::strcmp(argv[1], "tear") == 0)
        return tear(db);
    if (std::strcmp(argv[1], "log") == 0)
        return leaveInLog(db);
    return 2;
}
