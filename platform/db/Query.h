#pragma once

#include "DataSet.h"

#include <QStringList>

namespace db {

/// A statement that is either opened for its rows (read-only) or executed for the count
/// of rows it changed. Values travel as bound parameters ("?"), never inside the text.
class Query : public DataSet
{
    Q_OBJECT
public:
    explicit Query(QObject *parent = nullptr) : DataSet(parent) {}

    void setSql(const QString &text) { m_sql = text; }
    /// The statement held as lines, joined by line breaks.
    void setSql(const QStringList &lines) { m_sql = lines.join(u'\n'); }
    QString sql() const { return m_sql; }

    void setParameters(const QList<Value> &parameters) { m_parameters = parameters; }
    QList<Value> parameters() const { return m_parameters; }

    /// Runs the statement and returns the number of rows it affected.
    int execSql();

protected:
    QString selectStatement() const override { return m_sql; }
    QList<Value> selectParameters() const override { return m_parameters; }
    FieldDef describeUntypedColumn(const Statement &statement, int column) const override;

private:
    QString m_sql;
    QList<Value> m_parameters;
};

} // namespace db
