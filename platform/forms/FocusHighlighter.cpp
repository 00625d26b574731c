/*
 * Gives the focused widget, or its nearest ancestor in the same window that carries a focus
 * colour, that colour as its Base. When focus moves to another carrier, the old palette is put
 * back. One instance lives as a child of the application. highlight() and restore() share the
 * saved palette, so restore() must run before the next highlight().
 */
#include "FocusHighlighter.h"

#include <QApplication>
#include <QWidget>

FocusHighlighter *FocusHighlighter::install()
{
    auto *existing = qApp->findChild<FocusHighlighter *>(QString(), Qt::FindDirectChildrenOnly);
    if (existing)
        return existing;
    auto *highlighter = new FocusHighlighter(qApp);
    // Colours a widget that already had focus before the install.
    highlighter->onFocusChanged(nullptr, QApplication::focusWidget());
    return highlighter;
}

FocusHighlighter::FocusHighlighter(QObject *parent)
    : QObject(parent)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusHighlighter::onFocusChanged);
}

QColor FocusHighlighter::focusedColor(const QWidget *widget)
{
    const QVariant value = widget->property(PropertyName);
    if (!value.isValid())
        return {};
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>();
    bool ok = false;
    const uint bgr = value.toUInt(&ok);
    if (ok)
        return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    // Other text is parsed as a colour name, and an invalid result marks the widget as no carrier.
    return QColor::fromString(value.toString());
}

QWidget *FocusHighlighter::carrierOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (focusedColor(w).isValid())
            return w;
        // A drop-down belongs to its box; any other window ends the search.
        if (w->isWindow() && w->windowType() != Qt::Popup)
            return nullptr;
    }
    return nullptr;
}

void FocusHighlighter::onFocusChanged(QWidget *, QWidget *now)
{
    QWidget *carrier = now ? carrierOf(now) : nullptr;
    // Moving between a box and its own parts or its drop-down keeps the colour.
    if (carrier == m_current)
        return;
    restore();
    if (carrier)
        highlight(carrier);
}

void FocusHighlighter::highlight(QWidget *widget)
{
    m_current = widget;
    m_hadOwnPalette = widget->testAttribute(Qt::WA_SetPalette);
    m_savedPalette = widget->palette();
    QPalette pal = widget->palette();
    const QColor color = focusedColor(widget);
    pal.setColor(QPalette::Base, color);
    widget->setPalette(pal);
}

void FocusHighlighter::restore()
{
    if (!m_current)
        return;
    // A palette of its own is put back; otherwise the widget is reset and made to inherit again.
    if (m_hadOwnPalette) {
        m_current->setPalette(m_savedPalette);
    } else {
        // Back to inheriting from the parent, as before.
        m_current->setPalette(QPalette());
        m_current->setAttribute(Qt::WA_SetPalette, false);
    }
    m_current = nullptr;
}
