#include "TemporaryCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hidden, and ending in neither ".money" nor ".money2": nothing takes it for a database.
constexpr char NamePrefix[] = ".base.money2.renovo-";
// A journal beside a copy whose run was stopped belongs to that copy alone.
constexpr char JournalSuffix[] = "-journal";

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool copyInto(const QString &source, int fd)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 ChunkSize = 1 << 20;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(ChunkSize);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (!writeAll(fd, chunk.constData(), chunk.size()))
            return false;
    }
    // The copy gets the permissions of the file it copies, as a copy by hand would, but stays
    // writable by its owner: the ledger writes into it.
    struct stat copied;
    return ::fstat(in.handle(), &copied) == 0 && ::fchmod(fd, (copied.st_mode & 07777) | S_IRUSR | S_IWUSR) == 0;
}

void removeWithJournal(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QLatin1StringView(JournalSuffix));
}

} // namespace

TemporaryCopy::TemporaryCopy(const QString &source, const QString &folder)
{
    QByteArray name = QFile::encodeName(QDir(folder).absoluteFilePath(QLatin1StringView(NamePrefix) + QStringLiteral("XXXXXX")));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    const QString path = QFile::decodeName(name);
    // Claimed at once, so that another run clearing leftovers leaves it alone.
    m_claim = db::InUseLock::shared(path, 0);
    // The engine has not opened the copy yet, so closing this descriptor costs no lock.
    const bool copied = copyInto(source, fd);
    ::close(fd);
    if (copied && m_claim.isHeld())
        m_path = path;
    else
        QFile::remove(path);
}

TemporaryCopy::~TemporaryCopy()
{
    if (!m_path.isEmpty())
        removeWithJournal(m_path);
}

bool TemporaryCopy::sync() const
{
    const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

void TemporaryCopy::clearLeftovers(const QString &folder)
{
    const QDir dir(folder);
    const QString prefix = QLatin1StringView(NamePrefix);
    const QStringList names = dir.entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString path = dir.absoluteFilePath(name);
        if (name.endsWith(QLatin1StringView(JournalSuffix))) {
            const QString copy = path.chopped(int(qstrlen(JournalSuffix)));
            if (!QFileInfo::exists(copy))
                QFile::remove(path);
            continue;
        }
        const db::InUseLock claim = db::InUseLock::exclusive(path);
        if (claim.isHeld())
            removeWithJournal(path);
    }
}
