#pragma once

#include <QList>
#include <QSortFilterProxyModel>

#include <vector>

class GridModel;

/// Orders a grid's records: first by the grouped columns (each group in ascending order), then by
/// the column the user sorted by, in the user's direction; records that compare equal keep the
/// order in which the data set delivers them. With neither, the data set's order stands.
///
/// Cells compare by GridModel::SortRole: the shown text of a lookup (in the user's locale's
/// order), the value of anything else (numbers, amounts and dates by value). An empty cell comes
/// before every value. Each sort compares keys that GridModel works out once per column from the
/// records' typed values.
class GridSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit GridSortProxy(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;

    void setGroupColumns(const QList<int> &columns);
    QList<int> groupColumns() const { return m_groupColumns; }

    /// -1: no column of the user's.
    void setSortColumn(int column, Qt::SortOrder order);
    int userSortColumn() const { return m_sortColumn; }
    Qt::SortOrder userSortOrder() const { return m_order; }

    /// The source row of each row, top to bottom.
    std::vector<int> sourceRows() const;

    /// <0, 0 or >0 as the cells compare.
    static int compareCells(const QModelIndex &left, const QModelIndex &right);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void apply();
    void dropKeys() { m_keys.clear(); }
    /// The keys of the compared columns (grouped ones, then the user's), worked out on demand.
    const std::vector<std::vector<qint64>> &keys() const;

    mutable std::vector<std::vector<qint64>> m_keys;
    QList<QMetaObject::Connection> m_connections;

    QList<int> m_groupColumns;
    int m_sortColumn = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
