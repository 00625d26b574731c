/*
 * Gives a cursor over the rows of the query that selectStatement() and selectParameters()
 * describe. The rows are held in a RecordStore, and m_rows lists which store rows are visible
 * after filtering, in display order. m_current is a position in m_rows. Edits collect in m_buffer
 * while the state is Edit or Insert, and post() writes them through a RowWriter for updateTable().
 * Navigation, requery and filter changes first call checkBrowseMode(), which posts or cancels any
 * pending edit. Signals bracket every reset and every row insert or removal, so views can follow.
 */
#include "DataSet.h"

#include "Connection.h"
#include "DbError.h"
#include "JetSql.h"
#include "RowWriter.h"
#include "Statement.h"

#include <QHash>

namespace db {

DataSet::DataSet(QObject *parent)
    : QObject(parent)
{
}

DataSet::~DataSet() = default;

void DataSet::setConnection(Connection *connection)
{
    m_connection = connection;
}

// Every fetch and every write goes through this. A DataSet without setConnection() therefore fails
// at its first open, scan or post.
sqlite3 *DataSet::databaseHandle() const
{
    if (!m_connection)
        throw DbError(QStringLiteral("У набора данных нет соединения с базой данных."));
    return m_connection->handle();
}

// ---- Fetching -------------------------------------------------------------------------

FieldDef DataSet::describeUntypedColumn(const Statement &statement, int column) const
{
    // A column with no declared type, such as an expression, is read as text.
    FieldDef def;
    def.name = statement.columnName(column);
    def.type = FieldType::Text;
    return def;
}

QList<FieldDef> DataSet::describeColumns(const Statement &statement, int first) const
{
    QList<FieldDef> fields;
    // When the query selects the rowid first, `first` is 1. Field indices then run one behind the
    // statement's column indices.
    for (int c = first; c < statement.columnCount(); ++c) {
        const QString declared = statement.declaredType(c);
        if (declared.isEmpty()) {
            fields << describeUntypedColumn(statement, c);
            continue;
        }
        FieldDef def;
        def.name = statement.columnName(c);
        def.type = JetSql::fieldTypeOf(declared, &def.maxLength);
        fields << def;
    }
    markEngineAssigned(fields);
    return fields;
}

void DataSet::readRow(Statement &statement, RecordStore &store, const QList<FieldDef> &fields, int first)
{
    // The store key is the rowid from column 0, or 0 when the query has none. Rows inserted but
    // not yet posted also carry key 0.
    const int row = store.appendNullRow(first ? statement.integer(0) : 0);
    for (int c = 0; c < fields.size(); ++c)
        statement.readInto(store, row, c, c + first, fields.at(c).type);
}

void DataSet::fetch(RecordStore &store, QList<FieldDef> &fields, const QString &where,
                    const QList<Value> &whereParameters) const
{
    // `where` is appended verbatim, so it must start with a space. Its parameters are bound after
    // the select's own, matching the order of the placeholders.
    Statement statement(databaseHandle(), selectStatement() + where);
    statement.bindAll(selectParameters() + whereParameters);
    const int first = selectsRowKey() ? 1 : 0;
    bool described = false;
    while (statement.step()) {
        // Columns are described on the first row, and the store is reset to them. A result with no
        // rows is described afterwards, so the fields are known even when the set is empty.
        if (!described) {
            fields = describeColumns(statement, first);
            store.reset(fields);
            described = true;
        }
        readRow(statement, store, fields, first);
    }
    if (!described) {
        fields = describeColumns(statement, first);
        store.reset(fields);
    }
    store.squeeze();
}

void DataSet::scan(const std::function<void(const RecordStore &batch, int row)> &visit) const
{
    // Rows are read in batches of 1024 into one reused store, so memory stays bounded whatever the
    // row count. The row passed to visit is valid only until the batch is cleared. Neither m_store
    // nor the current row is touched.
    constexpr int BatchRows = 1024;
    Statement statement(databaseHandle(), selectStatement());
    statement.bindAll(selectParameters());
    const int first = selectsRowKey() ? 1 : 0;
    bool more = statement.step();
    const QList<FieldDef> fields = describeColumns(statement, first);
    // As open() does: a filter text that does not fit the columns fails, switched on or not.
    const RecordFilter filter = m_filterText.isEmpty() ? RecordFilter() : RecordFilter::parse(m_filterText, fields);
    RecordStore batch;
    batch.reset(fields);
    batch.reserve(BatchRows);
    const bool filtering = m_filtered && !filter.isEmpty();
    while (more) {
        batch.clearRows();
        for (; more && batch.rowCount() < BatchRows; more = statement.step())
            readRow(statement, batch, fields, first);
        for (int row = 0; row < batch.rowCount(); ++row)
            if (!filtering || filter.matches(batch, row))
                visit(batch, row);
    }
}

void DataSet::open()
{
    if (isActive())
        return;
    QList<FieldDef> fields;
    RecordStore store;
    // Fetched into locals first, so a failing query leaves the dataset's rows untouched and it
    // stays inactive.
    fetch(store, fields);
    m_fields = fields;
    m_store = std::move(store);
    // A filter set while closed is checked against the columns now known.
    m_filter = m_filterText.isEmpty() ? RecordFilter() : RecordFilter::parse(m_filterText, m_fields);
    m_state = State::Browse;
    resetTo(0);
    Q_EMIT stateChanged();
    Q_EMIT afterOpen();
}

void DataSet::close()
{
    if (!isActive())
        return;
    // Announced before anything is cleared, so views can drop their references to the old rows.
    Q_EMIT aboutToReset();
    m_state = State::Inactive;
    m_buffer.clear();
    m_modified = false;
    m_rows.clear();
    m_store = RecordStore();
    m_current = -1;
    Q_EMIT reset();
    Q_EMIT stateChanged();
    Q_EMIT afterClose();
}

void DataSet::requery()
{
    requireActive();
    checkBrowseMode();
    QList<FieldDef> fields;
    RecordStore store;
    // The query runs before aboutToReset. A failure therefore leaves the current rows and signals
    // as they were. The cursor then returns to the first row.
    fetch(store, fields);
    Q_EMIT aboutToReset();
    m_fields = fields;
    m_store = std::move(store);
    rebuildRows();
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    Q_EMIT reset();
    Q_EMIT currentChanged(m_current);
    Q_EMIT afterScroll();
}

// Keeps the rows already held, in their order, replacing each with its fresh copy by key and
// dropping those no longer returned; rows new in the file are not added. The current row is found
// again by key. If it has gone, the cursor goes to row 0: for example, if the current key 42 is
// deleted elsewhere, the position becomes 0.
void DataSet::refresh()
{
    requireActive();
    checkBrowseMode();
    QList<FieldDef> fields;
    RecordStore fresh;
    fetch(fresh, fields);
    QHash<qint64, int> byKey;
    for (int r = 0; r < fresh.rowCount(); ++r)
        byKey.insert(fresh.key(r), r);
    const qint64 currentKey = m_current >= 0 ? keyAt(m_current) : 0;
    Q_EMIT aboutToReset();
    // Walks backwards so that removing a row does not shift the rows still to be visited.
    for (int r = m_store.rowCount() - 1; r >= 0; --r) {
        const auto it = byKey.constFind(m_store.key(r));
        if (it == byKey.constEnd())
            m_store.removeRow(r);
        else
            m_store.setRow(r, fresh.row(*it));
    }
    rebuildRows();
    int current = 0;
    for (int r = 0; r < recordCount(); ++r)
        if (keyAt(r) == currentKey)
            current = r;
    m_current = m_rows.empty() ? -1 : current;
    Q_EMIT reset();
    Q_EMIT currentChanged(m_current);
    Q_EMIT afterScroll();
}

void DataSet::rebuildRows()
{
    m_rows.clear();
    const bool filtering = m_filtered && !m_filter.isEmpty();
    m_rows.reserve(size_t(m_store.rowCount()));
    for (int r = 0; r < m_store.rowCount(); ++r)
        if (!filtering || m_store.key(r) == 0 || m_filter.matches(m_store, r))
            m_rows.push_back(r);
}

void DataSet::resetTo(int current)
{
    Q_EMIT aboutToReset();
    rebuildRows();
    // Clamped to the visible rows. An empty set gets -1, and BOF and EOF are both true.
    m_current = m_rows.empty() ? -1 : qBound(0, current, recordCount() - 1);
    m_bof = true;
    m_eof = m_rows.empty();
    Q_EMIT reset();
    Q_EMIT currentChanged(m_current);
    Q_EMIT afterScroll();
}

// ---- Navigation -----------------------------------------------------------------------

void DataSet::setCurrent(int row)
{
    // Nothing is signalled when the position does not change.
    if (row == m_current)
        return;
    m_current = row;
    Q_EMIT currentChanged(m_current);
    Q_EMIT afterScroll();
}

void DataSet::setRecNo(int row)
{
    requireActive();
    // An out-of-range position is ignored silently, not thrown.
    if (row < 0 || row >= recordCount() || row == m_current)
        return;
    checkBrowseMode();
    m_bof = m_eof = false;
    setCurrent(qMin(row, recordCount() - 1));
}

void DataSet::first()
{
    requireActive();
    checkBrowseMode();
    // On an empty set the position becomes -1 with BOF and EOF both true.
    m_bof = true;
    m_eof = m_rows.empty();
    setCurrent(m_rows.empty() ? -1 : 0);
}

void DataSet::last()
{
    requireActive();
    checkBrowseMode();
    m_eof = true;
    m_bof = m_rows.empty();
    // On an empty set recordCount() - 1 is -1, so the position is -1 as well.
    setCurrent(recordCount() - 1);
}

void DataSet::next()
{
    requireActive();
    checkBrowseMode();
    m_bof = false;
    // At the last row the position stays put and only EOF is set. Example: with 3 rows at position
    // 2, next() leaves position 2 with EOF true.
    if (m_current + 1 >= recordCount()) {
        m_eof = true;
        return;
    }
    m_eof = false;
    setCurrent(m_current + 1);
}

void DataSet::prior()
{
    requireActive();
    checkBrowseMode();
    m_eof = false;
    // At the first row, or on an empty set, the position stays and only BOF is set.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    m_bof = false;
    setCurrent(m_current - 1);
}

// ---- Fields ---------------------------------------------------------------------------

int DataSet::fieldIndex(const QString &name) const
{
    // Names compare without regard to case, and the first match wins when two columns share a
    // name.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

Field DataSet::fieldByName(const QString &name)
{
    requireActive();
    const int index = fieldIndex(name);
    if (index < 0)
        throw DbError(QStringLiteral("Поле «%1» не найдено.").arg(name));
    // The Field is just this dataset plus an index. It reads the current row each time it is used
    // and keeps no value of its own.
    return Field(this, index);
}

Field DataSet::field(int index)
{
    requireActive();
    if (index < 0 || index >= fieldCount())
        throw DbError(QStringLiteral("Поля с номером %1 нет.").arg(index));
    return Field(this, index);
}

Value DataSet::value(int column) const
{
    if (m_current < 0)
        return {};
    return valueAt(m_current, column);
}

Value DataSet::valueAt(int row, int column) const
{
    // While the current row is being edited or inserted, its values come from the buffer, so
    // unposted changes show.
    if (row == m_current && (m_state == State::Edit || m_state == State::Insert))
        return m_buffer.value(column);
    return m_store.value(storeRow(row), column);
}

// A null value returns a null view, and an empty non-null value returns a view of "" so that
// callers can tell the two apart. A view from the buffer points into `scratch`; one from the store
// points into the store. Either is valid only until that storage changes.
QStringView DataSet::textAt(int row, int column, QString &scratch) const
{
    if (row == m_current && (m_state == State::Edit || m_state == State::Insert)) {
        const Value value = m_buffer.value(column);
        if (value.isNull())
            return {};
        scratch = value.toString();
        return scratch.isNull() ? QStringView(u"") : QStringView(scratch);
    }
    const int stored = storeRow(row);
    if (m_store.isNull(stored, column))
        return {};
    return m_store.textView(stored, column);
}

bool DataSet::numberAt(int row, int column, qint64 &number) const
{
    const FieldType type = m_fields.at(column).type;
    // Buffer values are converted the way the store keeps numbers: Currency as units (12.5 becomes
    // 125000), a date as its Julian day, and a Boolean as 0 or 1.
    if (row == m_current && (m_state == State::Edit || m_state == State::Insert)) {
        const Value value = m_buffer.value(column);
        if (value.isNull())
            return false;
        switch (type) {
        case FieldType::Currency: number = value.toCurrency().units(); break;
        case FieldType::Date: number = value.toDate().toJulianDay(); break;
        case FieldType::Boolean: number = value.toBoolean() ? 1 : 0; break;
        default: number = value.toInteger(); break;
        }
        return true;
    }
    const size_t stored = size_t(storeRow(row));
    const RecordStore::Column &cells = m_store.column(column);
    if (cells.nulls[stored])
        return false;
    number = cells.numbers[stored];
    // The store may hold any nonzero number for true, so it is normalised to 1.
    if (type == FieldType::Boolean)
        number = number != 0 ? 1 : 0;
    return true;
}

qint64 DataSet::keyAt(int row) const
{
    return m_store.key(storeRow(row));
}

void DataSet::setValue(int column, const Value &value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("Запись не редактируется: начните вставку или правку."));
    // Only Edit or Insert accept values. A column the engine fills in itself is refused.
    if (m_fields.at(column).autoIncrement)
        throw DbError(QStringLiteral("Поле «%1» заполняет база данных.").arg(m_fields.at(column).name));
    m_buffer[column] = value;
    // Marks the row as changed, so that checkBrowseMode() posts it instead of cancelling.
    m_modified = true;
    Q_EMIT rowChanged(m_current);
}

// ---- Editing --------------------------------------------------------------------------

void DataSet::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void DataSet::checkBrowseMode()
{
    // A pending edit or insert is resolved before the cursor moves. It is posted if anything was
    // set; otherwise it is cancelled, which drops an untouched new row.
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::requireActive() const
{
    if (!isActive())
        throw DbError(QStringLiteral("Набор данных закрыт."));
}

void DataSet::requireCurrent() const
{
    requireActive();
    if (m_current < 0)
        throw DbError(QStringLiteral("Набор данных пуст: нет текущей записи."));
}

void DataSet::insert()
{
    requireActive();
    if (!canModify())
        throw DbError(QStringLiteral("Эти данные только для чтения."));
    checkBrowseMode();
    // The new row goes in at the current position, ahead of the current row. Example: at position
    // 3, the new row takes position 3 and the old row moves to 4; an empty set puts it at 0.
    const int position = m_current < 0 ? 0 : m_current;
    m_buffer.clear();
    for (const FieldDef &def : std::as_const(m_fields))
        m_buffer << (def.type == FieldType::Boolean ? Value(false) : Value());
    Q_EMIT rowAboutToBeInserted(position);
    // Appended to the store with key 0 and spliced into m_rows at the position, so store order and
    // display order differ.
    const int row = m_store.appendRow(0, m_buffer);
    m_rows.insert(m_rows.begin() + position, row);
    m_current = position;
    m_modified = false;
    m_state = State::Insert;
    Q_EMIT rowInserted(position);
    Q_EMIT stateChanged();
    Q_EMIT currentChanged(m_current);
    Q_EMIT afterInsert();
}

void DataSet::edit()
{
    requireCurrent();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (!canModify())
        throw DbError(QStringLiteral("Эти данные только для чтения."));
    // Only a copy is edited. The store keeps the old values until post(), so cancelling needs only
    // to drop the buffer.
    m_buffer = m_store.row(storeRow(m_current));
    m_modified = false;
    setState(State::Edit);
    Q_EMIT afterEdit();
}

void DataSet::post()
{
    // An edit with no changes writes nothing but still returns to Browse and signals. An insert is
    // always written, even if no field was set.
    if (m_state == State::Edit) {
        if (m_modified)
            postEdit();
    } else if (m_state == State::Insert) {
        postInsert();
    } else {
        return;
    }
    m_modified = false;
    setState(State::Browse);
    Q_EMIT rowChanged(m_current);
    Q_EMIT afterPost();
}

RowWriter DataSet::rowWriter() const
{
    // A new writer is made for each write, from updateTable() and the fields as they stand.
    return RowWriter(databaseHandle(), updateTable(), m_fields);
}

void DataSet::postEdit()
{
    const int row = storeRow(m_current);
    // The writer gets the key, the stored row and the new values. The store is updated only after
    // the write returns, so a failing write leaves both the store and the Edit state as they were.
    rowWriter().update(m_store.key(row), m_store.row(row), m_buffer);
    m_store.setRow(row, m_buffer);
}

void DataSet::postInsert()
{
    const int row = storeRow(m_current);
    const qint64 key = rowWriter().insert(m_buffer);
    // Read the row back for what the engine filled in: the key and the defaults.
    QList<FieldDef> fields;
    RecordStore written;
    // If the read-back does not return exactly one row, the row keeps the buffer's values, but
    // still takes the new key.
    fetch(written, fields, QStringLiteral(" WHERE rowid = ?"), {Value(key)});
    m_store.setKey(row, key);
    m_store.setRow(row, written.rowCount() == 1 ? written.row(0) : m_buffer);
}

void DataSet::dropCurrentRow()
{
    const int position = m_current;
    const int row = storeRow(position);
    Q_EMIT rowAboutToBeRemoved(position);
    // Store rows above the removed one shift down, so their entries in m_rows are renumbered.
    // Example: removing store row 4 turns entries 5 and 6 into 4 and 5. The position stays, or
    // falls back to the last row.
    m_rows.erase(m_rows.begin() + position);
    m_store.removeRow(row);
    for (int &r : m_rows)
        if (r > row)
            --r;
    m_current = m_rows.empty() ? -1 : qMin(position, recordCount() - 1);
    Q_EMIT rowRemoved(position);
    Q_EMIT currentChanged(m_current);
}

void DataSet::cancel()
{
    if (m_state == State::Insert) {
        // Browse is set before the row is dropped, so handlers of the removal signals read stored
        // values instead of the buffer.
        m_state = State::Browse;
        dropCurrentRow();
    } else if (m_state == State::Edit) {
        m_state = State::Browse;
        Q_EMIT rowChanged(m_current);
    } else {
        return;
    }
    m_buffer.clear();
    m_modified = false;
    Q_EMIT stateChanged();
    Q_EMIT afterCancel();
}

void DataSet::remove()
{
    // A row still being inserted was never written, so removing it only cancels the insert.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    // Unposted edits are discarded, not written, before the stored row is deleted.
    if (m_state == State::Edit)
        cancel();
    requireCurrent();
    if (!canModify())
        throw DbError(QStringLiteral("Эти данные только для чтения."));
    const int row = storeRow(m_current);
    // The row leaves the set only after the writer has removed it from the file.
    rowWriter().remove(m_store.key(row), m_store.row(row));
    dropCurrentRow();
    Q_EMIT afterDelete();
}

// ---- Filter ---------------------------------------------------------------------------

void DataSet::setFilter(const QString &expression)
{
    // While closed, only the text is kept; open() parses it against the columns.
    if (isActive()) {
        // Parse first: a text that does not parse leaves the previous filter in force.
        RecordFilter parsed = RecordFilter::parse(expression, m_fields);
        checkBrowseMode();
        m_filter = parsed;
        m_filterText = expression;
        // With filtering off, the new filter is stored for later and the visible rows stay as they
        // are.
        if (m_filtered)
            resetTo(0);
    } else {
        m_filterText = expression;
    }
}

void DataSet::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    if (isActive())
        checkBrowseMode();
    m_filtered = filtered;
    // Switching filtering either way rebuilds the visible rows and returns to the first row.
    if (isActive())
        resetTo(0);
}

// ---- Field ----------------------------------------------------------------------------

const FieldDef &Field::def() const
{
    return m_dataSet->fieldDefs().at(m_index);
}

Value Field::value() const
{
    return m_dataSet->value(m_index);
}

QString Field::asString() const
{
    return value().toString();
}

void Field::setValue(const Value &value)
{
    m_dataSet->setValue(m_index, value);
}

} // namespace db
