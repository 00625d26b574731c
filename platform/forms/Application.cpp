#include "Application.h"

#include "DesignedFonts.h"
#include "ErrorHandler.h"

Application::Application(int &argc, char **argv)
    : QApplication(argc, argv)
{
    DesignedFonts::registerMissing();
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    ErrorHandler::run([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
