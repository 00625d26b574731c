#pragma once

#include "Connection.h"

#include <QString>

/// The "base.money2" that an upgrade is about to replace, held still until the object ends.
///
/// The file is opened with the engine and the key first, so that a write that a program left
/// unfinished (its journal beside the file) is played back by the engine into the file that it
/// belongs to. Then the connection holds the file exclusively (db::Connection::holdExclusively):
/// no program of any kind is in the middle of a write, no journal of it is left, and the file
/// is whole for as long as it is held.
///
///     EarlierFile earlier(target);
///     if (earlier.state() != EarlierFile::State::Held && earlier.state() != EarlierFile::State::None)
///         return; // refused: see state()
///     ... build the new file, then FileReplacement::replace(copy, target, earlier)
class EarlierFile
{
public:
    enum class State {
        None,        ///< no file of that name (a link that leads nowhere counts as none)
        Held,
        InUse,       ///< another program has it open or is writing it
        NotDatabase, ///< empty, not a database, or another database password
        Damaged,
        Unreadable,  ///< the engine could not open it (see message())
        Folder,
        Link,        ///< a symbolic link to a file or folder
        NotFile,     ///< a device, pipe or socket
    };

    explicit EarlierFile(const QString &path);
    ~EarlierFile();
    EarlierFile(const EarlierFile &) = delete;
    EarlierFile &operator=(const EarlierFile &) = delete;

    State state() const { return m_state; }
    bool isHeld() const { return m_state == State::Held; }
    /// The engine's words when Unreadable.
    QString message() const { return m_message; }
    /// A read-only descriptor of the held file, for copying its bytes; open as long as the object.
    int descriptor() const { return m_fd; }

private:
    State kindOf(const QString &path);
    State hold(const QString &path);

    db::Connection m_connection;
    int m_fd = -1;
    State m_state = State::None;
    QString m_message;
};
