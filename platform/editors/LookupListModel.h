#pragma once

#include <QSortFilterProxyModel>

namespace db {
class DataSource;
}

/// The drop-down list of a LookupComboBox: one column of a data source (the list field),
/// narrowed to the rows whose text starts with what the user has typed (case-insensitive),
/// under an optional centred header caption.
///
///     LookupListModel list;
///     list.setSourceModel(dataSource);
///     list.setListFieldName(u"Person"_s);
///     list.setPrefix(u"ad"_s);   // only "Admin" and the like remain
class LookupListModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit LookupListModel(QObject *parent = nullptr);

    db::DataSource *dataSource() const;

    QString listFieldName() const { return m_listFieldName; }
    void setListFieldName(const QString &name);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    QString prefix() const { return m_prefix; }
    void setPrefix(const QString &prefix);

    /// The column of the list field in the source; -1 while the data set is closed or lacks it.
    int listSourceColumn() const;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    QString m_listFieldName;
    QString m_caption;
    QString m_prefix;
};
