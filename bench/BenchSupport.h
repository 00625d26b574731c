#pragma once

#include <QString>

// What every benchmark measures its figures against.
namespace BenchSupport {

/// The process's peak resident memory (VmHWM) in MB, -1 when unknown.
long peakMegabytes();

/// The process's resident memory now (VmRSS) and its peak (VmHWM) in KB, -1 when unknown.
long residentKilobytes();
long peakKilobytes();
/// Lowers the peak (VmHWM) to the resident memory of the moment (Linux), so that a later
/// peakKilobytes() is what was reached since; false when the system does not allow it.
bool resetPeak();

/// Milliseconds to step through every row of MoneyTable in the file and read every column,
/// with the engine's C API alone: the reference the data layer is measured against. The sum of
/// what was read goes to `checksum`, so that nothing is skipped.
double rawRead(const QString &path, qint64 *checksum);

} // namespace BenchSupport
