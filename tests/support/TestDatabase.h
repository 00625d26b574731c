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

/// Adds `count` records to the file in one transaction: bill number and comment after the
/// record's number, amounts of 0 to count − 1 ten-thousandths, no debt.
void addRecords(const QString &path, int count);

/// Changes four bytes in the middle of a page (of 1024 bytes, numbered from 1): the engine's
/// check of the page with the key fails when it reads it.
void damagePage(const QString &path, qint64 page);

/// Makes `path` with `count` records in pages of their own (the balance index made after them),
/// one page in the middle of them damaged.
void makeWithDamagedRecords(const QString &path, int count = 20000);

/// An open connection to `path`.
std::unique_ptr<db::Connection> connect(const QString &path);

/// The first column of the first row of a query, as text: "<none>" without rows,
/// "<null>" for no value. For looking into a file from a test.
QString scalar(db::Connection *connection, const QString &sql, const QList<db::Value> &parameters = {});

/// The shipped database file beside the built ledger program.
QString shippedFile();

} // namespace TestDatabase
