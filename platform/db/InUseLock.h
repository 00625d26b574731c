#pragma once

#include <QString>
#include <QtGlobal>

namespace db {

/// A program's claim on a database file, taken on one byte that the engine never locks or
/// stores data in (just past its own lock bytes, on the page it keeps free for locking), with
/// an open-file-description lock (F_OFD_SETLK). Such a lock belongs to the descriptor that
/// took it, not to the process, so neither the engine's own locks nor the closing of the
/// engine's descriptors disturb it, and it leaves nothing on disk.
///
/// Every connection holds a shared claim while it is open: any number of programs, and any
/// number of connections in one program, share a file. A program that replaces the file (the
/// upgrader) takes the exclusive claim first, or turns the claim of its own one connection to
/// the file into it (makeExclusive()), which it gets only while no other connection anywhere has
/// the file open, and holds it until the new file has the name.
///
/// The descriptors that the claims are taken on are kept per file for the whole process and
/// closed only when the last claim on that file ends: closing a descriptor of a file drops
/// every record lock that the process's engine holds on it.
///
///     db::InUseLock lock = db::InUseLock::exclusive(path);
///     if (lock.state() == db::InUseLock::Busy)
///         return; // a program has the file open
class InUseLock
{
public:
    enum State {
        Unclaimed, ///< not asked for, or given back
        Held,
        Busy,    ///< another holder's claim stands in the way
        Missing, ///< no file of that name
        Failed,  ///< the file or its lock is out of reach (see error())
    };

    /// A shared claim. While another program holds the exclusive claim (it is replacing the
    /// file), waits up to `waitMs` milliseconds; once the claim is had, the name is checked to
    /// still be that file, and a file that has been replaced meanwhile is claimed afresh.
    static InUseLock shared(const QString &path, int waitMs);
    /// The exclusive claim, at once or not at all.
    static InUseLock exclusive(const QString &path);

    InUseLock() = default;
    ~InUseLock();
    InUseLock(InUseLock &&other) noexcept;
    InUseLock &operator=(InUseLock &&other) noexcept;
    InUseLock(const InUseLock &) = delete;
    InUseLock &operator=(const InUseLock &) = delete;

    State state() const { return m_state; }
    bool isHeld() const { return m_state == Held; }
    /// The system's error number when Failed.
    int error() const { return m_error; }

    /// Turns this shared claim into the exclusive one, for a program that has the file open and
    /// is about to replace it: had only while no other claim on the file stands, in this process
    /// or another. Held, Busy, or Failed (see error()); the claim stays shared unless Held.
    State makeExclusive();

    /// Gives the claim back now.
    void release();

private:
    InUseLock(State state, int error, quint64 file = 0);

    State m_state = Unclaimed;
    int m_error = 0;
    quint64 m_file = 0; ///< the file's key in the process's table of claimed files
};

} // namespace db
