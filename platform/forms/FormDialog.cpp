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
    if (visible && !testAttribute(Qt::WA_Moved) && !isVisible()) {
        if (const QScreen *screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
        }
    }
    QDialog::setVisible(visible);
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
