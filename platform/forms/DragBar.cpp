/*
 * Draws and drives a borderless window's title bar. Presses on the bar drag the top-level window,
 * and a filter on the parent's resizes keeps the bar full width at the top. Children marked
 * anchorRight keep a fixed distance from the bar's right edge. That distance is measured once per
 * child, at polish or on the first resize with an old width, and stored on the child as a dynamic
 * property.
 */
#include "DragBar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

namespace {

QFont barFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    font.setBold(true);
    return font;
}

} // namespace

DragBar::DragBar(QWidget *parent)
    : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(barFont());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::ButtonText, Qt::white);
    setPalette(pal);
    // paintEvent fills the whole rect itself.
    setAutoFillBackground(false);
    resize(parent ? parent->width() : 100, BarHeight);
    // This filter lets followParent() track the parent's later resizes.
    if (parent)
        parent->installEventFilter(this);
}

void DragBar::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void DragBar::setAlignTop(bool on)
{
    m_alignTop = on;
    followParent();
}

void DragBar::setSunken(bool on)
{
    m_sunken = on;
    update();
}

QSize DragBar::sizeHint() const
{
    return {100, BarHeight};
}

void DragBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_sunken) {
        const QRect outer = rect().adjusted(0, 0, -1, -1);
        const QRect inner = outer.adjusted(1, 1, -1, -1);
        // Each of the two nested rings is dark on the top and left and lighter on the bottom and
        // right, so the bar looks lowered.
        for (const QRect &r : {outer, inner}) {
            painter.setPen(QColor(64, 64, 64));
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(QColor(128, 128, 128));
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        }
    }
    if (!m_caption.trimmed().isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
    }
}

void DragBar::mousePressEvent(QMouseEvent *event)
{
    // Children that ignore the press (plain labels) pass it up to us; they are not the bar.
    if (event->button() != Qt::LeftButton || childAt(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_pressGlobal = event->globalPosition().toPoint();
    // A drag moves the window by the mouse's offset from the press. Pressing at (300, 10) with the
    // window at (200, 100) and then moving to (320, 15) puts the window at (220, 105).
    m_windowStart = window()->pos();
    event->accept();
}

void DragBar::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    window()->move(m_windowStart + event->globalPosition().toPoint() - m_pressGlobal);
    event->accept();
}

void DragBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void DragBar::resizeEvent(QResizeEvent *event)
{
    const QSize old = event->oldSize();
    // A first resize reports no valid old width, so the current width stands in.
    keepRightAnchoredChildren(old.isValid() && old.width() > 0 ? old.width() : width());
    QWidget::resizeEvent(event);
}

bool DragBar::event(QEvent *event)
{
    // Polished before the first showing, while the children still stand where the form put
    // them: the margins are taken then, as a resize of a hidden window reports no old size.
    if (event->type() == QEvent::Polish)
        keepRightAnchoredChildren(width());
    return QWidget::event(event);
}

void DragBar::keepRightAnchoredChildren(int placedAgainstWidth)
{
    static const char MarginProperty[] = "anchorRightMargin";
    for (QObject *object : children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || !child->property("anchorRight").toBool())
            continue;
        // The margin is recorded only once. A 400-wide bar with a child at x 380 gives a margin of
        // 20, and at 600 wide the child moves to x 580.
        if (!child->property(MarginProperty).isValid())
            child->setProperty(MarginProperty, placedAgainstWidth - child->x());
        child->move(width() - child->property(MarginProperty).toInt(), child->y());
    }
}

bool DragBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        followParent();
    return QWidget::eventFilter(watched, event);
}

void DragBar::changeEvent(QEvent *event)
{
    // The filter moves with the bar from the old parent to the new one.
    if (event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    if (event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        followParent();
    }
    QWidget::changeEvent(event);
}

void DragBar::followParent()
{
    QWidget *parent = parentWidget();
    // A parent with a layout places the bar itself.
    if (!m_alignTop || !parent || parent->layout())
        return;
    // A bar that has no height yet takes BarHeight.
    setGeometry(0, 0, parent->width(), height() > 0 ? height() : BarHeight);
}
