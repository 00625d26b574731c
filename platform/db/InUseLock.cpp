#include "InUseLock.h"

#include "LockWait.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

// The engine locks the 512 bytes from 0x40000000 and stores nothing on the page that holds
// them; with the page size of our files (1024 bytes and more) the byte after them lies on
// that page too.
constexpr off_t ClaimByte = 0x40000000 + 512;
constexpr int RetryMs = 20;

struct ClaimedFile
{
    quint64 key;
    dev_t device;
    ino_t inode;
    int fd; ///< the descriptor that holds the lock
    std::vector<int> spareFds; ///< descriptors opened in a race with another claim, closed with `fd`
    int sharedClaims = 0;
    bool exclusive = false;
};

std::mutex tableMutex;
std::vector<ClaimedFile> table;
quint64 lastKey = 0;

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

ClaimedFile *find(const struct stat &file)
{
    const auto it = std::find_if(table.begin(), table.end(),
                                 [&](const ClaimedFile &f) { return f.device == file.st_dev && f.inode == file.st_ino; });
    return it == table.end() ? nullptr : &*it;
}

/// 0 when the lock is had, else the error number (EAGAIN or EACCES: another holder).
int lockClaimByte(int fd, short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = ClaimByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

bool isConflict(int error)
{
    return error == EAGAIN || error == EACCES;
}

// Only here are descriptors of a claimed file closed: when its last claim ends, no connection
// of this process has the file open any more.
void closeFile(std::vector<ClaimedFile>::iterator file)
{
    ::close(file->fd);
    for (const int fd : file->spareFds)
        ::close(fd);
    table.erase(file);
}

ClaimedFile &addFile(const struct stat &opened, int fd, bool exclusive)
{
    table.push_back(ClaimedFile{++lastKey, opened.st_dev, opened.st_ino, fd, {}, exclusive ? 0 : 1, exclusive});
    return table.back();
}

/// The name's file as the system sees it now: 0, ENOENT or another error number.
int statName(const QByteArray &name, struct stat *file)
{
    return ::stat(name.constData(), file) == 0 ? 0 : errno;
}

enum class Attempt { Claimed, Again, Conflict, Failed };

/// Opens the file that has the name and takes its claim byte (with the table's mutex held, and
/// the file not claimed in this process when last looked). Claimed gives the file's key; Again
/// means the name changed meanwhile; Failed gives the error number.
Attempt claimFile(const QByteArray &name, bool exclusive, quint64 *key, int *error)
{
    const int fd = ::open(name.constData(), (exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return Attempt::Failed;
    }
    struct stat opened;
    ::fstat(fd, &opened);
    if (ClaimedFile *file = find(opened)) {
        // The name now leads to a file claimed already; closing this descriptor could cost that
        // claim's connections their engine locks, so it stays open as long as the claim.
        file->spareFds.push_back(fd);
        return Attempt::Again;
    }
    const int lockError = lockClaimByte(fd, exclusive ? F_WRLCK : F_RDLCK);
    struct stat named;
    if (lockError == 0 && statName(name, &named) == 0 && sameFile(named, opened)) {
        *key = addFile(opened, fd, exclusive).key;
        return Attempt::Claimed;
    }
    ::close(fd);
    if (lockError == 0)
        return Attempt::Again; // replaced while the lock was taken: claim the file that has the name now
    *error = lockError;
    return isConflict(lockError) ? Attempt::Conflict : Attempt::Failed;
}

} // namespace

InUseLock::InUseLock(State state, int error, quint64 file)
    : m_state(state), m_error(error), m_file(file)
{
}

InUseLock::~InUseLock()
{
    release();
}

InUseLock::InUseLock(InUseLock &&other) noexcept
    : m_state(std::exchange(other.m_state, Unclaimed))
    , m_error(std::exchange(other.m_error, 0))
    , m_file(std::exchange(other.m_file, 0))
{
}

InUseLock &InUseLock::operator=(InUseLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::exchange(other.m_state, Unclaimed);
        m_error = std::exchange(other.m_error, 0);
        m_file = std::exchange(other.m_file, 0);
    }
    return *this;
}

void InUseLock::release()
{
    if (m_file == 0)
        return;
    const std::lock_guard guard(tableMutex);
    const auto it = std::find_if(table.begin(), table.end(), [&](const ClaimedFile &f) { return f.key == m_file; });
    if (it != table.end() && (it->exclusive || --it->sharedClaims == 0))
        closeFile(it);
    m_file = 0;
    m_state = Unclaimed;
}

InUseLock::State InUseLock::makeExclusive()
{
    const std::lock_guard guard(tableMutex);
    const auto file = std::find_if(table.begin(), table.end(), [&](const ClaimedFile &f) { return f.key == m_file; });
    if (file == table.end())
        return Failed;
    if (file->exclusive)
        return Held;
    if (file->sharedClaims > 1)
        return Busy; // another connection of this very process
    // A write lock needs a descriptor open for writing, and the shared claim's is read-only. The
    // new one reaches the same file even if its name has changed; like every descriptor of a
    // claimed file it stays open until the claim ends.
    const QByteArray sameFile = "/proc/self/fd/" + QByteArray::number(file->fd);
    const int fd = ::open(sameFile.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        m_error = errno;
        return Failed;
    }
    file->spareFds.push_back(fd);
    // Locks of two descriptions conflict even within one process: the shared lock gives way
    // first, and is taken again when the exclusive one cannot be had.
    lockClaimByte(file->fd, F_UNLCK);
    if (const int error = lockClaimByte(fd, F_WRLCK)) {
        lockClaimByte(file->fd, F_RDLCK);
        m_error = error;
        return isConflict(error) ? Busy : Failed;
    }
    std::swap(file->fd, file->spareFds.back());
    file->exclusive = true;
    file->sharedClaims = 0;
    return Held;
}

InUseLock InUseLock::shared(const QString &path, int waitMs)
{
    const QByteArray name = QFile::encodeName(path);
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        {
            const std::lock_guard guard(tableMutex);
            struct stat named;
            if (const int error = statName(name, &named))
                return InUseLock(error == ENOENT ? Missing : Failed, error);
            ClaimedFile *file = find(named);
            // Another connection of this process has claimed the file: its claim is shared.
            if (file && !file->exclusive) {
                ++file->sharedClaims;
                return InUseLock(Held, 0, file->key);
            }
            if (!file) {
                quint64 key = 0;
                int error = 0;
                switch (claimFile(name, false, &key, &error)) {
                case Attempt::Claimed:
                    return InUseLock(Held, 0, key);
                case Attempt::Again:
                    continue;
                case Attempt::Failed:
                    return InUseLock(error == ENOENT ? Missing : Failed, error);
                case Attempt::Conflict:
                    break;
                }
            }
        }
        if (deadline.hasExpired())
            return InUseLock(Busy, 0);
        LockWait::showWaiting();
        QThread::msleep(RetryMs);
    }
}

InUseLock InUseLock::exclusive(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const std::lock_guard guard(tableMutex);
    for (;;) {
        struct stat named;
        if (const int error = statName(name, &named))
            return InUseLock(error == ENOENT ? Missing : Failed, error);
        if (find(named))
            return InUseLock(Busy, 0); // a connection of this very process has it open
        quint64 key = 0;
        int error = 0;
        switch (claimFile(name, true, &key, &error)) {
        case Attempt::Claimed:
            return InUseLock(Held, 0, key);
        case Attempt::Again:
            continue;
        case Attempt::Conflict:
            return InUseLock(Busy, 0);
        case Attempt::Failed:
            return InUseLock(error == ENOENT ? Missing : Failed, error);
        }
    }
}

} // namespace db
