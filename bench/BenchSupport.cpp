/*
 * Gives the benchmarks their memory figures, read from Linux /proc/self/status, and a reference
 * read time. The memory functions parse one field each. peakMegabytes falls back to getrusage when
 * VmHWM is absent. resetPeak writes to clear_refs, so a later peakKilobytes counts only from that
 * moment. rawRead times a full scan of MoneyTable through the SQLite C API alone.
 */
#include "BenchSupport.h"

#include "DatabaseSettings.h"
#include "Sqlite.h"

#include <QElapsedTimer>
#include <QFile>
#include <sys/resource.h>

namespace BenchSupport {

namespace {

// A "Name:   1234 kB" line of /proc/self/status, in KB; -1 when there is none.
long statusKilobytes(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith(QByteArray(name + ':')))
                return line.mid(name.size() + 1).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

long peakMegabytes()
{
    if (const long peak = statusKilobytes("VmHWM"); peak >= 0)
        return peak / 1024;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes, so the same integer division by 1024 applies.
    return usage.ru_maxrss / 1024;
}

long residentKilobytes()
{
    return statusKilobytes("VmRSS");
}

long peakKilobytes()
{
    return statusKilobytes("VmHWM");
}

bool resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" resets the peak resident size on Linux; all three steps must succeed for this to
    // return true.
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1 && clearRefs.flush();
}

double rawRead(const QString &path, qint64 *checksum)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3 *handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray key = db::DatabaseSettings::databasePassword().toUtf8();
    // The key comes from the same DatabaseSettings the data layer uses, and it is set before the
    // first statement reads a page.
    sqlite3_key(handle, key.constData(), int(key.size()));
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(handle, "SELECT rowid, * FROM MoneyTable", -1, &statement, nullptr);
    *checksum = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            if (sqlite3_column_type(statement, c) == SQLITE_TEXT)
                *checksum += sqlite3_column_bytes(statement, c) + (sqlite3_column_text(statement, c) ? 0 : 1);
            else
                *checksum += sqlite3_column_int64(statement, c);
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    // The time covers opening, keying, the full scan and closing.
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace BenchSupport
