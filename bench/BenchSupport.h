#pragma once

#include <QString>

// What every benchmark measures its figures against.
namespace BenchSupport {

/// The process's peak resident memory (VmHWM) in MB, -1 when unknown.
long peakMegabytes();

/// Milliseconds to step through every row of MoneyTable in the file and read every column,
/// with the engine's C API alone: the reference the data layer is measured against. The sum of
/// what was read goes to `checksum`, so that nothing is skipped.
double rawRead(const QString &path, qint64 *checksum);

} // namespace BenchSupport
