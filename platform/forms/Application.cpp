/*
 * Registers missing fonts before setting the style that checks them, then passes each event
 * through ErrorHandler::run, answering false when a handler throws.
 */
#include "Application.h"

#include "ButtonKeys.h"
#include "DesignedFonts.h"
#include "ErrorHandler.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    DesignedFonts::registerMissing();
    setStyle(new DesignedFontStyle);
    ButtonKeys::install(this);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    return ErrorHandler::run([&] { return QApplication::notify(receiver, event); }, false);
}
