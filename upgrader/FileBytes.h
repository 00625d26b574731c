#pragma once

#include <QString>

/// The file operations that the upgrade's copy and the backup of the earlier file share. Each
/// gives 0 when done, else the system's error number.
namespace FileBytes {

/// Writes every byte of the open file `from`, read from its start, to the open descriptor `to`
/// and gives `to` the permissions of `from`, kept writable by its owner (the ledger writes into
/// the file). Neither descriptor is closed: closing one of a file that the engine holds would
/// cost the engine its locks on it.
int copyBytes(int from, int to);

/// The same from a file by name.
int copyInto(const QString &source, int to);

/// Puts a file's bytes, or a folder's names, on the disk.
int sync(const QString &path);

} // namespace FileBytes
