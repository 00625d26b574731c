/*
 * Supplies the database password, taken from the environment variable when it is set and non-empty
 * and otherwise a fixed fallback, and builds the Jet-style connection string around it.
 */
#include "DatabaseSettings.h"

#include "ConnectionString.h"

#include <QByteArray>

namespace db::DatabaseSettings {

QString databasePassword()
{
    const QByteArray fromEnvironment = qgetenv(PasswordVariable);
    if (!fromEnvironment.isEmpty())
        return QString::fromUtf8(fromEnvironment);
    return QStringLiteral("qubelmivornadexfylch");
}

QString connectionString(const QString &dataSource)
{
    // The template's empty Data Source is filled in by setValue below, and the password entry is
    // set the same way.
    ConnectionString cs(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=;Mode=Share Deny None;"
                                       "Persist Security Info=False"));
    cs.setValue(QString::fromUtf16(Keys::DataSource), dataSource);
    cs.setValue(QString::fromUtf16(Keys::Password), databasePassword());
    return cs.toString();
}

} // namespace db::DatabaseSettings
