#pragma once

#include <QObject>
#include <QPoint>

class GridHeaderHost;
class QMouseEvent;
class QHeaderView;
class QWidget;

/// What a grid's column header offers besides clicks: dragging a header up onto the group-by
/// box (a drag of GroupByBox::ColumnMimeType), taking a group button dropped on the header out of
/// the grouping, and a context menu to sort, group and ungroup by a column.
class GridHeaderActions : public QObject
{
    Q_OBJECT
public:
    /// `owner` is the grid widget: the parent of these actions and of the header's menu.
    GridHeaderActions(GridHeaderHost *host, QWidget *owner, QHeaderView *header);

    /// While a header drag begins, the header's click that ends its own press is no click.
    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMenu(const QPoint &pos);
    bool startColumnDrag(QMouseEvent *mouse);
    void keepSectionInPlace(const QPointF &globalPosition);

    GridHeaderHost *m_host;
    QWidget *m_owner;
    QHeaderView *m_header;
    QWidget *m_viewport;
    bool m_dragging = false;
    int m_pressed = -1;
    QPoint m_pressPoint;
};
