/*
 * Holds one colour that grids share; setColor emits changed only when the new colour differs.
 */
#include "GridStyle.h"

GridStyle::GridStyle(QObject *parent)
    : QObject(parent)
{
}

GridStyle::GridStyle(const QColor &color, QObject *parent)
    : QObject(parent)
    , m_color(color)
{
}

void GridStyle::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    Q_EMIT changed();
}
