#pragma once

#include <QProxyStyle>
#include <QString>

class QFont;

/// The fonts that the windows were laid out for: "Tahoma" (the forms) and "MS Sans Serif" (the
/// buttons, labels and new windows). Where the system has no font of such a family, the
/// metric-compatible files of Debian's fonts-wine package stand in for it, so that texts keep
/// the widths the forms were designed around.
///
/// Neither stand-in draws bold: fonts-wine's Tahoma Bold has the regular strokes, only spaced
/// wider, and its MS Sans Serif is a bitmap font of one weight. So only the regular Tahoma is
/// registered, and Qt thickens its outlines for bold; bold MS Sans Serif is drawn twice, one
/// pixel apart, with a pixel more between letters, as Windows draws bold bitmap fonts.
namespace DesignedFonts {

/// The folder that holds the substitute files.
QString folder();

/// Registers, for this run of the program, the substitute of each designed family that the
/// system lacks. Needs a QGuiApplication; calling it again does nothing.
void registerMissing();

/// Whether bold text in `font` is drawn by striking it twice (see DesignedFontStyle).
bool isBoldByOverstrike(const QFont &font);

} // namespace DesignedFonts

/// The application's style, bar bold text in a bitmap stand-in font: such a widget's font
/// gets a pixel more between letters when it is polished, so that its size hint makes room,
/// and its plain text is drawn twice, one pixel apart.
///
///     QApplication::setStyle(new DesignedFontStyle);
class DesignedFontStyle : public QProxyStyle
{
    Q_OBJECT
public:
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &palette, bool enabled,
                      const QString &text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};
