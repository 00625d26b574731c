// Linked into every test: a focused button takes Enter as in the programs, whose Application
// installs the same filter.
#include "ButtonKeys.h"

#include <QApplication>

namespace {

void installButtonKeys()
{
    if (auto *application = qobject_cast<QApplication *>(QCoreApplication::instance()))
        ButtonKeys::install(application);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installButtonKeys)
