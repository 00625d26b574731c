#pragma once

#include <QString>

/// The file operations that the upgrade's copy and the backup of the earlier file share.
namespace FileBytes {

/// Writes every byte of `source` to the open descriptor `fd` and gives it the permissions of
/// `source`, kept writable by its owner (the ledger writes into the file); false on any failure.
bool copyInto(const QString &source, int fd);

/// Puts a file's bytes, or a folder's names, on the disk; false when the system cannot.
bool sync(const QString &path);

} // namespace FileBytes
