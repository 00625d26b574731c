#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_file;

namespace db {

/// The engine's own exclusive lock on a database file, taken without reading the file (so
/// without its key): while it is held, no connection of this or another process reads or
/// writes the file, and none that is in the middle of a transaction lets it be taken.
///
///     FileLock lock(path);
///     if (lock.isHeldElsewhere())
///         return; // another program is working on the file
class FileLock
{
public:
    /// Tries for up to `waitMs` milliseconds while another connection holds the file.
    explicit FileLock(const QString &path, int waitMs = 1000);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    bool isLocked() const { return m_locked; }
    /// The lock was not had because another connection kept the file busy (as opposed to a
    /// file that the engine cannot open at all).
    bool isHeldElsewhere() const { return m_busy; }

private:
    sqlite3 *m_db = nullptr;
    sqlite3_file *m_file = nullptr;
    bool m_locked = false;
    bool m_busy = false;
};

} // namespace db
