#pragma once

#include <QColor>
#include <QTextDocument>
#include <QWidget>

/// A transparent, word-wrapping label for text in the link label mark-up (see LinkMarkup):
/// "<b>", "</b>", "<br>", "<link>…</link>" and the entities "&lt;", "&gt;", "&amp;".
///
/// It keeps the size the form gives it. Clicking a link emits linkClicked() with the link's
/// number (from 0, in order of appearance), its visible text and its parameter (always empty
/// in this mark-up); the label opens nothing itself.
class LinkLabel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor)
    Q_PROPERTY(bool condenseToFit READ condenseToFit WRITE setCondenseToFit)

public:
    explicit LinkLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);

    /// Whether a text too long for the label's size is drawn horizontally condensed (down to
    /// MinimumStretch per cent of its width) instead of wrapping out of sight. Off by default.
    bool condenseToFit() const { return m_condenseToFit; }
    void setCondenseToFit(bool condense);
    /// The stretch, in per cent, that the text is drawn with.
    int stretch() const
    {
        const int stretch = m_document.defaultFont().stretch();
        return stretch == QFont::AnyStretch ? QFont::Unstretched : stretch;
    }
    static constexpr int MinimumStretch = 60;

    /// The text as shown, lines joined with "\n".
    QString plainText() const;
    /// The visible text of each link, by number.
    QStringList linkTexts() const { return m_linkTexts; }
    /// Where link number `link` starts, in widget coordinates (for tests and tooling);
    /// a null point when there is no such link.
    QPoint linkPosition(int link) const;

    /// Where the first occurrence of the visible text `text` is drawn, in widget coordinates
    /// (for tests and tooling); an empty rectangle when the label does not show it.
    QRectF textBounds(const QString &text) const;

    /// Mark-up that shows `text` literally.
    static QString escaped(const QString &text);

    QSize sizeHint() const override;

Q_SIGNALS:
    void linkClicked(int linkNumber, const QString &linkText, const QString &linkParam);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void rebuild();
    void fitToSize();
    int linkAt(const QPointF &pos) const;

    QString m_text;
    QColor m_linkColor{0, 0, 255};
    bool m_condenseToFit = false;
    QTextDocument m_document;
    QStringList m_linkTexts;
    QString m_plainText;
    int m_pressedLink = -1;
    bool m_overLink = false;
};
