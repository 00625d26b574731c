#pragma once

#include "Connection.h"

#include <QString>
#include <memory>

/// Database files for tests, made in a folder of the test's own from the same scripts
/// as the shipped file.
namespace TestDatabase {

enum class Shape { Former, Current };

/// Makes `path` with the tables of the given version (the current one with the shipped file's
/// balance index); `withShippedRows` adds the built-in users and categories.
void make(const QString &path, Shape shape = Shape::Current, bool withShippedRows = true);

/// An open connection to `path`.
std::unique_ptr<db::Connection> connect(const QString &path);

/// The first column of the first row of a query, as text: "<none>" without rows,
/// "<null>" for no value. For looking into a file from a test.
QString scalar(db::Connection *connection, const QString &sql, const QList<db::Value> &parameters = {});

/// The shipped database file beside the built ledger program.
QString shippedFile();

} // namespace TestDatabase
