#include "EarlierFile.h"

#include "DatabaseSettings.h"
#include "DbError.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

EarlierFile::EarlierFile(const QString &path)
{
    m_state = kindOf(path);
    if (m_state == State::Held)
        m_state = hold(path);
    if (m_state != State::Held)
        m_connection.close();
}

EarlierFile::~EarlierFile()
{
    // The engine lets go of the file first: closing any descriptor of a file drops every lock
    // that the process's engine holds on it.
    m_connection.close();
    if (m_fd >= 0)
        ::close(m_fd);
}

// What the name leads to, looked at without opening it; Held for a regular file worth holding.
EarlierFile::State EarlierFile::kindOf(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat named;
    if (::lstat(name.constData(), &named) != 0) {
        if (errno == ENOENT)
            return State::None;
        m_message = QString::fromLocal8Bit(std::strerror(errno));
        return State::Unreadable;
    }
    if (S_ISLNK(named.st_mode)) {
        struct stat target;
        return ::stat(name.constData(), &target) != 0 && errno == ENOENT ? State::None : State::Link;
    }
    if (S_ISDIR(named.st_mode))
        return State::Folder;
    if (!S_ISREG(named.st_mode))
        return State::NotFile;
    // The engine would take an empty file for a new database and delete a journal beside it.
    if (named.st_size == 0)
        return State::NotDatabase;
    return State::Held;
}

EarlierFile::State EarlierFile::hold(const QString &path)
{
    m_connection.setConnectionString(db::DatabaseSettings::connectionString(path));
    try {
        // Opening reads the file, and the engine plays back a journal that a stopped write left.
        m_connection.open();
        if (!m_connection.holdExclusively())
            return State::InUse;
    } catch (const db::DbError &error) {
        if (error.kind() == db::DbError::Kind::NotDatabase)
            return State::NotDatabase;
        if (error.kind() == db::DbError::Kind::Damaged)
            return State::Damaged;
        m_message = error.message();
        return State::Unreadable;
    }
    // Opened only now that the engine holds the file, and closed only after the engine has let go.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    return State::Held;
}
