/*
 * Renders LinkMarkup runs into a private QTextDocument and hit-tests that document for links.
 * rebuild() parses m_text again and refills the document when the text, link colour, font or
 * palette changes. fitToSize() then sets the document's default font and condenses it while the
 * text overflows. Each link is an anchor whose href is a prefix plus the link number, which
 * linkAt() and linkPosition() read back.
 */
#include "LinkLabel.h"

#include "LinkMarkup.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

const QString linkPrefix = QStringLiteral("link:");

} // namespace

LinkLabel::LinkLabel(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    m_document.setDocumentMargin(0);
    m_document.setUndoRedoEnabled(false);
    rebuild();
}

void LinkLabel::setText(const QString &text)
{
    m_text = text;
    rebuild();
}

void LinkLabel::setLinkColor(const QColor &color)
{
    m_linkColor = color;
    rebuild();
}

void LinkLabel::setCondenseToFit(bool condense)
{
    m_condenseToFit = condense;
    fitToSize();
}

QString LinkLabel::plainText() const
{
    return m_plainText;
}

QString LinkLabel::escaped(const QString &text)
{
    return LinkMarkup::escaped(text);
}

void LinkLabel::rebuild()
{
    const LinkMarkup markup(m_text);
    m_linkTexts = markup.linkTexts();
    m_plainText = markup.plainText();

    m_document.clear();
    m_document.setDefaultFont(font());
    // A width of -1 leaves the document unwrapped until the widget has a width; resizeEvent() sets
    // the real one.
    m_document.setTextWidth(width() > 0 ? width() : -1);
    QTextCursor cursor(&m_document);
    // Text goes in through the cursor, never as HTML, so nothing in it can become mark-up.
    for (const LinkMarkup::Run &run : markup.runs()) {
        QTextCharFormat format;
        // Colours are written into each run's format, which is why a palette change has to rebuild
        // the document.
        format.setForeground(palette().color(QPalette::WindowText));
        if (run.bold)
            format.setFontWeight(QFont::Bold);
        if (run.link >= 0) {
            format.setAnchor(true);
            format.setAnchorHref(linkPrefix + QString::number(run.link));
            format.setForeground(m_linkColor);
            format.setFontUnderline(true);
        }
        // A line separator breaks the line inside the same block, so the whole text stays a single
        // paragraph.
        cursor.insertText(run.lineBreak ? QString(QChar::LineSeparator) : run.text, format);
    }
    fitToSize();
}

void LinkLabel::fitToSize()
{
    // Runs only set the weight, so the default font's stretch reaches every run.
    QFont condensed = font();
    // Starting from the widget's own font undoes any stretch left by an earlier fit; with
    // condensing off, the text stays unstretched.
    m_document.setDefaultFont(condensed);
    if (m_condenseToFit) {
        // Each pass narrows the text by 5% while it is still taller than the widget (95, 90 and so
        // on) but never goes below MinimumStretch (60), so a text that still overflows at 60% is
        // drawn at 60% and clipped.
        for (int stretch = 95; stretch >= MinimumStretch && m_document.size().height() > height(); stretch -= 5) {
            condensed.setStretch(stretch);
            m_document.setDefaultFont(condensed);
        }
    }
    update();
}

QSize LinkLabel::sizeHint() const
{
    return m_document.size().toSize().expandedTo(QSize(16, 13));
}

void LinkLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.clip = QRectF(rect());
    m_document.documentLayout()->draw(&painter, context);
}

void LinkLabel::resizeEvent(QResizeEvent *event)
{
    m_document.setTextWidth(width());
    fitToSize();
    QWidget::resizeEvent(event);
}

void LinkLabel::changeEvent(QEvent *event)
{
    // The font and colours are baked into the document's formats, so both kinds of change need a
    // full rebuild.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)
        rebuild();
    QWidget::changeEvent(event);
}

int LinkLabel::linkAt(const QPointF &pos) const
{
    const QString href = m_document.documentLayout()->anchorAt(pos);
    if (!href.startsWith(linkPrefix))
        return -1;
    bool ok = false;
    // Example: the href "link:3" gives 3, and a rest that is not a number gives -1.
    const int link = href.mid(linkPrefix.size()).toInt(&ok);
    return ok ? link : -1;
}

QPoint LinkLabel::linkPosition(int link) const
{
    const QString href = linkPrefix + QString::number(link);
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().anchorHref() != href)
                continue;
            const QTextLine line = block.layout()->lineForTextPosition(
                fragment.position() - block.position());
            const qreal x = line.cursorToX(fragment.position() - block.position());
            const QPointF origin = block.layout()->position();
            // The point is one pixel right of the fragment's start and halfway down its line, so
            // it falls inside the link's first character.
            return QPointF(origin.x() + x + 1, origin.y() + line.y() + line.height() / 2)
                .toPoint();
        }
    }
    return {};
}

QRectF LinkLabel::textBounds(const QString &text) const
{
    QString shown = m_document.toPlainText();
    // Line separators become "\n" so that the search text matches the form plainText() reports;
    // both are single characters, so positions do not shift.
    shown.replace(QChar::LineSeparator, u'\n');
    const int start = shown.indexOf(text);
    if (start < 0 || text.isEmpty())
        return {};
    const int end = start + int(text.size());
    // Calling size() forces the layout, without which the lines queried below would be empty.
    m_document.size(); // lays the document out
    QRectF bounds;
    for (QTextBlock block = m_document.findBlock(start); block.isValid() && block.position() < end; block = block.next()) {
        const QTextLayout *layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = block.position() + line.textStart();
            const int from = qMax(start, lineStart);
            const int to = qMin(end, lineStart + line.textLength());
            if (from >= to)
                continue;
            const qreal left = line.cursorToX(from - block.position());
            const qreal right = line.cursorToX(to - block.position());
            // Each line that holds part of the text adds the span between its two cursor
            // positions, so a text wrapped over two lines yields the rectangle around both pieces.
            bounds |= QRectF(left, line.y(), right - left, line.height()).translated(layout->position());
        }
    }
    return bounds;
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressedLink = event->button() == Qt::LeftButton ? linkAt(event->position()) : -1;
    // Presses away from a link, or made with another button, go to the base class so that a parent
    // can still handle them.
    if (m_pressedLink < 0)
        QWidget::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const int link = event->button() == Qt::LeftButton ? linkAt(event->position()) : -1;
    // A click needs the press and the release on the same link; dragging from one link to another
    // emits nothing.
    const bool clicked = link >= 0 && link == m_pressedLink;
    m_pressedLink = -1;
    if (clicked && link < m_linkTexts.size())
        Q_EMIT linkClicked(link, m_linkTexts.at(link), QString());
    else
        QWidget::mouseReleaseEvent(event);
}

void LinkLabel::mouseMoveEvent(QMouseEvent *event)
{
    const bool overLink = linkAt(event->position()) >= 0;
    // The cursor changes only when the pointer crosses a link's edge, not on every move.
    if (overLink != m_overLink) {
        m_overLink = overLink;
        if (overLink)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    QWidget::mouseMoveEvent(event);
}
