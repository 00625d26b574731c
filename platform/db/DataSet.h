#pragma once

#include "Connection.h"
#include "Field.h"
#include "RecordFilter.h"
#include "RecordStore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

struct sqlite3;

namespace db {


class RowWriter;
class Statement;

/// Rows fetched whole from the engine and held client-side (the role of the ADO data set
/// with a client cursor): a current record, navigation, fields by name or position, a
/// record filter evaluated here, and editing written through to the engine by the row's
/// key with optimistic locking. Table and Query say what is fetched.
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    void setConnection(Connection *connection);
    Connection *connection() const { return m_connection; }

    void open();
    void close();
    void setActive(bool active) { active ? open() : close(); }
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    /// Runs the fetch again; the first record becomes current.
    void requery();
    /// Reads again the values of the rows held now; rows gone from the file drop out,
    /// rows added meanwhile do not appear.
    void refresh();
    /// Reads the records afresh and hands each that the filter lets through to `visit`,
    /// a batch at a time, keeping none: for a reader that passes over them once. The data
    /// set itself, open or closed, does not change.
    void scan(const std::function<void(const RecordStore &batch, int row)> &visit) const;

    // Records, as the filter lets them through.
    int recordCount() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    int recNo() const { return m_current; } ///< 0-based, -1 when empty
    void setRecNo(int row);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof || m_rows.empty(); }
    bool bof() const { return m_bof || m_rows.empty(); }

    // Fields of the current record.
    int fieldCount() const { return int(m_fields.size()); }
    const QList<FieldDef> &fieldDefs() const { return m_fields; }
    int fieldIndex(const QString &name) const; ///< -1 when there is none
    Field fieldByName(const QString &name);
    Field field(int index);
    Value value(int column) const;
    void setValue(int column, const Value &value);

    /// Any row as the filter shows it, for item models: the edited row shows its edits.
    Value valueAt(int row, int column) const;
    /// A text field's cell of any row as valueAt shows it, for a reader of many rows: a view of
    /// the stored text, valid until the data set changes; the edited row's text is made in
    /// `scratch`. A missing value reads as a null view, an empty text as an empty one.
    QStringView textAt(int row, int column, QString &scratch) const;
    /// A number, amount (in ten-thousandths), date (its Julian day) or yes/no (1 or 0) field's
    /// cell of any row as valueAt shows it, for a reader of many rows; false when it is missing.
    bool numberAt(int row, int column, qint64 &number) const;
    qint64 keyAt(int row) const;

    // Editing the current record.
    void insert();
    void edit();
    void post();
    void cancel();
    void remove();
    bool isModified() const { return m_modified; }
    virtual bool canModify() const { return false; }

    // The record filter.
    void setFilter(const QString &expression);
    QString filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }

Q_SIGNALS:
    void afterOpen();
    void afterClose();
    void afterScroll();
    void afterInsert();
    void afterEdit();
    void afterPost();
    void afterCancel();
    void afterDelete();

    // For item models over the data set.
    void aboutToReset();
    void reset();
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged();

protected:
    /// The statement whose rows the data set holds, and whether its first column is the row key.
    virtual QString selectStatement() const = 0;
    virtual QList<Value> selectParameters() const { return {}; }
    virtual bool selectsRowKey() const { return false; }
    /// The table that edits are written to; empty for read-only data.
    virtual QString updateTable() const { return {}; }
    /// The type of a result column whose declared type the engine does not report.
    virtual FieldDef describeUntypedColumn(const Statement &statement, int column) const;
    /// Marks the columns whose values the engine assigns.
    virtual void markEngineAssigned(QList<FieldDef> &) const {}

    sqlite3 *databaseHandle() const;

private:
    void fetch(RecordStore &store, QList<FieldDef> &fields, const QString &where = {},
               const QList<Value> &whereParameters = {}) const;
    QList<FieldDef> describeColumns(const Statement &statement, int first) const;
    /// Appends the statement's current row; `first` is the column of the row key (1) or 0.
    static void readRow(Statement &statement, RecordStore &store, const QList<FieldDef> &fields, int first);
    void rebuildRows();
    void resetTo(int current);
    void setCurrent(int row);
    void checkBrowseMode();
    void requireActive() const;
    void requireCurrent() const;
    int storeRow(int row) const { return m_rows[size_t(row)]; }
    void postEdit();
    void postInsert();
    RowWriter rowWriter() const;
    void setState(State state);
    void dropCurrentRow();

    QPointer<Connection> m_connection;
    QList<FieldDef> m_fields;
    RecordStore m_store;
    std::vector<int> m_rows;
    int m_current = -1;
    bool m_eof = false;
    bool m_bof = false;
    State m_state = State::Inactive;
    QList<Value> m_buffer;
    bool m_modified = false;
    QString m_filterText;
    bool m_filtered = false;
    RecordFilter m_filter;
};

} // namespace db
