#pragma once

#include <QString>
#include <QStringList>

namespace db {

/// Making database files: for the build of the shipped file, for tests and benchmarks.
/// The programs themselves never create a database.
namespace DatabaseFile {

/// Creates an empty encrypted database file keyed with the database password setting.
/// Fails when the file exists.
void create(const QString &path);

/// The statements of a script: one or more lines ending in ";", "--" comment lines skipped.
QStringList splitScript(const QString &script);

} // namespace DatabaseFile
} // namespace db
