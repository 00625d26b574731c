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

public:
    explicit LinkLabel(QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);

    /// The text as shown, lines joined with "\n".
    QString plainText() const;
    /// The visible text of each link, by number.
    QStringList linkTexts() const { return m_linkTexts; }
    /// Where link number `link` starts, in widget coordinates (for tests and tooling);
    /// a null point when there is no such link.
    QPoint linkPosition(int link) const;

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
    int linkAt(const QPointF &pos) const;

    QString m_text;
    QColor m_linkColor{0, 0, 255};
    QTextDocument m_document;
    QStringList m_linkTexts;
    QString m_plainText;
    int m_pressedLink = -1;
    bool m_overLink = false;
};
