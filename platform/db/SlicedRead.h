#pragma once

#include <QString>

#include <atomic>
#include <functional>

namespace db {

class Connection;
class Statement;

/// Reads a whole table, or a whole index, as PageWalk does (every page of it, each checked with
/// the key as the engine reads it), but in slices of a few milliseconds, each a read transaction
/// of its own: a writer, of this program or another, waits for one slice at most, and a reading
/// that is asked to stop stops after the slice it is in.
///
/// A table is read in the order of its rowid, an index in the order of its keys, each slice going
/// on from the last row or entry of the one before. When a slice finds the file damaged, the file
/// is marked so (DamagedFiles) before the slice's transaction ends, so that no commit that waited
/// for it goes through.
///
///     db::SlicedRead read(connection, &stopping);
///     read.readTable(u"MoneyTable"_s, [](const db::Statement &row) { ... });
class SlicedRead
{
public:
    /// How long a slice reads at least, unless it reaches the end first.
    static constexpr int SliceMs = 8;

    SlicedRead(Connection &connection, const std::atomic<bool> *stop);

    /// Called at the start of every slice, with the slice's read transaction begun and the file
    /// held for reading (a test holds the file there, as a slow disk would).
    void setInSlice(std::function<void()> inSlice) { m_inSlice = std::move(inSlice); }

    /// Reads every row of the table, NOT INDEXED and every column; `eachRow` sees each row, the
    /// table's columns from column 1 on (column 0 is the rowid). False when stopped. Throws
    /// DbError when a page cannot be read, the file marked damaged when it is.
    bool readTable(const QString &table, const std::function<void(const Statement &)> &eachRow = {});

    /// Reads every entry of an index through queries that the index alone answers. An index that
    /// no such query can read in key order (one on an expression, with a descending column, or
    /// partial) is read as PageWalk::readIndex reads it, in one transaction. False when stopped.
    bool readIndex(const QString &table, const QString &index);

    /// The rows or entries that the last reading read, and the slices it took; an index read
    /// whole counts one slice and no entries.
    qint64 rowsRead() const { return m_rows; }
    int slices() const { return m_slices; }

private:
    class Slice;
    struct IndexKey;

    bool stopped() const { return m_stop && m_stop->load(); }
    void restartCounts() { m_rows = 0; m_slices = 0; }

    Connection &m_connection;
    const std::atomic<bool> *m_stop;
    std::function<void()> m_inSlice;
    qint64 m_rows = 0;
    int m_slices = 0;
};

} // namespace db
