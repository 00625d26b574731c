// Linked into every test: windows are measured in the fonts they were designed for, whichever
// fonts the machine has beyond those that the project's scripts install.
#include "DesignedFonts.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

void registerDesignedFonts()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        DesignedFonts::registerMissing();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerDesignedFonts)
