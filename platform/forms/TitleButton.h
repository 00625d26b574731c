#pragma once

#include <QIcon>
#include <QToolButton>

/// A small flat picture button, as the title bars and the review window's filter band carry.
///
/// The picture is drawn in code from the `glyph` property, so a form only names it
/// (<enum>TitleButton::Close</enum>). `hint` is the button's tooltip while `showHint` is on,
/// so a form can keep a hint that never pops up.
class TitleButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(Glyph glyph READ glyph WRITE setGlyph)
    Q_PROPERTY(int glyphSize READ glyphSize WRITE setGlyphSize)
    Q_PROPERTY(QString hint READ hint WRITE setHint)
    Q_PROPERTY(bool showHint READ showHint WRITE setShowHint)

public:
    enum Glyph {
        NoGlyph,
        Close,       ///< a white cross on a red square
        CloseFrame,  ///< a small dark cross in a frame
        Gear,        ///< a grey gear
        Help,        ///< a white question mark on a blue disc
        ArrowLeft,   ///< a blue disc with a left-pointing arrow
        ArrowRight,  ///< a blue disc with a right-pointing arrow
        Sum,         ///< a sum sign
        Export,      ///< a sheet with an arrow
        PagePlus,    ///< a page with a blue plus
        PageMinus,   ///< a page with a blue minus
        Funnel,      ///< a filter funnel
        Speech,      ///< a speech bubble
    };
    Q_ENUM(Glyph)

    explicit TitleButton(QWidget *parent = nullptr);

    Glyph glyph() const { return m_glyph; }
    void setGlyph(Glyph glyph);

    /// Side of the square picture in pixels (16 unless set); never more than the button holds.
    int glyphSize() const { return m_glyphSize; }
    void setGlyphSize(int size);

    QString hint() const { return m_hint; }
    void setHint(const QString &hint);
    bool showHint() const { return m_showHint; }
    void setShowHint(bool on);

    /// The same pictures for other buttons and images of the windows.
    static QPixmap glyphPixmap(Glyph glyph, int size, qreal devicePixelRatio = 1.0);
    static QIcon glyphIcon(Glyph glyph, int size = 16);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateToolTip();

    Glyph m_glyph = NoGlyph;
    int m_glyphSize = 16;
    QString m_hint;
    bool m_showHint = true;
};
