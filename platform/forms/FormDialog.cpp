/*
 * Frameless dialog base that centres itself on its first show, is tied to the window that was
 * active when it opened, and swallows Escape and Enter so that no default or cancel button reacts.
 */
#include "FormDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>

FormDialog::FormDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

void FormDialog::setVisible(bool visible)
{
    // WA_Moved is set once the window has been placed explicitly, and a window that is already
    // visible is not moved again.
    if (visible && !testAttribute(Qt::WA_Moved) && !isVisible())
        centreOnScreen(this, screen());
    QDialog::setVisible(visible);
}

void FormDialog::centreOnScreen(QWidget *window, const QScreen *screen)
{
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Example: an available area at (0, 0) of 1920 × 1040 and a 600 × 400 window give the position
    // (660, 320).
    window->move(area.x() + (area.width() - window->width()) / 2, area.y() + (area.height() - window->height()) / 2);
}

void FormDialog::keepAbove(QWidget *window, const QWidget *owner)
{
    QWindow *handle = window->windowHandle();
    const QWidget *ownerWindow = owner ? owner->window() : nullptr;
    if (!handle || !ownerWindow || ownerWindow == window || !ownerWindow->windowHandle())
        return;
    handle->setTransientParent(ownerWindow->windowHandle());
}

void FormDialog::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        keepAbove(this, QApplication::activeWindow());
    QDialog::showEvent(event);
}

void FormDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    // Neither key chooses a button here; a focused button takes Enter itself (ButtonKeys).
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
