/*
 * Holds an exclusive lock on a database file for the object's lifetime, taken through the engine's
 * own file handle, so that other engine connections to the file are kept out.
 */
#include "FileLock.h"

#include "Sqlite.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace db {

FileLock::FileLock(const QString &path, int waitMs)
{
    // Opening reads nothing yet; the file handle is the engine's, so are the locks on it.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &m_file) != SQLITE_OK || !m_file
        || !m_file->pMethods)
        return;
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        // Shared must come before exclusive in the engine's lock order; while the attempt is busy
        // the lock drops back to none and is retried every 20 ms until the deadline, e.g. a 1000
        // ms wait gives about 50 tries, and any other failure stops at once.
        int rc = m_file->pMethods->xLock(m_file, SQLITE_LOCK_SHARED);
        if (rc == SQLITE_OK)
            rc = m_file->pMethods->xLock(m_file, SQLITE_LOCK_EXCLUSIVE);
        m_locked = rc == SQLITE_OK;
        // Busy is tested on the low byte so that extended busy codes count too.
        m_busy = (rc & 0xff) == SQLITE_BUSY;
        if (!m_busy || deadline.hasExpired())
            break;
        m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
        QThread::msleep(20);
    }
}

FileLock::~FileLock()
{
    // The unlock is skipped when the constructor never obtained the file; closing the connection
    // ends the hold.
    if (m_file && m_file->pMethods)
        m_file->pMethods->xUnlock(m_file, SQLITE_LOCK_NONE);
    sqlite3_close(m_db);
}

} // namespace db
