/*
 * Narrows a DataSource to one column, the list field, and to the rows whose text in it starts with
 * the prefix, ignoring case. The column is looked up afresh on every call, so the model follows
 * the data set as it opens and closes. The header shows the one caption, centred, for every
 * horizontal section.
 */
#include "LookupListModel.h"

#include "DataSource.h"

LookupListModel::LookupListModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

db::DataSource *LookupListModel::dataSource() const
{
    return qobject_cast<db::DataSource *>(sourceModel());
}

void LookupListModel::setListFieldName(const QString &name)
{
    if (m_listFieldName == name)
        return;
    // This is a reset, not a refilter, because the name decides both which column shows and what
    // the row filter compares.
    beginResetModel();
    m_listFieldName = name;
    endResetModel();
}

void LookupListModel::setCaption(const QString &caption)
{
    m_caption = caption;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void LookupListModel::setPrefix(const QString &prefix)
{
    if (m_prefix == prefix)
        return;
    m_prefix = prefix;
    // Only rows depend on the prefix, so the column filter is left as it is.
    invalidateRowsFilter();
}

int LookupListModel::listSourceColumn() const
{
    const db::DataSource *source = dataSource();
    // A closed data set yields -1, which hides every column and, while a prefix is set, every row.
    if (!source || !source->dataSet() || !source->dataSet()->isActive())
        return -1;
    return source->dataSet()->fieldIndex(m_listFieldName);
}

QVariant LookupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QSortFilterProxyModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_caption;
    case Qt::TextAlignmentRole:
        return QVariant(Qt::AlignCenter);
    default:
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
}

bool LookupListModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_prefix.isEmpty())
        return true;
    const int column = listSourceColumn();
    if (column < 0)
        return false;
    const QString text = sourceModel()->index(sourceRow, column, sourceParent).data(Qt::DisplayRole).toString();
    return text.startsWith(m_prefix, Qt::CaseInsensitive);
}

bool LookupListModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn == listSourceColumn();
}
