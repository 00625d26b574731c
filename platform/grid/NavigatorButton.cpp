/*
 * Keeps a navigator button's switched-on and shown settings, and emits settingsChanged only when
 * one of them really changes; the hint and click go straight to the widget.
 */
#include "NavigatorButton.h"

#include <QToolButton>

NavigatorButton::NavigatorButton(int index, QToolButton *widget, QObject *parent)
    : QObject(parent)
    , m_index(index)
    , m_widget(widget)
{
}

void NavigatorButton::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    Q_EMIT settingsChanged();
}

void NavigatorButton::setVisible(bool on)
{
    if (m_visible == on)
        return;
    m_visible = on;
    // Only visibility is passed on to the widget here; enabling is left to whoever reads
    // isEnabled.
    m_widget->setVisible(on);
    Q_EMIT settingsChanged();
}

QString NavigatorButton::hint() const
{
    return m_widget->toolTip();
}

void NavigatorButton::click()
{
    m_widget->click();
}
