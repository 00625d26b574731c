#include "GridHeaderActions.h"

#include "DataGrid.h"
#include "GroupByBox.h"
#include "Localizer.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>

GridHeaderActions::GridHeaderActions(DataGrid *grid, QHeaderView *header)
    : QObject(grid)
    , m_grid(grid)
    , m_header(header)
{
    header->viewport()->setAcceptDrops(true);
    header->viewport()->installEventFilter(this);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &GridHeaderActions::showMenu);
}

void GridHeaderActions::showMenu(const QPoint &pos)
{
    if (!m_grid->groupingModel())
        return;
    const int column = m_header->logicalIndexAt(pos);
    if (column < 0 || column >= m_grid->columns().size())
        return;
    QMenu menu(m_grid);
    const auto text = [](const char *name, const char *fallback) {
        return Localizer::text(QString::fromLatin1(name), QString::fromLatin1(fallback));
    };
    DataGrid *grid = m_grid;
    if (grid->sortable()) {
        menu.addAction(text("cxSGridSortAscending", "Sort Ascending"), grid, [grid, column] { grid->sortBy(column, Qt::AscendingOrder); });
        menu.addAction(text("cxSGridSortDescending", "Sort Descending"), grid, [grid, column] { grid->sortBy(column, Qt::DescendingOrder); });
        menu.addAction(text("cxSGridClearSorting", "Clear Sorting"), grid, [grid] { grid->sortBy(-1); });
        menu.addSeparator();
    }
    if (grid->groupColumns().contains(column))
        menu.addAction(text("cxSGridRemoveFromGrouping", "Remove from grouping"), grid, [grid, column] { grid->ungroup(column); });
    else
        menu.addAction(text("cxSGridGroupByThisField", "Group By This Field"), grid, [grid, column] { grid->groupBy(column); });
    menu.exec(m_header->viewport()->mapToGlobal(pos));
}

bool GridHeaderActions::startColumnDrag(QMouseEvent *mouse)
{
    // A header dragged up, out of the header towards the group-by box, becomes a drag of its
    // column; sideways it stays the header's own move of the column.
    if (m_pressed < 0 || !m_grid->groupByBoxVisible() || !(mouse->buttons() & Qt::LeftButton)
        || mouse->position().y() > -QApplication::startDragDistance())
        return false;
    const int column = m_pressed;
    m_pressed = -1;
    m_dragging = true;
    QMouseEvent release(QEvent::MouseButtonRelease, m_pressPoint, mouse->globalPosition(), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_header->viewport(), &release);
    m_dragging = false;
    // The header took that release for a click and turned its sort arrow; put it back.
    m_header->setSortIndicator(m_grid->sortColumn(), m_grid->sortOrder());
    if (column >= m_grid->columns().size() || !m_grid->columns().at(column).visible)
        return true;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(GroupByBox::ColumnMimeType), QByteArray::number(column));
    auto *drag = new QDrag(m_header);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    return true;
}

bool GridHeaderActions::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_header->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressed = mouse->button() == Qt::LeftButton ? m_header->logicalIndexAt(mouse->position().toPoint()) : -1;
        m_pressPoint = mouse->position().toPoint();
        return false;
    }
    case QEvent::MouseMove:
        return startColumnDrag(static_cast<QMouseEvent *>(event));
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!drag->mimeData()->hasFormat(QString::fromLatin1(GroupByBox::GroupMimeType)))
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData()->hasFormat(QString::fromLatin1(GroupByBox::GroupMimeType)))
            return false;
        drop->acceptProposedAction();
        const int column = drop->mimeData()->data(QString::fromLatin1(GroupByBox::GroupMimeType)).toInt();
        // Not while the drag that brought it is still running.
        QTimer::singleShot(0, m_grid, [grid = m_grid, column] { grid->ungroup(column); });
        return true;
    }
    default:
        return false;
    }
}
