#include "FileReplacement.h"

#include "EarlierFile.h"
#include "FileBytes.h"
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

// The names beside a database file that the engine opens as part of it.
const QStringList JournalSuffixes = {QStringLiteral("-journal"), QStringLiteral("-wal")};
const QStringList CompanionSuffixes = JournalSuffixes + QStringList{QStringLiteral("-shm")};

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

bool isTaken(const QString &path)
{
    struct stat entry;
    return ::lstat(nativeName(path).constData(), &entry) == 0 || errno != ENOENT;
}

int syncFolder(const QString &path)
{
    return FileBytes::sync(QFileInfo(path).absolutePath());
}

/// `base` followed by `tag`, then by `tag` and 2, 3, ...
QString numbered(const QString &base, const QString &tag, int number)
{
    return base + tag + (number > 1 ? QString::number(number) : QString());
}

/// Renames `from` to `to` only when no file has that name; EEXIST otherwise.
int renameWithoutReplacing(const QString &from, const QString &to)
{
    if (::renameat2(AT_FDCWD, nativeName(from).constData(), AT_FDCWD, nativeName(to).constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system that cannot refuse to replace: the name was free a moment ago.
    if (isTaken(to))
        return EEXIST;
    return std::rename(nativeName(from).constData(), nativeName(to).constData()) == 0 ? 0 : errno;
}

/// Moves every journal that stands beside `target` to "<journal>.orphan" (then ".orphan2", ...),
/// a name that the engine never opens as a journal.
int moveJournalsAside(const QString &target, QList<KeptJournal> *kept)
{
    for (const QString &suffix : JournalSuffixes) {
        const QString journal = target + suffix;
        if (!isTaken(journal))
            continue;
        for (int number = 1;; ++number) {
            const QString aside = numbered(journal, QStringLiteral(".orphan"), number);
            const int error = renameWithoutReplacing(journal, aside);
            if (error == 0) {
                kept->append({journal, aside});
                break;
            }
            if (error != EEXIST)
                return error;
        }
    }
    return kept->isEmpty() ? 0 : syncFolder(target);
}

/// The first backup name from number `*number` on that is free, and whose journals' names are
/// free too: a journal found there would be played back into the earlier file. Empty when none
/// is, in a number of tries that no folder in use reaches.
QString freeBackupName(const QString &target, int *number)
{
    constexpr int MaxTries = 10000;
    for (; *number <= MaxTries; ++*number) {
        const QString backup = numbered(target, QStringLiteral(".bak"), *number);
        bool free = !isTaken(backup);
        for (const QString &suffix : CompanionSuffixes)
            free = free && !isTaken(backup + suffix);
        if (free)
            return backup;
    }
    return {};
}

/// For a file system that cannot swap two names: the earlier file's bytes go to the backup,
/// read through the descriptor held for that, then the new file replaces it in one rename.
Result copyThenReplace(TemporaryCopy &copy, const QString &target, const EarlierFile &earlier, const QString &backup)
{
    Result result;
    const int fd = ::open(nativeName(backup).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    int error = earlier.descriptor() < 0 ? EBADF : FileBytes::copyBytes(earlier.descriptor(), fd);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    if (error == 0)
        error = syncFolder(target);
    if (error == 0 && std::rename(nativeName(copy.path()).constData(), nativeName(target).constData()) != 0)
        error = errno;
    if (error != 0) {
        QFile::remove(backup);
        result.error = error;
        return result;
    }
    copy.keep();
    syncFolder(target);
    return {Outcome::Replaced, 0, backup, {}};
}

/// The new file first takes the backup's name, then the two files swap names in one step.
Result replaceKeepingEarlier(TemporaryCopy &copy, const QString &target, const EarlierFile &earlier)
{
    for (int number = 1;; ++number) {
        const QString backup = freeBackupName(target, &number);
        if (backup.isEmpty())
            return {Outcome::Failed, EEXIST, {}, {}};
        const int error = renameWithoutReplacing(copy.path(), backup);
        if (error == EEXIST)
            continue;
        if (error != 0)
            return {Outcome::Failed, error, {}, {}};
        if (::renameat2(AT_FDCWD, nativeName(backup).constData(), AT_FDCWD, nativeName(target).constData(),
                        RENAME_EXCHANGE) == 0) {
            copy.keep();
            syncFolder(target);
            return {Outcome::Replaced, 0, backup, {}};
        }
        const int exchangeError = errno;
        // The new file goes back to its own name, where it is removed with the copy.
        if (renameWithoutReplacing(backup, copy.path()) != 0)
            QFile::remove(backup);
        if (exchangeError != EINVAL && exchangeError != ENOSYS)
            return {Outcome::Failed, exchangeError, {}, {}};
        return copyThenReplace(copy, target, earlier, backup);
    }
}

bool isLinkLeadingNowhere(const QString &path)
{
    struct stat entry;
    return ::lstat(nativeName(path).constData(), &entry) == 0 && S_ISLNK(entry.st_mode)
           && ::stat(nativeName(path).constData(), &entry) != 0 && errno == ENOENT;
}

/// No earlier file: the new one takes a free name, or the place of a link that led nowhere.
Result placeNew(TemporaryCopy &copy, const QString &target)
{
    int error = 0;
    if (isLinkLeadingNowhere(target))
        error = std::rename(nativeName(copy.path()).constData(), nativeName(target).constData()) == 0 ? 0 : errno;
    else
        error = renameWithoutReplacing(copy.path(), target);
    if (error != 0)
        return {Outcome::Failed, error, {}, {}};
    copy.keep();
    syncFolder(target);
    return {Outcome::Replaced, 0, {}, {}};
}

} // namespace

Result replace(TemporaryCopy &copy, const QString &target, const EarlierFile &earlier)
{
    QList<KeptJournal> kept;
    if (const int error = moveJournalsAside(target, &kept))
        return {Outcome::Failed, error, {}, kept};
    Result result = earlier.isHeld() ? replaceKeepingEarlier(copy, target, earlier) : placeNew(copy, target);
    result.keptJournals = kept;
    return result;
}

} // namespace FileReplacement
