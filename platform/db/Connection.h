#pragma once

#include "InUseLock.h"
#include "Value.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

struct sqlite3;

namespace db {

/// The one connection of a program to its database file (the role of the ADO connection).
///
/// It takes an OLE DB style connection string and opens the file that "Data Source" names
/// (a bare name is relative to the current directory) with "Jet OLEDB:Database Password" as
/// the encryption key. A missing file is an error and is never created. Once connected the
/// connection keeps no readable copy of the password ("Persist Security Info=False").
/// Several processes may have the file open; a write that meets another one waits. While it is
/// open the connection holds a shared InUseLock on the file, so that no program replaces it.
class Connection : public QObject
{
    Q_OBJECT
public:
    explicit Connection(QObject *parent = nullptr);
    ~Connection() override;

    void setConnectionString(const QString &text);
    /// The connection string without the password once it has been used.
    QString connectionString() const;
    /// Replaces "Data Source" only.
    void setDataSource(const QString &fileName);
    QString dataSource() const;

    /// Opens the file for reading only (before open()): the engine then writes nothing to it.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }

    void open();
    void close();
    void setConnected(bool connected) { connected ? open() : close(); }
    bool isConnected() const { return m_db != nullptr; }

    /// Holds the open file still for a program that is about to replace it, until close(): the
    /// connection's claim becomes the exclusive one (no other connection anywhere has the file
    /// open) and the engine's exclusive lock is taken (no other program, whatever it opened the
    /// file with, is reading or writing it; a write under way is waited for as long as any).
    /// A file kept with a write-ahead log gets its log written back first, so that all of it is
    /// in the file itself. False when the file is in use; throws DbError on an engine error.
    bool holdExclusively();

    /// Runs one statement (Jet dialect accepted, see JetSql) with bound parameters and
    /// returns the number of rows it changed.
    int execute(const QString &statement, const QList<Value> &parameters = {});

    /// The columns of a table in their order; none when the file has no such table.
    QStringList columnNames(const QString &table);

    /// A digest of every row of a table in the given columns, in the order of storage: two
    /// tables hold the same rows exactly when their digests agree.
    QByteArray rowsDigest(const QString &table, const QStringList &columns);

    /// The engine's full check of the file, which reads all of it: empty when the file is
    /// sound, else the first problems found. Throws DbError when the file cannot be read.
    QString integrityCheck();
    /// The engine's quick check: every page of the file is read and each table's and index's
    /// structure checked, but not whether the indexes agree with their tables. Empty when the
    /// file is sound, else the first problem found. Throws DbError when a page cannot be read.
    QString quickCheck();

    /// The file was found damaged, by the engine or by markDamaged(), on this connection or
    /// another of the process: the connection takes no further write.
    bool isDamaged() const;
    /// Treats the file as damaged from now on, on every connection of the process to it, as
    /// when the engine reports it so; returns the message that says so, naming the file.
    QString markDamaged();

    /// Whether the file has changed since an earlier look, by this connection or any other.
    struct Version
    {
        qint64 others = 0; ///< the engine's count of other connections' commits
        qint64 own = 0;    ///< rows this connection has changed
        friend bool operator==(const Version &, const Version &) = default;
    };
    Version version();

    /// A statement that runs while `*stop` is set fails as interrupted; for a long read on a
    /// worker thread that another thread may have to end. The flag must outlive the connection.
    void stopWhen(const std::atomic<bool> *stop);

    /// The full path of the open file.
    QString filePath() const { return m_filePath; }

    /// For Table, Query and Statement only.
    sqlite3 *handle() const;

    /// How long a write waits for another process's write before it fails.
    static constexpr int BusyTimeoutMs = 10000;

Q_SIGNALS:
    void aboutToClose();

private:
    QString m_connectionString;
    QString m_password;
    QString m_filePath;
    sqlite3 *m_db = nullptr;
    InUseLock m_inUse;
    bool m_readOnly = false;
};

} // namespace db
