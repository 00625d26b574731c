#include "TemporaryCopy.h"

#include "FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Hidden, and ending in neither ".money" nor ".money2": nothing takes it for a database.
constexpr char NamePrefix[] = ".base.money2.renovo-";
// A journal beside a copy whose run was stopped belongs to that copy alone.
constexpr char JournalSuffix[] = "-journal";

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
    if (fd < 0) {
        m_error = errno;
        return;
    }
    const QString path = QFile::decodeName(name);
    // Claimed at once, so that another run clearing leftovers leaves it alone.
    m_claim = db::InUseLock::shared(path, 0);
    // The engine has not opened the copy yet, so closing this descriptor costs no lock.
    m_error = FileBytes::copyInto(source, fd);
    ::close(fd);
    if (m_error == 0 && !m_claim.isHeld())
        m_error = m_claim.error() ? m_claim.error() : EIO;
    if (m_error == 0)
        m_path = path;
    else
        QFile::remove(path);
}

TemporaryCopy::~TemporaryCopy()
{
    if (!m_path.isEmpty())
        removeWithJournal(m_path);
}

int TemporaryCopy::sync() const
{
    return FileBytes::sync(m_path);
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
