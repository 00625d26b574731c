/*
 * Turns mouse activity into signals. Mouse tracking makes mouseMoved fire on plain hovering,
 * leaving the label emits mouseLeft, and a left release inside it emits clicked.
 */
#include "TitleLabel.h"

#include <QMouseEvent>

TitleLabel::TitleLabel(QWidget *parent)
    : QLabel(parent)
{
    setMouseTracking(true);
}

void TitleLabel::setTextColor(const QColor &color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    setPalette(pal);
}

QColor TitleLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void TitleLabel::mousePressEvent(QMouseEvent *event)
{
    // Taking the press keeps a title bar underneath from starting to drag its window.
    event->accept();
}

void TitleLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A release after dragging off the label is not a click; the release is accepted either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
    event->accept();
}

void TitleLabel::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT mouseMoved();
    QLabel::mouseMoveEvent(event);
}

void TitleLabel::leaveEvent(QEvent *event)
{
    Q_EMIT mouseLeft();
    QLabel::leaveEvent(event);
}
