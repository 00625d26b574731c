#include "FileReplacement.h"

#include "FileBytes.h"
#include "InUseLock.h"
#include "TemporaryCopy.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileReplacement {

namespace {

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

bool syncFolder(const QString &path)
{
    return FileBytes::sync(QFileInfo(path).absolutePath());
}

/// 0 when `backup` now holds the bytes of `target`, else the error number (EEXIST: the name
/// is taken). For a file system without hard links the bytes are copied.
int copyAside(const QString &target, const QString &backup)
{
    if (::link(nativeName(target).constData(), nativeName(backup).constData()) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    const int fd = ::open(nativeName(backup).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    const bool copied = FileBytes::copyInto(target, fd) && ::fsync(fd) == 0;
    ::close(fd);
    if (!copied) {
        QFile::remove(backup);
        return EIO;
    }
    return 0;
}

/// The first free name of "<target>.bak", "<target>.bak2", ... now holding the earlier file;
/// empty when it could not be kept.
QString keepBackup(const QString &target)
{
    for (int number = 1;; ++number) {
        const QString backup = target + QStringLiteral(".bak") + (number > 1 ? QString::number(number) : QString());
        const int error = copyAside(target, backup);
        if (error == 0)
            return backup;
        if (error != EEXIST)
            return {};
    }
}

/// Renames `from` to `to` only when no file has that name; EEXIST otherwise.
int renameWithoutReplacing(const QString &from, const QString &to)
{
    if (::renameat2(AT_FDCWD, nativeName(from).constData(), AT_FDCWD, nativeName(to).constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot refuse to replace: the name was free a moment ago.
    return std::rename(nativeName(from).constData(), nativeName(to).constData()) == 0 ? 0 : errno;
}

QString journalOf(const QString &database)
{
    return database + QStringLiteral("-journal");
}

/// The journal that a program stopped half-way through a write left beside the earlier file
/// belongs to that file: it goes with the backup, so that the engine plays it back there and
/// never into the new file. 0 when moved or when there is none; EEXIST when the backup's
/// journal name is taken.
int moveJournal(const QString &from, const QString &to)
{
    if (!QFileInfo::exists(journalOf(from)) && !QFileInfo(journalOf(from)).isSymLink())
        return 0;
    return renameWithoutReplacing(journalOf(from), journalOf(to));
}

} // namespace

Result replace(TemporaryCopy &copy, const QString &target)
{
    for (;;) {
        // Held until the new file has the name: a ledger that starts meanwhile waits for it, and
        // one that got the earlier file open first makes this fail.
        const db::InUseLock lock = db::InUseLock::exclusive(target);
        if (lock.state() == db::InUseLock::Busy)
            return {Outcome::InUse, {}};
        if (lock.state() == db::InUseLock::Failed)
            return {Outcome::Failed, {}};

        struct stat earlier;
        if (::lstat(nativeName(target).constData(), &earlier) != 0) {
            const int error = renameWithoutReplacing(copy.path(), target);
            if (error == EEXIST)
                continue; // a file took the name meanwhile: it is kept like any other
            if (error != 0 || !syncFolder(target))
                return {Outcome::Failed, {}};
            copy.keep();
            return {Outcome::Replaced, {}};
        }

        Result result{Outcome::Failed, keepBackup(target)};
        if (result.backupName.isEmpty())
            return result;
        const auto dropBackup = [&] {
            QFile::remove(result.backupName);
            result.backupName.clear();
            return result;
        };
        if (moveJournal(target, result.backupName) != 0)
            return dropBackup();
        if (!syncFolder(target)
            || std::rename(nativeName(copy.path()).constData(), nativeName(target).constData()) != 0) {
            moveJournal(result.backupName, target);
            return dropBackup();
        }
        copy.keep();
        syncFolder(target);
        result.outcome = Outcome::Replaced;
        return result;
    }
}

} // namespace FileReplacement
