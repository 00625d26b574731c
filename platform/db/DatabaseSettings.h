#pragma once

#include <QString>

namespace db {

/// The connection settings that the ledger and the upgrader share. The database password
/// is not built into the programs' logic: it comes from the environment variable
/// PURSO_DB_PASSWORD and falls back to the password of the shipped database file.
namespace DatabaseSettings {

inline constexpr char PasswordVariable[] = "PURSO_DB_PASSWORD";
inline constexpr char16_t DefaultFileName[] = u"base.money2";

QString databasePassword();

/// "Provider=...;Data Source=<dataSource>;Mode=Share Deny None;Persist Security Info=False;
/// Jet OLEDB:Database Password=<the setting>".
QString connectionString(const QString &dataSource = QString::fromUtf16(DefaultFileName));

} // namespace DatabaseSettings
} // namespace db
