#include "SlicedRead.h"

#include "Connection.h"
#include "DbError.h"
#include "PageWalk.h"
#include "Sqlite.h"
#include "Statement.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>

#include <limits>
#include <optional>

namespace db {

/// One read transaction, begun on construction and ended on destruction, and the clock that
/// says when the slice has had its time. The statements read in it must go before it does.
class SlicedRead::Slice
{
public:
    explicit Slice(SlicedRead &read)
        : m_db(read.m_connection.handle())
        , m_inSlice(read.m_inSlice)
        , m_rows(read.m_rows)
    {
        ++read.m_slices;
        // An explicit transaction keeps the read lock when a statement fails; the damage found is
        // noted before the lock goes, in the destructor.
        read.m_connection.execute(QStringLiteral("BEGIN"));
        m_timer.start();
        if (m_inSlice) {
            // The transaction takes its read lock with its first read.
            Statement(m_db, QStringLiteral("SELECT 1 FROM sqlite_master LIMIT 1")).step();
            m_inSlice();
        }
    }

    ~Slice()
    {
        // A read has nothing to keep; a failed statement may have ended the transaction already.
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    Slice(const Slice &) = delete;
    Slice &operator=(const Slice &) = delete;

    /// To be called after each row read: true when the slice has had its time.
    bool rowRead() { return ++m_rows % 32 == 0 && m_timer.elapsed() >= SliceMs; }

private:
    sqlite3 *m_db;
    const std::function<void()> &m_inSlice;
    qint64 &m_rows; ///< the reading's count, so slices of 32 rows each
    QElapsedTimer m_timer;
};

/// The key of an index entry: its columns' values, exactly as stored, and the rowid.
struct SlicedRead::IndexKey
{
    IndexKey() = default;
    IndexKey(const IndexKey &) = delete;
    IndexKey &operator=(const IndexKey &) = delete;
    IndexKey(IndexKey &&other) noexcept { *this = std::move(other); }
    IndexKey &operator=(IndexKey &&other) noexcept
    {
        std::swap(values, other.values);
        rowid = other.rowid;
        return *this;
    }
    ~IndexKey() { clear(); }

    bool isSet() const { return !values.isEmpty(); }
    bool isNull(int column) const { return sqlite3_value_type(values.at(column)) == SQLITE_NULL; }

    /// Takes the key of the row that `statement` is on: the key columns, then the rowid.
    void take(const Statement &statement, int columns)
    {
        clear();
        for (int column = 0; column < columns; ++column)
            values << sqlite3_value_dup(sqlite3_column_value(statement.handle(), column));
        rowid = statement.integer(columns);
    }

    void clear()
    {
        for (sqlite3_value *value : std::as_const(values))
            sqlite3_value_free(value);
        values.clear();
    }

    QList<sqlite3_value *> values;
    qint64 rowid = 0;
};

namespace {

struct KeyColumn
{
    QString name;
    QString collation;

    QString ordered() const { return quotedIdentifier(name) + QStringLiteral(" COLLATE ") + collation; }
};

// The key columns of an index that queries can read in key order: plain columns, ascending, and
// an index of the whole table. None otherwise.
std::optional<QList<KeyColumn>> keyColumns(Connection &connection, const QString &table, const QString &index)
{
    Statement list(connection.handle(), QStringLiteral("PRAGMA index_list(%1)").arg(quotedIdentifier(table)));
    while (list.step())
        if (list.value(1, FieldType::Text).toString() == index && list.integer(4) != 0)
            return std::nullopt; // partial
    QList<KeyColumn> columns;
    Statement info(connection.handle(), QStringLiteral("PRAGMA index_xinfo(%1)").arg(quotedIdentifier(index)));
    while (info.step()) {
        if (info.integer(5) == 0)
            continue; // the rowid that ends every entry
        if (info.integer(1) < 0 || info.integer(3) != 0)
            return std::nullopt; // an expression, or a descending column
        columns << KeyColumn{info.value(2, FieldType::Text).toString(), info.value(4, FieldType::Text).toString()};
    }
    if (columns.isEmpty())
        return std::nullopt;
    return columns;
}

// The entries of the index after `start` in key order, as one query of a level: level 0 reads
// from the first entry on; level k+1 (k key columns) the entries of the start's key values with a
// larger rowid; level i the entries that share the start's first i-1 values and have a larger
// i-th value (a value at all, when the start's is null: nulls come first). The levels from k+1
// down to 1 read, one after the other, everything after the start.
class LevelQuery
{
public:
    LevelQuery(const QString &table, const QString &index, const QList<KeyColumn> &columns)
        : m_table(table), m_index(index), m_columns(columns)
    {}

    QString sql(int level, bool startValueIsNull) const
    {
        QStringList select, order, conditions;
        for (const KeyColumn &column : m_columns) {
            select << quotedIdentifier(column.name);
            order << column.ordered();
        }
        select << QStringLiteral("rowid");
        order << QStringLiteral("rowid");
        const int keyColumns = int(m_columns.size());
        if (level > 0) {
            const int equal = std::min(level - 1, keyColumns);
            for (int column = 0; column < equal; ++column)
                conditions << m_columns.at(column).ordered() + QStringLiteral(" IS ?");
            if (level == keyColumns + 1)
                conditions << QStringLiteral("rowid > ?");
            else if (startValueIsNull)
                conditions << quotedIdentifier(m_columns.at(level - 1).name) + QStringLiteral(" IS NOT NULL");
            else
                conditions << m_columns.at(level - 1).ordered() + QStringLiteral(" > ?");
        }
        return QStringLiteral("SELECT %1 FROM %2 INDEXED BY %3%4 ORDER BY %5")
            .arg(select.join(u", "), quotedIdentifier(m_table), quotedIdentifier(m_index),
                 conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")),
                 order.join(u", "));
    }

    /// Every query that sql() can give.
    QStringList all() const
    {
        QStringList queries{sql(0, false), sql(int(m_columns.size()) + 1, false)};
        for (int level = 1; level <= m_columns.size(); ++level)
            queries << sql(level, false) << sql(level, true);
        return queries;
    }

private:
    QString m_table;
    QString m_index;
    QList<KeyColumn> m_columns;
};

void bindStart(Statement &statement, int level, int keyColumns, sqlite3_value *const *values, qint64 rowid,
               bool startValueIsNull)
{
    sqlite3_stmt *stmt = statement.handle();
    int parameter = 1;
    for (int column = 0; column < std::min(level - 1, keyColumns); ++column)
        sqlite3_bind_value(stmt, parameter++, values[column]);
    if (level == keyColumns + 1)
        sqlite3_bind_int64(stmt, parameter, rowid);
    else if (!startValueIsNull)
        sqlite3_bind_value(stmt, parameter, values[level - 1]);
}

} // namespace

SlicedRead::SlicedRead(Connection &connection, const std::atomic<bool> *stop)
    : m_connection(connection)
    , m_stop(stop)
{
}

bool SlicedRead::readTable(const QString &table, const std::function<void(const Statement &)> &eachRow)
{
    const QString sql = QStringLiteral("SELECT rowid, * FROM %1 NOT INDEXED WHERE rowid >= ? ORDER BY rowid").arg(quotedIdentifier(table));
    qint64 from = std::numeric_limits<qint64>::min();
    restartCounts();
    for (;;) {
        if (stopped())
            return false;
        Slice slice(*this);
        Statement rows(m_connection.handle(), sql);
        sqlite3_bind_int64(rows.handle(), 1, from);
        bool more = false;
        while (rows.step()) {
            if (eachRow)
                eachRow(rows);
            if (slice.rowRead()) {
                const qint64 rowid = rows.integer(0);
                more = rowid != std::numeric_limits<qint64>::max();
                from = rowid + 1;
                break;
            }
        }
        if (!more)
            return true;
    }
}

bool SlicedRead::readIndex(const QString &table, const QString &index)
{
    const std::optional<QList<KeyColumn>> columns = keyColumns(m_connection, table, index);
    const LevelQuery levels(table, index, columns.value_or(QList<KeyColumn>{}));
    bool answered = columns.has_value();
    for (const QString &sql : columns ? levels.all() : QStringList())
        answered = answered && PageWalk::answeredByIndexAlone(m_connection, sql, index);
    restartCounts();
    if (!answered) {
        if (stopped())
            return false;
        Slice whole(*this);
        PageWalk::readIndex(m_connection, table, index);
        return true;
    }

    const int keyColumns = int(columns->size());
    IndexKey start;
    for (;;) {
        if (stopped())
            return false;
        Slice slice(*this);
        IndexKey last;
        bool full = false;
        const int firstLevel = start.isSet() ? keyColumns + 1 : 0;
        const int lastLevel = start.isSet() ? 1 : 0;
        for (int level = firstLevel; level >= lastLevel && !full; --level) {
            const bool startValueIsNull = level >= 1 && level <= keyColumns && start.isNull(level - 1);
            Statement entries(m_connection.handle(), levels.sql(level, startValueIsNull));
            if (level > 0)
                bindStart(entries, level, keyColumns, start.values.constData(), start.rowid, startValueIsNull);
            while (entries.step()) {
                if (slice.rowRead()) {
                    last.take(entries, keyColumns);
                    full = true;
                    break;
                }
            }
        }
        if (!full)
            return true;
        start = std::move(last);
    }
}

} // namespace db
