#include "GridHeaderActions.h"

#include "ErrorHandler.h"
#include "GridHeaderHost.h"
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

GridHeaderActions::GridHeaderActions(GridHeaderHost *host, QWidget *owner, QHeaderView *header)
    : QObject(owner)
    , m_host(host)
    , m_owner(owner)
    , m_header(header)
    , m_viewport(header->viewport())
{
    header->viewport()->setAcceptDrops(true);
    header->viewport()->installEventFilter(this);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &GridHeaderActions::showMenu);
}

void GridHeaderActions::showMenu(const QPoint &pos)
{
    if (!m_host->headerMenuEnabled())
        return;
    const int column = m_header->logicalIndexAt(pos);
    if (column < 0 || !m_host->columnGroupable(column))
        return;
    QMenu menu(m_owner);
    const auto text = [](const char *name, const char *fallback) {
        return Localizer::text(QString::fromLatin1(name), QString::fromLatin1(fallback));
    };
    GridHeaderHost *host = m_host;
    if (host->sortable()) {
        menu.addAction(text("cxSGridSortAscending", "Sort Ascending"), m_owner,
                       ErrorHandler::guard([host, column] { host->sortBy(column, Qt::AscendingOrder); }));
        menu.addAction(text("cxSGridSortDescending", "Sort Descending"), m_owner,
                       ErrorHandler::guard([host, column] { host->sortBy(column, Qt::DescendingOrder); }));
        menu.addAction(text("cxSGridClearSorting", "Clear Sorting"), m_owner, ErrorHandler::guard([host] { host->sortBy(-1); }));
        menu.addSeparator();
    }
    if (host->columnGrouped(column))
        menu.addAction(text("cxSGridRemoveFromGrouping", "Remove from grouping"), m_owner,
                       ErrorHandler::guard([host, column] { host->ungroup(column); }));
    else
        menu.addAction(text("cxSGridGroupByThisField", "Group By This Field"), m_owner,
                       ErrorHandler::guard([host, column] { host->groupBy(column); }));
    menu.exec(m_header->viewport()->mapToGlobal(pos));
}

bool GridHeaderActions::startColumnDrag(QMouseEvent *mouse)
{
    // A header dragged up, out of the header towards the group-by box, becomes a drag of its
    // column; sideways it stays the header's own move of the column.
    if (m_pressed < 0 || !m_host->groupByBoxVisible() || !(mouse->buttons() & Qt::LeftButton)
        || mouse->position().y() > -QApplication::startDragDistance())
        return false;
    const int column = m_pressed;
    m_pressed = -1;
    m_dragging = true;
    keepSectionInPlace(mouse->globalPosition());
    QMouseEvent release(QEvent::MouseButtonRelease, m_pressPoint, mouse->globalPosition(), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_header->viewport(), &release);
    m_dragging = false;
    // The header took that release for a click and turned its sort arrow; put it back.
    m_header->setSortIndicator(m_host->sortColumn(), m_host->sortOrder());
    if (!m_host->columnGroupable(column))
        return true;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(GroupByBox::ColumnMimeType), QByteArray::number(column));
    auto *drag = new QDrag(m_header);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    return true;
}

// The header moves a section that is being dragged sideways when the button is let go; taken
// back to where it was pressed first, the section goes nowhere.
void GridHeaderActions::keepSectionInPlace(const QPointF &globalPosition)
{
    QMouseEvent back(QEvent::MouseMove, m_pressPoint, globalPosition, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_header->viewport(), &back);
}

bool GridHeaderActions::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport outlives the rest of the header while the header is destroyed, and still
    // sends events then: compare against the pointer kept, never ask the header.
    if (watched != m_viewport)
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
        QTimer::singleShot(0, m_owner, ErrorHandler::guard([host = m_host, column] { host->ungroup(column); }));
        return true;
    }
    default:
        return false;
    }
}
