/*
 * Low-level copying and syncing on POSIX descriptors, each returning 0 or an errno value.
 * copyBytes reads by offset with pread, so the source descriptor's own position is neither used
 * nor moved. writeAll repeats write() until each chunk is fully written. copyInto and sync open a
 * file by name, use it and close it again.
 */
#include "FileBytes.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileBytes {

namespace {

int writeAll(int fd, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        // Interrupted writes are retried. A write of 0 bytes reports EIO, since errno is not set
        // then and the loop would never advance.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return written < 0 ? errno : EIO;
        data += written;
        size -= size_t(written);
    }
    return 0;
}

} // namespace

int copyBytes(int from, int to)
{
    // Reads 1 MiB at a time; a pread returning 0 marks the end of the file.
    constexpr size_t ChunkSize = 1 << 20;
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(from, chunk.data(), ChunkSize, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            break;
        if (const int error = writeAll(to, chunk.constData(), size_t(got)))
            return error;
        offset += got;
    }
    struct stat copied;
    // The source's permission bits, with owner read and write added: a 0444 source gives a 0644
    // copy.
    if (::fstat(from, &copied) != 0 || ::fchmod(to, (copied.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0)
        return errno;
    return 0;
}

int copyInto(const QString &source, int to)
{
    const int from = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return errno;
    const int error = copyBytes(from, to);
    ::close(from);
    return error;
}

int sync(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace FileBytes
