/*
 * Draws a small flat tool button whose picture is painted by GlyphPainter from an enum instead of
 * an icon. The same drawing is offered to other widgets as pixmaps and icons. Changing the glyph
 * or its size schedules a repaint. The hint becomes the tooltip only while showHint is on, so both
 * of their setters go through updateToolTip().
 */
#include "TitleButton.h"

#include "GlyphPainter.h"

#include <QPainter>
#include <QStyleOptionToolButton>

TitleButton::TitleButton(QWidget *parent)
    : QToolButton(parent)
{
    // Auto-raise and no focus keep the button flat and out of the tab order; the arrow cursor
    // replaces any cursor the title bar beneath it sets.
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    resize(16, 16);
}

void TitleButton::setGlyph(Glyph glyph)
{
    m_glyph = glyph;
    update();
}

void TitleButton::setGlyphSize(int size)
{
    // Sizes below 1 become 1, so the painted square is never empty.
    m_glyphSize = qMax(1, size);
    update();
}

void TitleButton::setHint(const QString &hint)
{
    m_hint = hint;
    updateToolTip();
}

void TitleButton::setShowHint(bool on)
{
    m_showHint = on;
    updateToolTip();
}

void TitleButton::updateToolTip()
{
    setToolTip(m_showHint ? m_hint : QString());
}

QPixmap TitleButton::glyphPixmap(Glyph glyph, int size, qreal devicePixelRatio)
{
    // The pixmap has size × ratio device pixels but is painted in size logical units, so
    // GlyphPainter draws in the same coordinates at either ratio: 16 at 2.0 gives a 32×32 pixmap.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    GlyphPainter::paint(painter, QRectF(0, 0, size, size), glyph);
    return pixmap;
}

QIcon TitleButton::glyphIcon(Glyph glyph, int size)
{
    QIcon icon;
    // One pixmap at 1× and one at 2× let QIcon pick the sharper one on a high-density screen.
    icon.addPixmap(glyphPixmap(glyph, size, 1.0));
    icon.addPixmap(glyphPixmap(glyph, size, 2.0));
    return icon;
}

QSize TitleButton::sizeHint() const
{
    return {m_glyphSize, m_glyphSize};
}

QSize TitleButton::minimumSizeHint() const
{
    return {8, 8};
}

void TitleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool down = isDown() || isChecked();
    const bool hot = underMouse() && isEnabled();
    // Shrunk by one so the right and bottom lines fall inside the widget.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    // A flat button shows a thin bevel only while the mouse is over it, sunk while pressed.
    if (hot || down) {
        const QColor light(255, 255, 255, 200);
        const QColor dark(96, 96, 96, 220);
        // When raised, the top and left are light and the bottom and right dark; when pressed, the
        // two are swapped.
        painter.setPen(down ? dark : light);
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.setPen(down ? light : dark);
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
    }
    // Centred and never larger than the shorter side: on a 20×16 button with glyphSize 16 it is 16
    // square at (2, 0).
    const qreal side = qMin<qreal>(m_glyphSize, qMin(width(), height()));
    QRectF target((width() - side) / 2.0, (height() - side) / 2.0, side, side);
    if (down)
        target.translate(1, 1);
    if (!isEnabled())
        painter.setOpacity(0.35);
    GlyphPainter::paint(painter, target, m_glyph);
}
