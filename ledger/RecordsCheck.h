#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

/// The check of the records (MoneyTable's rows and indexes) that start-up leaves out, so that the
/// time to the login window does not grow with them. It runs on a thread of its own, with a
/// connection of its own to the same file, while the user types the password, and on the way
/// works out the balance line's first sums with the balance query. The results come back as
/// signals, queued to the receivers' thread.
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

    void start();
    /// Asks a running check to give up and waits for its thread; a check stopped so reports
    /// nothing more.
    void stop();
    bool isRunning() const;

Q_SIGNALS:
    /// The balance query's two group sums, in ten-thousandths, before the check proper.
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
    std::unique_ptr<QThread> m_thread;
};
