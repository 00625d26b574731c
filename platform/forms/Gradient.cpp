/*
 * Widget that fills itself with a two-colour linear gradient from top to bottom and repaints
 * whenever either colour changes.
 */
#include "Gradient.h"

#include <QLinearGradient>
#include <QPainter>

Gradient::Gradient(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void Gradient::setStartColor(const QColor &color)
{
    m_start = color;
    update();
}

void Gradient::setEndColor(const QColor &color)
{
    m_end = color;
    update();
}

void Gradient::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Ending at height − 1 gives the last row exactly the end colour; qMax keeps the start and end
    // points apart at heights 0 and 1.
    QLinearGradient fill(0, 0, 0, qMax(1, height() - 1));
    fill.setColorAt(0, m_start);
    fill.setColorAt(1, m_end);
    painter.fillRect(rect(), fill);
}
