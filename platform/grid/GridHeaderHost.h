#pragma once

#include <Qt>

/// What a grid's column header actions read from and ask of the grid that owns the header:
/// its sorting and grouping, by column position.
class GridHeaderHost
{
public:
    virtual ~GridHeaderHost() = default;

    /// Sorting or grouping is installed: the header's menu offers them.
    virtual bool headerMenuEnabled() const = 0;
    virtual bool sortable() const = 0;
    virtual bool groupByBoxVisible() const = 0;
    /// A column that is shown and can be dragged onto the group-by box.
    virtual bool columnGroupable(int column) const = 0;
    virtual bool columnGrouped(int column) const = 0;
    virtual int sortColumn() const = 0;
    virtual Qt::SortOrder sortOrder() const = 0;

    virtual void sortBy(int column, Qt::SortOrder order = Qt::AscendingOrder) = 0;
    virtual void groupBy(int column, int position = -1) = 0;
    virtual void ungroup(int column) = 0;

protected:
    GridHeaderHost() = default;
    GridHeaderHost(const GridHeaderHost &) = default;
    GridHeaderHost &operator=(const GridHeaderHost &) = default;
};
