#pragma once

#include <QIcon>
#include <QList>

/// The upgrader's own main icon: a database drum with a green arrow pointing up, drawn at
/// start-up in each of the sizes that the desktop asks for.
namespace RenovoIcon {

inline const QList<int> Sizes = {16, 22, 32, 48, 64, 128};

QIcon icon();

} // namespace RenovoIcon
