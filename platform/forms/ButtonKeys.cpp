#include "ButtonKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool isFocusedButton(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && widget->hasFocus() && (qobject_cast<QPushButton *>(widget) || qobject_cast<QToolButton *>(widget));
}

} // namespace

void ButtonKeys::install(QCoreApplication *application)
{
    if (application->findChild<ButtonKeys *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new ButtonKeys(application));
}

bool ButtonKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!isEnter(key) || !isFocusedButton(watched))
        return false;
    // Handed on as the space bar, so that the button goes down with the key and clicks as it
    // comes up, in a dialog too, where a QPushButton would click on Enter going down.
    QKeyEvent space(key->type(), Qt::Key_Space, key->modifiers() & ~Qt::KeypadModifier, QStringLiteral(" "),
                    key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(watched, &space);
    event->setAccepted(space.isAccepted());
    return true;
}
