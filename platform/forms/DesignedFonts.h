#pragma once

#include <QString>

/// The fonts that the windows were laid out for: "Tahoma" (the forms) and "MS Sans Serif" (the
/// buttons, labels and new windows). Where the system has no font of such a family, the
/// metric-compatible files of Debian's fonts-wine package stand in for it, so that texts keep
/// the widths the forms were designed around.
namespace DesignedFonts {

/// The folder that holds the substitute files.
QString folder();

/// Registers, for this run of the program, the substitute of each designed family that the
/// system lacks. Needs a QGuiApplication; calling it again does nothing.
void registerMissing();

} // namespace DesignedFonts
