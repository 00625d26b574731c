#pragma once

#include "GridColumn.h"
#include "GridExport.h"

class GridModel;
class GroupingProxyModel;
class QAbstractItemModel;
class QHeaderView;
class QModelIndex;

/// Flattens a grid's view for an export (see GridExport): the visible columns in the header's
/// order, then the records; with a grouping, the group rows of every group, all expanded, each
/// before its records.
class GridExportBuilder
{
public:
    /// `records`: the grid's records in the order shown (the sorted model under `groups`, or the
    /// plain grid model when there is no grouping model).
    static GridExport build(const QHeaderView *header, const QList<GridColumn> &columns,
                            const QAbstractItemModel *plainRecords, const QAbstractItemModel *sortedRecords,
                            const GroupingProxyModel *groups);
    /// The same view as a stream: each row is made when it is visited. The models must outlive it.
    static GridExportStream stream(const QHeaderView *header, const QList<GridColumn> &columns,
                            const QAbstractItemModel *plainRecords, const QAbstractItemModel *sortedRecords,
                            const GroupingProxyModel *groups);

    /// One cell: its shown text and, for dates, amounts and yes/no, its value.
    static GridExportCell cell(const QModelIndex &index, const GridColumn &column);

private:
    /// A record's cell from the grid model's typed values.
    static GridExportCell recordCell(const GridModel *model, int row, int column);
    static QList<int> exportedColumns(const QHeaderView *header, const QList<GridColumn> &columns);
};
