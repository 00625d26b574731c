#pragma once

#include <QAbstractProxyModel>
#include <QList>

#include <vector>

/// Orders a grid's records: first by the grouped columns (each group in ascending order), then by
/// the column the user sorted by, in the user's direction; records that compare equal keep the
/// order in which the data set delivers them. With neither, the data set's order stands.
///
/// Cells compare by GridModel::SortRole: the shown text of a lookup (in the user's locale's
/// order), the value of anything else (numbers, amounts and dates by value). An empty cell comes
/// before every value. Each sort compares keys that GridModel works out once per column from the
/// records' typed values.
///
/// The order is made when the sorting or the grouping changes and when the records are read
/// anew; a record added meanwhile is placed among the others by its place in the data set, and a
/// changed one stays where it is, so that nothing moves while the user types.
class GridSortProxy : public QAbstractProxyModel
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

    /// The source row of each row, top to bottom; valid until the order changes.
    const std::vector<int> &sourceRows() const { return m_rows; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

private:
    void apply();
    /// The source rows from the top in the data set's order, then sorted.
    void order();
    /// Folds the keys into one ascending key per row, when their spans allow.
    static bool combineKeys(const std::vector<std::vector<qint64>> &keys, size_t grouped, bool ascending,
                            std::vector<qint64> &combined);
    /// Orders the rows by one key when its span is narrow; false when it is not.
    bool countingSort(const std::vector<qint64> &keys, bool ascending);
    void insertRows(int first, int last);
    void removeRows(int first, int last);
    void forwardDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void updatePositions() const;

    QList<int> m_groupColumns;
    int m_sortColumn = -1;
    Qt::SortOrder m_order = Qt::AscendingOrder;
    std::vector<int> m_rows; ///< the source row shown at each row
    std::vector<std::vector<qint64>> m_keys; ///< each compared column's, kept while sorted
    std::vector<qint64> m_combined;          ///< the keys folded into one
    mutable std::vector<int> m_positions; ///< the row showing each source row
    mutable bool m_positionsStale = true;
    QList<QMetaObject::Connection> m_connections;
};
