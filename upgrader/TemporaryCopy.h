#pragma once

#include "InUseLock.h"

#include <QString>

/// A byte-for-byte copy of a file under a hidden name in a given folder, where the upgrade is
/// built before it takes the place of "base.money2". The copy is claimed (db::InUseLock) for
/// as long as the object lives, and removed with the object unless it has been given its name.
///
///     TemporaryCopy copy(formerPath, folder);
///     if (!copy.isMade())
///         return;
///     ... work on copy.path(), then copy.sync() and FileReplacement::replace(copy, target, earlier)
class TemporaryCopy
{
public:
    TemporaryCopy(const QString &source, const QString &folder);
    ~TemporaryCopy();
    TemporaryCopy(const TemporaryCopy &) = delete;
    TemporaryCopy &operator=(const TemporaryCopy &) = delete;

    bool isMade() const { return !m_path.isEmpty(); }
    /// The system's error number when the copy was not made.
    int error() const { return m_error; }
    QString path() const { return m_path; }

    /// Puts the file's bytes on the disk: 0, else the system's error number.
    int sync() const;
    /// The copy has taken another name: it is no longer removed.
    void keep() { m_path.clear(); }

    /// Removes copies that an earlier run left behind (it was stopped half-way); a copy that
    /// another run is working on is claimed by that run and stays.
    static void clearLeftovers(const QString &folder);

private:
    QString m_path;
    int m_error = 0;
    db::InUseLock m_claim;
};
