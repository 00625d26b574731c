#pragma once

#include "DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

class QItemSelectionModel;

namespace db {

/// A Qt item model over a data set, so that views and lookup boxes show its records
/// (the role of the data source component). One row per record as the filter shows it,
/// one column per field. The display role gives the text a user reads (amounts and dates
/// in the user's locale), the edit role the typed value (an amount as db::Currency), and
/// yes/no fields are check boxes. Editing a cell starts an edit of that record; moving to
/// another record posts it.
class DataSource : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    DataSource(DataSet *dataSet, QObject *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_dataSet; }

    /// Keeps the data set's current record and the view's current row together.
    void attachSelectionModel(QItemSelectionModel *selection);

    /// The row whose `keyField` holds `key`, or -1.
    int rowOfKey(const QString &keyField, const Value &key) const;
    /// The text of `field` in the row whose `keyField` holds `key`; empty when none does.
    QString lookup(const QString &keyField, const Value &key, const QString &field) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    /// The text a user reads for a value of the given type.
    static QString displayText(const Value &value, FieldType type);

private:
    void connectDataSet();
    QPointer<DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    bool m_structureChanging = false;
};

} // namespace db
