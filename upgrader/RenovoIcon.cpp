/*
 * Draws the upgrader's icon in code: a blue drum with a green disc and a white upward arrow over
 * its lower right corner. It is painted at each of Sizes and gathered into one QIcon. Every pixmap
 * is painted on a grid scaled to 64 units, so the coordinates below are grid units whatever the
 * pixel size.
 */
#include "RenovoIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace RenovoIcon {

namespace {

// The picture is drawn on a 64 x 64 grid and scaled; below 32 pixels the drum loses its
// bands, which would only blur at that size.
constexpr qreal Grid = 64.0;

void paintDrum(QPainter &painter, bool withBands)
{
    // The drum's two end ellipses, 40 wide and 12 high; the side runs between their centres at y
    // 12 and y 50.
    const QRectF top(6, 6, 40, 12);
    const QRectF bottom(6, 44, 40, 12);

    QLinearGradient side(6, 0, 46, 0);
    side.setColorAt(0.0, QColor(0x2a, 0x5d, 0x9c));
    side.setColorAt(0.45, QColor(0x6f, 0xa8, 0xe6));
    side.setColorAt(1.0, QColor(0x1e, 0x46, 0x7a));

    // The outline goes down the left side, along the lower half of the bottom ellipse, up the
    // right side and back along the lower half of the top ellipse.
    QPainterPath body;
    body.moveTo(top.left(), top.center().y());
    body.lineTo(bottom.left(), bottom.center().y());
    body.arcTo(bottom, 180, 180);
    body.lineTo(top.right(), top.center().y());
    body.arcTo(top, 0, -180);
    painter.setPen(QPen(QColor(0x14, 0x30, 0x58), 1.5));
    painter.setBrush(side);
    painter.drawPath(body);

    if (withBands) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x14, 0x30, 0x58, 160), 1.2));
        // Each band is the lower half of an ellipse the size of the ends, centred at y 25 and y 37
        // between them; Qt takes arc angles in sixteenths of a degree.
        for (const qreal y : {19.0, 31.0}) {
            const QRectF band(6, y, 40, 12);
            painter.drawArc(band, 180 * 16, 180 * 16);
        }
    }

    // The top is filled last as a whole ellipse, covering the side's upper edge so it reads as the
    // drum's lid.
    painter.setPen(QPen(QColor(0x14, 0x30, 0x58), 1.5));
    painter.setBrush(QColor(0xa9, 0xd1, 0xf7));
    painter.drawEllipse(top);
}

void paintArrow(QPainter &painter)
{
    const QPointF centre(45, 45);
    const qreal radius = 17;
    QLinearGradient fill(0, centre.y() - radius, 0, centre.y() + radius);
    fill.setColorAt(0.0, QColor(0x6c, 0xd4, 0x5a));
    fill.setColorAt(1.0, QColor(0x23, 0x8a, 0x22));
    painter.setPen(QPen(QColor(0x15, 0x5c, 0x16), 1.5));
    painter.setBrush(fill);
    painter.drawEllipse(centre, radius, radius);

    QPainterPath arrow;
    arrow.moveTo(45, 32);
    arrow.lineTo(56, 44);
    arrow.lineTo(49.5, 44);
    arrow.lineTo(49.5, 57);
    arrow.lineTo(40.5, 57);
    arrow.lineTo(40.5, 44);
    arrow.lineTo(34, 44);
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
}

QPixmap picture(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Scaling by size / 64 maps the grid onto the pixmap: at 16 pixels one grid unit is a quarter
    // of a pixel.
    painter.scale(size / Grid, size / Grid);
    paintDrum(painter, size >= 32);
    paintArrow(painter);
    return pixmap;
}

} // namespace

QIcon icon()
{
    QIcon result;
    // One pixmap per size, so QIcon can pick the closest one instead of scaling a single picture.
    for (const int size : Sizes)
        result.addPixmap(picture(size));
    return result;
}

} // namespace RenovoIcon
