#include "FormDialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QScreen>

FormDialog::FormDialog(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
}

void FormDialog::setVisible(bool visible)
{
    if (visible && !testAttribute(Qt::WA_Moved) && !isVisible())
        centreOnScreen(this, screen());
    QDialog::setVisible(visible);
}

void FormDialog::centreOnScreen(QWidget *window, const QScreen *screen)
{
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.x() + (area.width() - window->width()) / 2, area.y() + (area.height() - window->height()) / 2);
}

void FormDialog::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()))
            button->click();
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
