#pragma once

#include <QList>
#include <QSortFilterProxyModel>

/// Orders a grid's records: first by the grouped columns (each group in ascending order), then by
/// the column the user sorted by, in the user's direction; records that compare equal keep the
/// order in which the data set delivers them. With neither, the data set's order stands.
///
/// Cells compare by GridModel::SortRole: the shown text of a lookup (in the user's locale's
/// order), the value of anything else (numbers, amounts and dates by value). An empty cell comes
/// before every value.
class GridSortProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit GridSortProxy(QObject *parent = nullptr);

    void setGroupColumns(const QList<int> &columns);
    QList<int> groupColumns() const { return m_groupColumns; }

    /// -1: no column of the user's.
    void setSortColumn(int column, Qt::SortOrder order);
    int userSortColumn() const { return m_sortColumn; }
    Qt::SortOrder userSortOrder() const { return m_order; }

    /// <0, 0 or >0 as the cells compare.
    static int compareCells(const QModelIndex &left, const QModelIndex &right);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    void apply();

    QList<int> m_groupColumns;
    int m_sortColumn = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
};
