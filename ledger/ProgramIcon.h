#pragma once

#include <QIcon>

/// The ledger's main icon, a green account book with a gold coin, in the sizes that the
/// desktop asks for (16 to 128 pixels). The application takes it as its window icon and the
/// about window shows it.
QIcon programIcon();
