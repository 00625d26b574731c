#pragma once

#include "GridColumn.h"
#include "GridExport.h"

class GridModel;
class GridSortProxy;
class GroupingProxyModel;
class QHeaderView;

/// Flattens a grid's view for an export (see GridExport): the visible columns in the header's
/// order, then the records; with a grouping, the group rows of every group, all expanded, each
/// before its records.
class GridExportBuilder
{
public:
    /// `records`: the grid's model; `sorted` and `groups`: the proxies above it, or none while
    /// the grid has neither (its records are then in the data set's order).
    static GridExport build(const QHeaderView *header, const QList<GridColumn> &columns, const GridModel *records,
                            const GridSortProxy *sorted, const GroupingProxyModel *groups);
    /// The same view as a stream: each row is made when it is visited. The models must outlive it.
    static GridExportStream stream(const QHeaderView *header, const QList<GridColumn> &columns,
                                   const GridModel *records, const GridSortProxy *sorted,
                                   const GroupingProxyModel *groups);

private:
    /// A record's cell from the grid model's typed values.
    static GridExportCell recordCell(const GridModel *model, int row, int column);
    static QList<int> exportedColumns(const QHeaderView *header, const QList<GridColumn> &columns);
};
