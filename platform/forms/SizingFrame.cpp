/*
 * Gives a window without a system frame eight drag handles: four edge strips and four L-shaped
 * corners, each a child widget tagged with the edges it moves. The frame filters events for both
 * the window and every handle. Resizes of the window and children added to it re-place the handles
 * and raise them above the rest. A left press on a handle records the global press point and the
 * window's geometry. Each later move with the left button held sets the geometry from that start
 * and the total offset since the press, so small errors never add up.
 */
#include "SizingFrame.h"

#include <QEvent>
#include <QMouseEvent>

namespace {

// Read back by edgesOf(), so one filter and one placement loop serve all eight handles; the edges
// are stored as an int.
constexpr char EdgesProperty[] = "sizingEdges";

Qt::Edges edgesOf(const QObject *handle)
{
    return Qt::Edges(handle->property(EdgesProperty).toInt());
}

// A corner picks a diagonal cursor by which diagonal its edges lie on; a single edge gets the
// horizontal cursor for left or right, otherwise the vertical one.
Qt::CursorShape cursorFor(Qt::Edges edges)
{
    if (edges == (Qt::TopEdge | Qt::LeftEdge) || edges == (Qt::BottomEdge | Qt::RightEdge))
        return Qt::SizeFDiagCursor;
    if (edges == (Qt::TopEdge | Qt::RightEdge) || edges == (Qt::BottomEdge | Qt::LeftEdge))
        return Qt::SizeBDiagCursor;
    return (edges & (Qt::LeftEdge | Qt::RightEdge)) ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

// The window's geometry with the given edges moved by `delta`, kept within its size limits;
// the opposite edges stay where they are.
QRect resized(const QRect &start, Qt::Edges edges, QPoint delta, QSize minimum, QSize maximum)
{
    // setLeft and setTop keep the right and bottom where they were, while setWidth and setHeight
    // keep the left and top. For example, with left 100, right 399, minimum width 100, maximum 500
    // and a drag of −250, left is bounded to [−100, 300], so −150 becomes −100 and the width
    // becomes 500.
    QRect r = start;
    if (edges & Qt::LeftEdge)
        r.setLeft(qBound(start.right() + 1 - maximum.width(), start.left() + delta.x(), start.right() + 1 - minimum.width()));
    if (edges & Qt::RightEdge)
        r.setWidth(qBound(minimum.width(), start.width() + delta.x(), maximum.width()));
    if (edges & Qt::TopEdge)
        r.setTop(qBound(start.bottom() + 1 - maximum.height(), start.top() + delta.y(), start.bottom() + 1 - minimum.height()));
    if (edges & Qt::BottomEdge)
        r.setHeight(qBound(minimum.height(), start.height() + delta.y(), maximum.height()));
    return r;
}

} // namespace

SizingFrame::SizingFrame(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // The four sides come first, then the four corners; handle() finds each one by its edges.
    const Qt::Edges all[] = {Qt::TopEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge,
                             Qt::TopEdge | Qt::LeftEdge, Qt::TopEdge | Qt::RightEdge,
                             Qt::BottomEdge | Qt::LeftEdge, Qt::BottomEdge | Qt::RightEdge};
    for (Qt::Edges edges : all)
        m_handles << addHandle(edges);
    // Filtering the window keeps the handles placed and on top afterwards; the call below places
    // them for the current size.
    window->installEventFilter(this);
    placeHandles();
}

QWidget *SizingFrame::handle(Qt::Edges edges) const
{
    // Searches the eight handles; returns null for an Edges value that no handle has, such as no
    // edge or two opposite edges.
    for (QWidget *handle : m_handles)
        if (edgesOf(handle) == edges)
            return handle;
    return nullptr;
}

QWidget *SizingFrame::addHandle(Qt::Edges edges)
{
    auto *handle = new QWidget(m_window);
    handle->setObjectName(QStringLiteral("SizingHandle"));
    handle->setProperty(EdgesProperty, int(edges));
    handle->setCursor(cursorFor(edges));
    // The handle has no mouse code of its own; its presses and moves are handled in eventFilter().
    handle->installEventFilter(this);
    return handle;
}

void SizingFrame::placeHandles()
{
    const int w = m_window->width();
    const int h = m_window->height();
    const int t = Thickness;
    const int c = CornerLength;
    for (QWidget *handle : m_handles) {
        const Qt::Edges edges = edgesOf(handle);
        const bool sideways = edges & (Qt::LeftEdge | Qt::RightEdge);
        const bool upright = edges & (Qt::TopEdge | Qt::BottomEdge);
        if (sideways && upright) {
            // A corner: an L of the frame's thickness, each arm CornerLength long.
            const int left = (edges & Qt::RightEdge) ? w - c : 0;
            const int top = (edges & Qt::BottomEdge) ? h - c : 0;
            handle->setGeometry(left, top, c, c);
            const QRect inner((edges & Qt::LeftEdge) ? t : 0, (edges & Qt::TopEdge) ? t : 0, c - t, c - t);
            handle->setMask(QRegion(0, 0, c, c).subtracted(QRegion(inner)));
        } else if (sideways) {
            // Sides run between the corners; qMax keeps the length at zero on a window shorter
            // than two corner lengths.
            handle->setGeometry((edges & Qt::RightEdge) ? w - t : 0, c, t, qMax(0, h - 2 * c));
        } else {
            handle->setGeometry(c, (edges & Qt::BottomEdge) ? h - t : 0, qMax(0, w - 2 * c), t);
        }
        // Raised on every placement, so a child added later, which brings a ChildAdded event here,
        // does not end up above the handle.
        handle->raise();
    }
}

bool SizingFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)
            placeHandles();
        // Returning false leaves the window's own handling of these events unchanged.
        return false;
    }
    auto *handle = qobject_cast<QWidget *>(watched);
    if (!handle || !m_handles.contains(handle))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left press starts a drag; other buttons pass on to the handle.
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_pressPoint = mouse->globalPosition().toPoint();
        m_startGeometry = m_window->geometry();
        return true;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Moves without the left button, such as hovering, are passed on. The offset is always
        // measured from the press, not from the previous move.
        if (!(mouse->buttons() & Qt::LeftButton))
            return false;
        m_window->setGeometry(resized(m_startGeometry, edgesOf(handle), mouse->globalPosition().toPoint() - m_pressPoint,
                                      m_window->minimumSize(), m_window->maximumSize()));
        return true;
    }
    default:
        return false;
    }
}
