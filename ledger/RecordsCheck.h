#pragma once

#include "DbError.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

namespace db {
class Connection;
}

/// The check of the records (MoneyTable's rows and indexes) that start-up leaves out, so that the
/// time to the login window does not grow with them. It runs on a thread of its own, with a
/// connection of its own to the same file, while the user types the password, and on the way
/// adds up the balance line's first sums from the rows. It reads in slices of a few milliseconds
/// (db::SlicedRead), so that a write of this program or another waits for one slice at most, and
/// a check asked to stop ends within one. Damage found is marked on the file before the slice
/// that found it lets go of the file, so that no write that waited for the slice goes in. The
/// results come back as signals, queued to the receivers' thread.
///
///     auto *check = new RecordsCheck(connection->filePath(), this);
///     connect(check, &RecordsCheck::damageFound, this, &Window::refuseWrites);
///     check->start();
class RecordsCheck : public QObject
{
    Q_OBJECT
public:
    explicit RecordsCheck(const QString &filePath, QObject *parent = nullptr);
    /// Stops a running check and waits for its thread.
    ~RecordsCheck() override;

    /// Opens the check's connection (the key's derivation, tens of milliseconds) on the calling
    /// thread, then starts the check on its own.
    void start();
    /// Asks a running check to give up and waits for its thread; a check stopped so reports
    /// nothing more.
    void stop();
    bool isRunning() const;

    /// Called on the check's thread in every slice of its reading, with the file held for reading
    /// (a test slows the check with it, as a slow disk would). Set before start().
    void setInSlice(std::function<void()> inSlice) { m_inSlice = std::move(inSlice); }

Q_SIGNALS:
    /// The balance line's two group sums, in ten-thousandths, once every record has been read.
    void balanceRead(qint64 debtUnits, qint64 otherUnits);
    /// A page of the file is damaged; the message says so and names the file.
    void damageFound(const QString &message);
    /// The check could not be done for another reason (the file kept busy by another program).
    void failed(const QString &message);
    /// The check has ended, with or without one of the signals above.
    void finished();

private:
    void run();

    QString m_filePath;
    std::atomic<bool> m_stopping = false;
    std::unique_ptr<db::Connection> m_connection;
    std::optional<db::DbError> m_openError;
    std::unique_ptr<QThread> m_thread;
    std::function<void()> m_inSlice;
};
