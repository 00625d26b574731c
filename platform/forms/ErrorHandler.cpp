/*
 * Shows errors in a box captioned with a title kept in a function-local static. While that title
 * is empty, the caption falls back to the application's display name.
 */
#include "ErrorHandler.h"

#include "DbError.h"
#include "MessageBox.h"

#include <QApplication>
#include <QGuiApplication>

namespace {

QString &storedTitle()
{
    static QString title;
    return title;
}

} // namespace

void ErrorHandler::setApplicationTitle(const QString &title)
{
    storedTitle() = title;
}

QString ErrorHandler::applicationTitle()
{
    return storedTitle().isEmpty() ? QGuiApplication::applicationDisplayName() : storedTitle();
}

void ErrorHandler::showException(const std::exception &error)
{
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&error))
        showMessage(dbError->message());
    else
        showMessage(QString::fromUtf8(error.what()));
}

void ErrorHandler::showMessage(const QString &text)
{
    // The active modal widget is taken first and the active window next; with neither, the owner
    // passed on is null.
    QWidget *owner = QApplication::activeModalWidget();
    if (!owner)
        owner = QApplication::activeWindow();
    MessageBox::show(owner, text, applicationTitle(), MessageBox::IconError);
}

void ErrorHandler::showUnknown()
{
    showMessage(QStringLiteral("Неизвестная ошибка."));
}
