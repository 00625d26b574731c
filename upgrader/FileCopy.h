#pragma once

#include <QString>

namespace FileCopy {

/// Copies `source` to `destination` byte for byte, replacing a file of that name. The bytes
/// go to a temporary file beside `destination` that takes its name only once it is complete,
/// so a failed copy leaves no partial file behind and any earlier file in place. A symbolic
/// link named `destination` is replaced by the copy; its target is left alone.
bool copyReplacing(const QString &source, const QString &destination);

} // namespace FileCopy
