#pragma once

#include <QObject>
#include <QPoint>

class DataGrid;
class QMouseEvent;
class QHeaderView;

/// What a DataGrid's column header offers besides clicks: dragging a header up onto the group-by
/// box (a drag of GroupByBox::ColumnMimeType), taking a group button dropped on the header out of
/// the grouping, and a context menu to sort, group and ungroup by a column.
class GridHeaderActions : public QObject
{
    Q_OBJECT
public:
    GridHeaderActions(DataGrid *grid, QHeaderView *header);

    /// While a header drag begins, the header's click that ends its own press is no click.
    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMenu(const QPoint &pos);
    bool startColumnDrag(QMouseEvent *mouse);

    DataGrid *m_grid;
    QHeaderView *m_header;
    bool m_dragging = false;
    int m_pressed = -1;
    QPoint m_pressPoint;
};
