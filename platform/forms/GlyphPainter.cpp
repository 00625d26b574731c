/*
 * Draws each title-button glyph as vector shapes on a 16 × 16 grid. paint() saves the painter,
 * maps the grid onto the target rectangle, calls one drawing routine per glyph and then restores
 * the painter. The routines set pens and brushes without resetting them and depend on that save
 * and restore. blueDisc() and sheet() draw shared backgrounds, which help, arrow, exportSheet and
 * page then draw over.
 */
#include "GlyphPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

void GlyphPainter::paint(QPainter &painter, const QRectF &target, TitleButton::Glyph glyph)
{
    // Nothing is drawn for NoGlyph or for an empty target, and the painter is then left untouched.
    if (glyph == TitleButton::NoGlyph || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(target.topLeft());
    // The scale turns grid units into pixels: a 24 × 24 target gives 1.5 per unit, and a 16 × 12
    // one squeezes the glyph to 1 × 0.75, so the pen widths and font sizes below scale as well.
    painter.scale(target.width() / 16.0, target.height() / 16.0);
    switch (glyph) {
    case TitleButton::NoGlyph: break;
    case TitleButton::Close: close(painter); break;
    case TitleButton::CloseFrame: closeFrame(painter); break;
    case TitleButton::Gear: gear(painter); break;
    case TitleButton::Help: help(painter); break;
    case TitleButton::ArrowLeft: arrow(painter, false); break;
    case TitleButton::ArrowRight: arrow(painter, true); break;
    case TitleButton::Sum: sum(painter); break;
    case TitleButton::Export: exportSheet(painter); break;
    case TitleButton::PagePlus: page(painter, true); break;
    case TitleButton::PageMinus: page(painter, false); break;
    case TitleButton::Funnel: funnel(painter); break;
    case TitleButton::Speech: speech(painter); break;
    }
    painter.restore();
}

void GlyphPainter::close(QPainter &painter)
{
    QLinearGradient fill(0, 1, 0, 15);
    fill.setColorAt(0, QColor(236, 96, 82));
    fill.setColorAt(1, QColor(178, 28, 18));
    painter.setPen(QPen(QColor(120, 16, 10), 1));
    painter.setBrush(fill);
    // Half-unit coordinates put a one-unit outline on pixel centres when the scale is 1, which
    // keeps the edge crisp.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2, 2);
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5, 5), QPointF(11, 11));
    painter.drawLine(QPointF(11, 5), QPointF(5, 11));
}

void GlyphPainter::closeFrame(QPainter &painter)
{
    painter.setPen(QPen(QColor(90, 90, 90), 1));
    painter.setBrush(QColor(245, 245, 245));
    painter.drawRect(QRectF(2.5, 2.5, 11, 11));
    painter.setPen(QPen(QColor(40, 40, 40), 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
    painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
}

void GlyphPainter::gear(QPainter &painter)
{
    const QPointF centre(8, 8);
    QPainterPath body;
    body.addEllipse(centre, 5.0, 5.0);
    // Eight teeth at 45° steps; each spans 4.0 to 7.4 units above the centre, so it overlaps the
    // radius-5 body by one unit and the union becomes a single outline.
    for (int i = 0; i < 8; ++i) {
        QTransform turn;
        turn.translate(centre.x(), centre.y());
        turn.rotate(i * 45.0);
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-1.4, -7.4, 2.8, 3.4), 0.6, 0.6);
        body = body.united(turn.map(tooth));
    }
    QPainterPath hole;
    hole.addEllipse(centre, 2.1, 2.1);
    body = body.subtracted(hole);
    QLinearGradient fill(0, 0.5, 0, 15.5);
    fill.setColorAt(0, QColor(222, 222, 222));
    fill.setColorAt(1, QColor(130, 130, 130));
    painter.setPen(QPen(QColor(70, 70, 70), 0.9));
    painter.setBrush(fill);
    painter.drawPath(body);
}

void GlyphPainter::blueDisc(QPainter &painter)
{
    QRadialGradient fill(QPointF(6, 5), 10);
    fill.setColorAt(0, QColor(120, 180, 250));
    fill.setColorAt(1, QColor(22, 80, 170));
    painter.setPen(QPen(QColor(16, 56, 120), 0.9));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(1, 1, 14, 14));
}

void GlyphPainter::help(QPainter &painter)
{
    blueDisc(painter);
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    // The pixel size is in grid units and scales with the painter, so the question mark keeps its
    // proportion to the disc.
    font.setPixelSize(11);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("?"));
}

void GlyphPainter::arrow(QPainter &painter, bool right)
{
    blueDisc(painter);
    QPolygonF shape({{4, 6.5}, {8, 6.5}, {8, 3.8}, {12.2, 8}, {8, 12.2}, {8, 9.5}, {4, 9.5}});
    // The matrix maps x to 16 − x, which mirrors the right-pointing arrow about the grid's centre
    // line; the tip at 12.2 lands at 3.8.
    if (!right)
        shape = QTransform(-1, 0, 0, 1, 16, 0).map(shape);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPolygon(shape);
}

void GlyphPainter::sum(QPainter &painter)
{
    QPainterPath sign;
    sign.moveTo(12.5, 4.5);
    sign.lineTo(12.5, 2.5);
    sign.lineTo(3.5, 2.5);
    sign.lineTo(8.5, 8);
    sign.lineTo(3.5, 13.5);
    sign.lineTo(12.5, 13.5);
    sign.lineTo(12.5, 11.5);
    // The path is open and has flat caps, so its two end strokes stay square; the miter join keeps
    // the inner point of the sign sharp.
    painter.setPen(QPen(QColor(20, 40, 110), 1.8, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(sign);
}

void GlyphPainter::sheet(QPainter &painter, const QRectF &rect)
{
    // The folded corner takes 30% of the width; for exportSheet's 9.5-unit sheet that is 2.85
    // units.
    const qreal fold = rect.width() * 0.3;
    QPainterPath outline;
    outline.moveTo(rect.topLeft());
    outline.lineTo(rect.right() - fold, rect.top());
    outline.lineTo(rect.right(), rect.top() + fold);
    outline.lineTo(rect.bottomRight());
    outline.lineTo(rect.bottomLeft());
    outline.closeSubpath();
    painter.setPen(QPen(QColor(100, 100, 100), 0.9));
    painter.setBrush(Qt::white);
    painter.drawPath(outline);
    painter.setBrush(QColor(215, 215, 215));
    painter.drawPolygon(QPolygonF({{rect.right() - fold, rect.top()},
                                   {rect.right() - fold, rect.top() + fold},
                                   {rect.right(), rect.top() + fold}}));
    painter.setPen(QPen(QColor(170, 170, 170), 0.8));
    // Ruled lines start 1.5 units below the fold and repeat every 2 units while they stay more
    // than one unit above the bottom: for exportSheet's sheet (top 1.5, bottom 14.5) this gives y
    // = 5.85, 7.85, 9.85 and 11.85.
    for (qreal y = rect.top() + fold + 1.5; y < rect.bottom() - 1; y += 2)
        painter.drawLine(QPointF(rect.left() + 1.8, y), QPointF(rect.right() - 1.8, y));
}

void GlyphPainter::exportSheet(QPainter &painter)
{
    sheet(painter, QRectF(1.5, 1.5, 9.5, 13));
    QPolygonF shape({{6, 8}, {10, 8}, {10, 5.5}, {14.8, 9.5}, {10, 13.5}, {10, 11}, {6, 11}});
    painter.setPen(QPen(QColor(20, 100, 30), 0.8));
    painter.setBrush(QColor(60, 170, 70));
    painter.drawPolygon(shape);
}

void GlyphPainter::page(QPainter &painter, bool plus)
{
    sheet(painter, QRectF(2.5, 0.5, 10, 13.5));
    painter.setPen(QPen(QColor(16, 70, 170), 2.4, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(7.5, 12), QPointF(14.5, 12));
    // The vertical stroke crosses the horizontal bar at (11, 12); without it the single bar reads
    // as a minus.
    if (plus)
        painter.drawLine(QPointF(11, 8.5), QPointF(11, 15.5));
}

void GlyphPainter::funnel(QPainter &painter)
{
    QPolygonF shape({{1.5, 2}, {14.5, 2}, {9.5, 8}, {9.5, 14.5}, {6.5, 12.5}, {6.5, 8}});
    QLinearGradient fill(1.5, 0, 14.5, 0);
    fill.setColorAt(0, QColor(120, 170, 230));
    fill.setColorAt(1, QColor(30, 80, 160));
    painter.setPen(QPen(QColor(20, 50, 110), 0.9, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(fill);
    painter.drawPolygon(shape);
}

void GlyphPainter::speech(QPainter &painter)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(1, 1.5, 14, 9.5), 3, 3);
    QPainterPath tail;
    tail.moveTo(4, 10);
    tail.lineTo(3.5, 14.5);
    tail.lineTo(8, 10);
    tail.closeSubpath();
    // Uniting the tail with the rounded rectangle gives one outline, so no seam is stroked where
    // the two overlap.
    bubble = bubble.united(tail);
    painter.setPen(QPen(QColor(40, 80, 150), 0.9));
    painter.setBrush(QColor(255, 255, 240));
    painter.drawPath(bubble);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 80, 150));
    // The dots sit at y 6.25, the vertical centre of the bubble's body (1.5 + 9.5 / 2).
    for (qreal x : {5.0, 8.0, 11.0})
        painter.drawEllipse(QPointF(x, 6.25), 0.9, 0.9);
}
