#pragma once

#include "TitleButton.h"

class QPainter;
class QRectF;

/// Draws the small pictures of the title bars and tool buttons, anti-aliased, into any square.
/// Each picture is laid out on a 16 × 16 grid and scaled to the target.
class GlyphPainter
{
public:
    static void paint(QPainter &painter, const QRectF &target, TitleButton::Glyph glyph);

private:
    static void close(QPainter &painter);
    static void closeFrame(QPainter &painter);
    static void gear(QPainter &painter);
    static void help(QPainter &painter);
    static void arrow(QPainter &painter, bool right);
    static void sum(QPainter &painter);
    static void exportSheet(QPainter &painter);
    static void page(QPainter &painter, bool plus);
    static void funnel(QPainter &painter);
    static void speech(QPainter &painter);
    static void blueDisc(QPainter &painter);
    static void sheet(QPainter &painter, const QRectF &rect);
};
