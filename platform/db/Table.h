#pragma once

#include "DataSet.h"

#include <QStringList>

namespace db {

/// All rows of one named table, fetched whole, editable.
class Table : public DataSet
{
    Q_OBJECT
public:
    explicit Table(QObject *parent = nullptr) : DataSet(parent) {}
    Table(Connection *connection, const QString &tableName, QObject *parent = nullptr);

    void setTableName(const QString &name);
    QString tableName() const { return m_tableName; }
    /// The columns to fetch, by name, for a reader that needs only some; empty (the
    /// default): all of them. Closes the table.
    void setColumnNames(const QStringList &names);
    QStringList columnNames() const { return m_columnNames; }

    bool canModify() const override { return true; }

protected:
    QString selectStatement() const override;
    bool selectsRowKey() const override { return true; }
    QString updateTable() const override { return m_tableName; }
    void markEngineAssigned(QList<FieldDef> &fields) const override;

private:
    QString m_tableName;
    QStringList m_columnNames;
};

} // namespace db
