/*
 * Shows the grouped columns as a staircase of push-button shapes, or a prompt when nothing is
 * grouped, and turns mouse and drag actions into requests. Dropping a column header, or dragging a
 * button to a new place, emits groupRequested with the column and the insertion position under the
 * drop. The context menu on a button emits ungroupRequested. Button geometry is worked out from
 * the captions on every call, so setGroups only stores the lists and repaints.
 */
#include "GroupByBox.h"

#include "Localizer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyleOptionButton>

namespace {

constexpr int Margin = 6;
constexpr int ButtonHeight = 20;
constexpr int Step = 6;   // how far each inner grouping sits right of and below the outer one

} // namespace

GroupByBox::GroupByBox(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Mid);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize GroupByBox::sizeHint() const
{
    // The height fits one button between margins plus the Step by which inner buttons drop: 2*6 +
    // 20 + 6 = 38.
    return {200, 2 * Margin + ButtonHeight + Step};
}

QString GroupByBox::prompt() const
{
    return Localizer::text(QStringLiteral("cxSGridGroupByBoxCaption"),
                           QStringLiteral("Drag a column header here to group by that column"));
}

void GroupByBox::setGroups(const QList<int> &columns, const QStringList &captions)
{
    m_columns = columns;
    m_captions = captions;
    update();
}

// Each button is its caption's width plus 16 and starts after every earlier button plus Step;
// every button after the first sits Step lower. Example: captions 50 and 30 pixels wide give
// buttons at x 6 (width 66) and x 78 (width 46), the second at y 12.
QRect GroupByBox::buttonRect(int position) const
{
    int x = Margin;
    for (int i = 0; i < position; ++i)
        x += fontMetrics().horizontalAdvance(m_captions.value(i)) + 16 + Step;
    const int width = fontMetrics().horizontalAdvance(m_captions.value(position)) + 16;
    return {x, Margin + (position > 0 ? Step : 0), width, ButtonHeight};
}

int GroupByBox::buttonAt(const QPoint &point) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (buttonRect(i).contains(point))
            return i;
    return -1;
}

// The drop position is the first button whose centre lies right of the point, so a drop on a
// button's left half inserts before it; a drop past every centre appends.
int GroupByBox::positionFor(const QPoint &point) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (point.x() < buttonRect(i).center().x())
            return i;
    return int(m_columns.size());
}

void GroupByBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_columns.isEmpty()) {
        painter.setPen(palette().color(QPalette::Light));
        painter.drawText(rect().adjusted(Margin, 0, -Margin, 0), Qt::AlignLeft | Qt::AlignVCenter, prompt());
        return;
    }
    for (int i = 0; i < m_columns.size(); ++i) {
        const QRect box = buttonRect(i);
        if (i > 0) {
            // A short elbow from the outer button to this one shows the nesting.
            const QRect outer = buttonRect(i - 1);
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(outer.right() - 4, outer.bottom() + 1, outer.right() - 4, box.center().y());
            painter.drawLine(outer.right() - 4, box.center().y(), box.left() - 1, box.center().y());
        }
        QStyleOptionButton option;
        option.initFrom(this);
        option.rect = box;
        option.text = m_captions.value(i);
        option.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
    }
}

void GroupByBox::mousePressEvent(QMouseEvent *event)
{
    // Only a left press on a button arms a drag; the press point is kept to measure the drag
    // distance.
    m_pressed = event->button() == Qt::LeftButton ? buttonAt(event->position().toPoint()) : -1;
    m_pressPoint = event->position().toPoint();
}

void GroupByBox::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressed < 0 || !(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // The drag carries the column number, not the button's position; m_pressed is cleared so one
    // press starts at most one drag.
    const int column = m_columns.value(m_pressed, -1);
    m_pressed = -1;
    auto *mime = new QMimeData;
    mime->setData(QString::fromLatin1(GroupMimeType), QByteArray::number(column));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

void GroupByBox::contextMenuEvent(QContextMenuEvent *event)
{
    // A right-click outside every button shows no menu.
    const int position = buttonAt(event->pos());
    if (position < 0)
        return;
    QMenu menu(this);
    QAction *remove = menu.addAction(Localizer::text(QStringLiteral("cxSGridRemoveFromGrouping"),
                                                     QStringLiteral("Remove from grouping")));
    if (menu.exec(event->globalPos()) == remove)
        Q_EMIT ungroupRequested(m_columns.value(position));
}

void GroupByBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Only column headers and this box's own buttons are accepted on entering, so later move and
    // drop events see only these two formats.
    if (event->mimeData()->hasFormat(QString::fromLatin1(ColumnMimeType))
        || event->mimeData()->hasFormat(QString::fromLatin1(GroupMimeType)))
        event->acceptProposedAction();
}

void GroupByBox::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void GroupByBox::dropEvent(QDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    const int position = positionFor(event->position().toPoint());
    // Both kinds emit the same request, with the dropped column and the position under the
    // pointer.
    if (mime->hasFormat(QString::fromLatin1(ColumnMimeType))) {
        Q_EMIT groupRequested(mime->data(QString::fromLatin1(ColumnMimeType)).toInt(), position);
    } else if (mime->hasFormat(QString::fromLatin1(GroupMimeType))) {
        // A button dropped back in the box moves to the place dropped.
        Q_EMIT groupRequested(mime->data(QString::fromLatin1(GroupMimeType)).toInt(), position);
    } else {
        return;
    }
    event->acceptProposedAction();
}
